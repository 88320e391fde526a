/*
 * Writes a folder of comma-, at-sign- or double-at-separated text files plus one SQL script, each
 * line built from its row index by a lambda and the whole file encoded Latin-1 with CR LF endings.
 * Names and some numbers come from one generator with a fixed seed, so each call draws the next
 * values: the output repeats only while the files and draws keep their order. Keys come from the
 * index through Codigo, Alfanumerico and the institucion, servicio and ficha lambdas, so files
 * that cite one another agree on them. The optional second argument multiplies only the CUPS and
 * institution row counts.
 */
#include <QDir>
#include <cmath>
#include <functional>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

// Writes data files of the size the program ships with (the loaders'
// progress constants) for benchmarks: Windows-1252, CR LF, accented names.
// With VECES, the CUPS and institution files are that many times as long
// (up to 16: their codes stay unique), for the growth of the load time.

namespace {

// The pool names are drawn from, each pick uniform over its twelve entries.
const QStringList kPalabras = {QStringLiteral("procedimiento"), QStringLiteral("quirúrgico"),
                               QStringLiteral("diagnóstico"), QStringLiteral("tórax"),
                               QStringLiteral("radiografía"), QStringLiteral("extracción"),
                               QStringLiteral("niño"), QStringLiteral("médula"), QStringLiteral("cráneo"),
                               QStringLiteral("vacunación"), QStringLiteral("consulta"), QStringLiteral("órgano")};

// A name of some words, no longer than the column it goes into: the engines
// refuse a longer one.
QString Nombre(QRandomGenerator &azar, int palabras, int ancho)
{
    // Each call takes exactly `palabras` draws from the shared generator, so adding or removing a
    // call changes every later random value.
    QStringList nombre;
    for (int i = 0; i < palabras; ++i)
        nombre << kPalabras[azar.bounded(kPalabras.size())];
    // The cut can leave a trailing space, which trimmed drops, so the result is at most `ancho`
    // long and may be shorter; e.g. "niño tórax" with width 5 becomes "niño ".
    return nombre.join(u' ').left(ancho).trimmed();
}

QString Codigo(int n, int ancho)
{
    // Keeps only the low `ancho` digits, zero-padded: Codigo(7, 3) is "007" and Codigo(123, 2) is
    // "23", so a count past 10^ancho wraps onto earlier codes.
    return QStringLiteral("%1").arg(n % int(std::pow(10, ancho)), ancho, 10, QLatin1Char('0'));
}

// A code of letters and digits (base 36), for key columns narrower than
// the count of rows.
QString Alfanumerico(int n, int ancho)
{
    // Base 36 upper case, padded and cut to the low digits: Alfanumerico(10, 2) gives "A", then
    // "0A"; two digits hold 1296 distinct codes.
    return QString::number(n, 36).toUpper().rightJustified(ancho, u'0').right(ancho);
}

void Escribe(const QDir &carpeta, const QString &archivo, const QStringList &lineas)
{
    // A file that cannot be opened stops the whole run through qFatal.
    QFile salida(carpeta.filePath(archivo));
    if (!salida.open(QIODevice::WriteOnly))
        qFatal("no se pudo escribir %s", qPrintable(salida.fileName()));
    // The file is built in memory and written in one call; every line, the last included, ends in
    // CR LF.
    QByteArray bytes;
    for (const QString &linea : lineas) {
        // Windows-1252 equals Latin-1 for every character these names use.
        bytes += linea.toLatin1();
        bytes += "\r\n";
    }
    salida.write(bytes);
}

} // namespace

int main(int argc, char *argv[])
{
    // toInt gives 0 for text that is not a number, so a bad count fails the range check below like
    // a missing one.
    const int veces = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
    if (argc < 2 || argc > 3 || veces < 1 || veces > 16) {
        QTextStream(stderr) << "uso: kelvora-genera-datos CARPETA [VECES de 1 a 16]\n";
        // The usage error exits with 64.
        return 64;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(carpeta.path());
    // The same files only while the order of the writes and draws below stays as it is.
    QRandomGenerator azar(2026); // the same files every time
    // Calls `linea` for 0 up to cuantos - 1 in order, which fixes the order of the random draws
    // inside each file.
    const auto lista = [&](int cuantos, const std::function<QString(int)> &linea) {
        QStringList lineas;
        for (int i = 0; i < cuantos; ++i)
            lineas << linea(i);
        return lineas;
    };
    Escribe(carpeta, QStringLiteral("Tabla CupsSeccion.txt"),
            lista(4, [&](int i) { return Codigo(i + 1, 2) + u',' + Nombre(azar, 4, 85); }));
    Escribe(carpeta, QStringLiteral("Tabla CupsCapitulo.txt"),
            lista(28, [&](int i) { return Codigo(i + 1, 2) + u',' + Nombre(azar, 3, 70); }));
    Escribe(carpeta, QStringLiteral("Tabla CupsGrupo.txt"),
            lista(111, [&](int i) { return Codigo(i + 1, 2) + u',' + Nombre(azar, 5, 85); }));
    Escribe(carpeta, QStringLiteral("Tabla CupsSubGrupo.txt"), lista(803, [&](int i) {
                // Eight subgroups per group: i = 9 gives "02,02".
                return Codigo(i / 8 + 1, 2) + u',' + Codigo(i % 8 + 1, 2) + u',' + Nombre(azar, 5, 145);
            }));
    Escribe(carpeta, QStringLiteral("Tabla CupsCategoria.txt"), lista(2886, [&](int i) {
                // Three levels from one index: i = 100 gives 100/64+1 = 2, 100/8%8+1 = 5, 100%8+1
                // = 5, so "02,05,05".
                return Codigo(i / 64 + 1, 2) + u',' + Codigo(i / 8 % 8 + 1, 2) + u',' + Codigo(i % 8 + 1, 2) + u','
                       + Nombre(azar, 6, 160);
            }));
    // Codes step by 7 from 100000; with 16 times the rows the last index is 116431, code 915017,
    // still six digits, so no code wraps.
    Escribe(carpeta, QStringLiteral("Tabla CUPS.txt"), lista(7277 * veces, [&](int i) {
                // The second price is the first less a twentieth, in whole units: 10000 becomes
                // 9500.
                const int valor = 10000 + azar.bounded(3000000);
                return QStringList{Codigo(100000 + i * 7, 6), Nombre(azar, 6, 150), QString::number(valor),
                                   QString::number(valor - valor / 20), QString::number(2 + i % 3),
                                   Codigo(i % 4 + 1, 2), Codigo(i % 28 + 1, 2), Codigo(i % 99 + 1, 2),
                                   Codigo(i % 8 + 1, 2), Codigo(i % 8 + 1, 2)}
                    .join(u',');
            }));
    // Four rows per first code, the second running 11 to 14: i = 5 gives "02,12".
    Escribe(carpeta, QStringLiteral("TipoCupsSoat.txt"),
            lista(58, [&](int i) { return Codigo(i / 4 + 1, 2) + u',' + Codigo(i % 4 + 11, 2); }));
    // The code lists.
    Escribe(carpeta, QStringLiteral("TipoRecurso.txt"), lista(42, [&](int i) {
                return QStringList{QString::number(100 + i), Nombre(azar, 3, 60), Nombre(azar, 6, 100),
                                   QStringLiteral("UNIDAD"), Codigo(i % 9 + 1, 2), Codigo(i % 5 + 1, 2),
                                   Codigo(i % 3 + 1, 2), Codigo(i + 1, 3), QStringLiteral("S")}
                    .join(u',');
            }));
    Escribe(carpeta, QStringLiteral("Categoria.txt"), lista(7, [&](int i) {
                return QString::number(100 + i) + u',' + Nombre(azar, 3, 60) + u',' + Nombre(azar, 6, 100);
            }));
    Escribe(carpeta, QStringLiteral("PerfilAcceso.txt"), lista(156, [&](int i) {
                // i = 43 gives "101,2,1": 100 + 43/42, then 1 + 43%42, then 43%3.
                return QStringLiteral("%1,%2,%3").arg(100 + i / 42).arg(1 + i % 42).arg(i % 3);
            }));
    Escribe(carpeta, QStringLiteral("Procesos.txt"), lista(42, [&](int i) {
                return QString::number(100 + i) + u',' + Nombre(azar, 3, 60) + u',' + Nombre(azar, 6, 100);
            }));
    Escribe(carpeta, QStringLiteral("TipoDocumento.txt"),
            lista(9, [&](int i) { return Alfanumerico(i + 10, 2) + u',' + Nombre(azar, 3, 60); }));
    Escribe(carpeta, QStringLiteral("TipoEas.txt"),
            lista(12, [&](int i) { return QString::number(i + 1) + u',' + Nombre(azar, 3, 30); }));
    Escribe(carpeta, QStringLiteral("Eas.txt"), lista(484, [&](int i) {
                // The "EAS" code pads the index to four digits, "EAS0007" for i = 7.
                return QStringList{QStringLiteral("EAS%1").arg(i, 4, 10, QLatin1Char('0')), Nombre(azar, 5, 60),
                                   QString::number(800000000 + i * 97), QString::number(i % 12 + 1)}
                    .join(u',');
            }));
    Escribe(carpeta, QStringLiteral("TiposGruposDxRips.txt"), lista(13, [&](int i) {
                return Alfanumerico(i + 1, 2) + u',' + Nombre(azar, 3, 60) + u',' + Nombre(azar, 6, 100);
            }));
    Escribe(carpeta, QStringLiteral("TiposDxRips.txt"),
            lista(230, [&](int i) { return Alfanumerico(i + 1, 2) + u',' + Nombre(azar, 3, 60); }));
    // The SISBEN bands: six in the urban zone, four in the rural one.
    Escribe(carpeta, QStringLiteral("NivelesSisben_Local.txt"), lista(10, [&](int i) {
                // The first six rows are zone 1, levels 1 to 6; the last four are zone 2, levels 1
                // to 4.
                const int zona = i < 6 ? 1 : 2, nivel = i < 6 ? i + 1 : i - 5;
                // Each level spans twenty points: i = 7 is zone 2, level 2, so "2,2,20.00,39.99".
                return QStringLiteral("%1,%2,%3.00,%4.99").arg(zona).arg(nivel).arg((nivel - 1) * 20).arg(nivel * 20 - 1);
            }));
    // The population types: code, name, observation, option value,
    // priority, ministry code and ministry ethnic code.
    Escribe(carpeta, QStringLiteral("TipoPoblacion.txt"), lista(22, [&](int i) {
                // The last column is 99 except on every fifth row, which gets i/5+1: i = 10 gives
                // 3.
                return QStringList{QString::number(i + 1), Nombre(azar, 3, 60), QStringLiteral("N"),
                                   i % 2 ? QStringLiteral("S") : QStringLiteral("N"), QString::number(i % 4 + 1),
                                   QString::number(i + 1), QString::number(i % 5 ? 99 : i / 5 + 1)}
                    .join(u',');
            }));
    // Medicines, some of them carrying an older code over.
    Escribe(carpeta, QStringLiteral("Tabla Medicamento.txt"), lista(625, [&](int i) {
                // Every tenth row sets the flag to 1 and carries an M code, "M00020" for i = 20;
                // the others leave that column empty.
                const bool cambia = i % 10 == 0;
                return QStringList{cambia ? QStringLiteral("1") : QStringLiteral("0"),
                                   cambia ? QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')) : QString(),
                                   QStringLiteral("%1-%2").arg(19900000 + i * 13).arg(i % 9 + 1, 2, 10, QLatin1Char('0')),
                                   Nombre(azar, 4, 100), Nombre(azar, 1, 50)}
                    .join(u',');
            }));
    // Users (never the demo's own), professionals and DANE population.
    Escribe(carpeta, QStringLiteral("Usuario.txt"), lista(3, [&](int i) {
                // Each %1 takes the index, %2 the document number and %3 a random 64-bit value in
                // hexadecimal.
                return QStringLiteral("GEN%1,Usuario generado %1,%2,verdadero,15/03/1980,Calle %1,6040000,,,,,,,,"
                                      "Auxiliar,Profesional,falso,1,,,%3")
                    .arg(i)
                    .arg(70000000 + i)
                    .arg(QString::number(azar.generate64(), 16));
            }));
    Escribe(carpeta, QStringLiteral("ProfesionalSalud.txt"), lista(5000, [&](int i) {
                return QString::number(10000000 + i * 37) + u'@' + Nombre(azar, 4, 60);
            }));
    Escribe(carpeta, QStringLiteral("PoblacionDane.txt"), lista(100 * 81, [&](int i) {
                // One row per index pair: i = 82 gives second index 2 and 1 in the next column,
                // then four random counts.
                return QStringLiteral("2020;5;%1;%2;%3;%4;%5;%6")
                    .arg(i / 81 + 1)
                    .arg(i % 81)
                    .arg(azar.bounded(20000))
                    .arg(azar.bounded(5000))
                    .arg(azar.bounded(20000))
                    .arg(azar.bounded(5000));
            }));
    // Providers: department digits and provider number, a seed municipality,
    // the document types the register accepts.
    const QStringList municipios = {QStringLiteral("05001"), QStringLiteral("05088"), QStringLiteral("05360"),
                                    QStringLiteral("11001"), QStringLiteral("76001"), QStringLiteral("54001")};
    // The empty entry leaves the document type blank on each row where i % 5 is 2.
    const QStringList documentos = {QStringLiteral("NIT"), QStringLiteral("CC"), QString(), QStringLiteral("RUT"),
                                    QStringLiteral("CE")};
    Escribe(carpeta, QStringLiteral("Prestadores.txt"), lista(10000, [&](int i) {
                const QString municipio = municipios[i % municipios.size()];
                // The code is the municipality's first two digits plus five of the index: i = 7
                // takes "05088" and gives "0500007".
                return QStringList{municipio.left(2) + Codigo(i, 5), municipio, Nombre(azar, 5, 200),
                                   documentos[i % documentos.size()], QString::number(800000000 + i * 31),
                                   QString::number(i % 10), QString::number(i % 3 + 1)}
                    .join(QStringLiteral("@@"));
            }));
    // Institutions: municipality, provider number and site ("01" the main
    // one); one in ten names its old code as the alternative code; phones
    // written every way, some with extensions.
    const auto institucion = [&](int i) {
        // Municipality, provider number and site: i = 4 gives "76001", "00001" and "02", so
        // "760010000102"; i/3 and i%3 fix i, so codes stay distinct while i/3 stays under 100000,
        // up to the 16-times limit.
        return municipios[i % municipios.size()] + Codigo(i / 3, 5) + Codigo(i % 3 + 1, 2);
    };
    // Drops the two-digit site: i = 4 gives "7600100001".
    const auto anterior = [&](int i) { return institucion(i).left(10); };
    const QStringList telefonos = {QStringLiteral("(604) 444-55.66"), QStringLiteral("604 452 1100 ext 20"),
                                   QStringLiteral("3001234567"), QStringLiteral("EXT 3"), QString()};
    Escribe(carpeta, QStringLiteral("Tabla Instituciones.txt"), lista(8512 * veces, [&](int i) {
                // Rows where i is a multiple of 3 are the main institution with flag 0 and no site
                // name; the others are sites.
                const bool sede = i % 3 != 0;
                return QStringList{institucion(i), sede ? QStringLiteral("1") : QStringLiteral("0"),
                                   Nombre(azar, 4, 120), QString(), sede ? Nombre(azar, 3, 120) : QString(),
                                   QString::number(i % 2 + 1), i % 10 == 0 ? anterior(i) : QString(), QString(),
                                   municipios[i % municipios.size()], Nombre(azar, 3, 90),
                                   telefonos[i % telefonos.size()], QStringLiteral("ips%1@salud.gov.co").arg(i)}
                    .join(QStringLiteral("@@"));
            }));
    // A database to homologate: four in ten institutions already stored
    // with their old codes, and RIPS consultations that still name them.
    QStringList guion;
    // Steps of five over the base institution count, whatever the multiplier, with two inserts
    // each (i and i + 1): four rows in ten.
    for (int i = 0; i < 8512; i += 5) {
        // The stored old code is the ten-digit prefix plus the site's last digit: j = 1 has site
        // "02", so it gets "7600100001" plus "2"... here municipality "05088", so "0508800000"
        // plus "2".
        for (int j : {i, i + 1})
            guion << QStringLiteral("INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion, Naturaleza, "
                                    "Cod_Institucion_Ant) VALUES ('%1', 'Institucion %2', %3, '%4')")
                         .arg(institucion(j))
                         .arg(j)
                         .arg(j % 3)
                         .arg(anterior(j) + Codigo(j % 3 + 1, 2).right(1))
                  << QStringLiteral("GO");
        // Each consultation names the old code of row i + 1, one of the two institutions inserted
        // just above, so every consultation matches a stored row; each statement is followed by a
        // GO line.
        guion << QStringLiteral("INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('%1', 'F%2')")
                     .arg(anterior(i + 1) + Codigo((i + 1) % 3 + 1, 2).right(1))
                     .arg(i)
              << QStringLiteral("GO");
    }
    Escribe(carpeta, QStringLiteral("Instituciones existentes.sql"), guion);

    // Services, their procedures and SOAT codes, and the portfolios of the
    // institutions above and of contracts.
    const auto servicio = [](int i) { return Codigo(300 + i % 400, 4); };
    Escribe(carpeta, QStringLiteral("Servicios.txt"),
            lista(400, [&](int i) { return QString::number(300 + i) + u'@' + Nombre(azar, 3, 150); }));
    // Twelve procedures per service; the CUPS codes use the CUPS file's formula for i below 5000,
    // so each names a row of that file.
    Escribe(carpeta, QStringLiteral("ServicioCups.txt"),
            lista(5000, [&](int i) { return servicio(i / 12) + u'@' + Codigo(100000 + i * 7, 6); }));
    // SOAT codes only come with the seed rows.
    const QStringList soat = {QStringLiteral("39145"), QStringLiteral("39146"), QStringLiteral("19101"),
                              QStringLiteral("19305")};
    // Four SOAT codes per service, 1600 rows covering all 400 services.
    Escribe(carpeta, QStringLiteral("ServicioSoat.txt"),
            lista(1600, [&](int i) { return servicio(i / 4) + u'@' + soat[i % 4]; }));
    Escribe(carpeta, QStringLiteral("PortafolioServicio.txt"), lista(25000, [&](int i) {
                // The two-string arg fills %1 and %2 at once; the service index mixes the pass
                // over institutions with i % 11: i = 8513 gives 37 + 10, so "0347".
                return QStringLiteral("%1@%2@%3@%4@%5@%6@%7")
                    .arg(institucion(i % 8512), servicio(i / 8512 * 37 + i % 11))
                    .arg(i % 2)
                    .arg(i % 3 == 0 ? QString() : QStringLiteral("1"))
                    .arg(i % 2)
                    .arg((i + 1) % 2)
                    .arg(0);
            }));
    Escribe(carpeta, QStringLiteral("PortafolioServicioCUPS.txt"), lista(50000, [&](int i) {
                // i % 5000 * 7 groups as (i % 5000) * 7, the same step as the CUPS codes, so each
                // code exists in that file.
                return institucion(i % 8512) + u'@' + servicio(i % 11) + u'@' + Codigo(100000 + i % 5000 * 7, 6);
            }));
    Escribe(carpeta, QStringLiteral("PortafolioServicioSOAT.txt"), lista(30000, [&](int i) {
                // Five-digit codes stepping by 3 from 10000, repeating every 3000 rows.
                return institucion(i % 8512) + u'@' + servicio(i % 11) + u'@' + Codigo(10000 + i % 3000 * 3, 5);
            }));
    Escribe(carpeta, QStringLiteral("PortafolioServicioContrato.txt"), lista(10000, [&](int i) {
                // Fifty rows per contract, "CT-00000" to "CT-00199"; the value steps by 100 and
                // the last column is empty on every fourth row.
                return QStringLiteral("CT-%1@%2@%3@%4@SOAT@%5@%6")
                    .arg(i / 50, 5, 10, QLatin1Char('0'))
                    .arg(servicio(i % 400), Codigo(100000 + i * 7, 6), Nombre(azar, 3, 150))
                    .arg(10000 + i % 900 * 100)
                    .arg(i % 4 == 0 ? QString() : QString::number(i % 20));
            }));

    // Indicator parameters, at the sizes the program ships with; the sheets
    // come after the indicators they belong to.
    const auto ficha = [](int i) { return QStringLiteral("PYP%1").arg(i + 1, 2, 10, QLatin1Char('0')); };
    Escribe(carpeta, QStringLiteral("P_Indicador.txt"), lista(32, [&](int i) {
                // Every fifth indicator names the one before it: i = 4 is "PYP05" and names
                // "PYP04".
                return ficha(i) + u'@' + Nombre(azar, 5, 100) + u'@' + QString::number(i % 2 + 1) + u'@'
                       + (i % 5 == 4 ? ficha(i - 1) : QString());
            }));
    Escribe(carpeta, QStringLiteral("P_Indicador_Matriz.txt"), lista(30, [&](int i) {
                // Only the first thirty indicators get a matrix row.
                return QStringList{ficha(i), Nombre(azar, 4, 255), Nombre(azar, 6, 255), QString::number(i % 3),
                                   QStringLiteral("T"), Nombre(azar, 3, 100),
                                   QStringLiteral("%1/%2/2020").arg(i % 28 + 1).arg(i % 12 + 1), QStringLiteral("ADMIN"),
                                   QStringLiteral("1/2/2020")}
                    .join(u'@');
            }));
    Escribe(carpeta, QStringLiteral("P_Parametro_Comparacion.txt"), lista(62, [&](int i) {
                // Three comparison rows per indicator; the last, i = 61, belongs to "PYP21".
                return ficha(i / 3) + QStringLiteral("@%1@95@90@100@80@89.9@60@79.9@0@59.9").arg(i % 3 + 1);
            }));
    Escribe(carpeta, QStringLiteral("P_Denominador.txt"),
            lista(32, [&](int i) { return ficha(i % 30) + QStringLiteral("@%1@@@@").arg(i / 30 + 1); }));
    Escribe(carpeta, QStringLiteral("P_Numerador.txt"), lista(321, [&](int i) {
                // Rows cycle over thirty indicators, the number rising every thirty rows, up to
                // 11.
                return ficha(i % 30) + QStringLiteral("@%1@Rips_Consulta@rc@Cod_Consulta@T@890201@@1@codConsulta")
                                           .arg(i / 30 + 1);
            }));
    Escribe(carpeta, QStringLiteral("P_Numerador_Relacion.txt"),
            lista(9, [&](int i) { return ficha(i) + QStringLiteral("@Rips_Consulta@%1@/").arg(i + 1); }));
    Escribe(carpeta, QStringLiteral("P_Archivo.txt"), lista(143, [&](int i) {
                // Both %2 take the index over three, so the field name repeats that number: i = 4
                // gives "2@2@AC@Campo2@5".
                return QStringLiteral("%1@%2@AC@Campo%2@%3").arg(i % 3 + 1).arg(i / 3 + 1).arg(i % 20 + 1);
            }));
    Escribe(carpeta, QStringLiteral("P_Matriz_Fecha_Lim.txt"), lista(30, [&](int i) {
                // %1 is the year 2000 + i in every date but the last, which uses the next year.
                return QStringLiteral("%1@31/1/%1@15/2/%1@30/4/%1@31/7/%1@31/10/%1@31/1/%2@15").arg(2000 + i).arg(2001 + i);
            }));

    // The disease classification.
    Escribe(carpeta, QStringLiteral("Diagnostico(CIE10).txt"), lista(14424, [&](int i) {
                // A letter from i/1000 and three digits: i = 14423 gives "O423"; under 26000 rows
                // the codes stay distinct.
                return QStringList{QString(QChar(u'A' + i / 1000 % 26)) + Codigo(i % 1000, 3), Nombre(azar, 8, 255),
                                   QString::number(i % 4 + 1), QString::number(i % 60), QString::number(i % 4 + 1),
                                   QString::number(60 + i % 60), i % 7 == 0 ? QStringLiteral("F") : QString(),
                                   Codigo(i % 21 + 1, 3), Codigo(i % 298 + 1, 3)}
                    .join(u'@');
            }));
    // Twenty-one groups, the count the diagnosis rows cite with i % 21 + 1.
    Escribe(carpeta, QStringLiteral("Tabla21Grupos(CIE10).txt"),
            lista(21, [&](int i) { return QString::number(i + 1) + u'@' + Nombre(azar, 5, 125); }));
    // Two hundred ninety-eight causes, matching i % 298 + 1 in the diagnosis rows.
    Escribe(carpeta, QStringLiteral("Tabla298Causas(CIE10).txt"),
            lista(298, [&](int i) { return QString::number(i + 1) + u'@' + Nombre(azar, 5, 125); }));
    return 0;
}
