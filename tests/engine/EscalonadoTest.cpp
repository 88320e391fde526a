#include "comun/FinPrograma.h"
#include "engine/EntornoOdbc.h"
#include "loaders/maquinaria/CargaConjuntos.h"

#include <QDir>
#include <QRegularExpression>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// A statement member on the staged path against the same member line by
// line (batches of one line). The file holds rows that exist and rows that do
// not, a key repeated inside a batch, and refusals at several places of the
// batches: a value that is not a number and a text longer than its column
// (seen by the program), a value a check of the table refuses (seen only by
// the engine, at the set statements), a parent that does not exist (seen
// only at COMMIT), a line without separators. Rows, questions, counters,
// report and the statement log must be those of the run line by line, also
// when a yes to the question ends the program.
class Escalonado : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (dsn() != kDsnSQLite && !HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        abre(cnn);
        for (const char *sql :
             {"DROP TABLE IF EXISTS prueba_escalon", "DROP TABLE IF EXISTS prueba_escalon_padre",
              "CREATE TABLE prueba_escalon_padre (cod varchar(2) PRIMARY KEY)",
              "INSERT INTO prueba_escalon_padre VALUES ('P1')",
              "CREATE TABLE prueba_escalon (cod varchar(3) PRIMARY KEY, padre varchar(2) REFERENCES "
              "prueba_escalon_padre (cod) DEFERRABLE INITIALLY DEFERRED, valor int CHECK (valor <> 13), "
              "nombre varchar(5), entero int, clase char(3))"})
            cnn.ejecutaNativo(QString::fromUtf8(sql));
        QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
        QByteArray contenido;
        for (int i = 1; i <= 70; ++i) {
            QString linea = QStringLiteral("%1,P1,%2,n%2,%2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
            if (i == 3 || i == 40)
                linea = QStringLiteral("%1,P1,12abc,x,1").arg(i); // not a number
            if (i == 9 || i == 55)
                linea = QStringLiteral("%1,XX,%1,x,1").arg(i); // no such parent: refused at COMMIT
            if (i == 20 || i == 61)
                linea = QStringLiteral("%1,P1,13,x,1").arg(i); // refused by the table's check
            if (i == 24)
                linea = QStringLiteral("2400,P1,1,x,1"); // a key longer than its column
            if (i == 33)
                linea = QStringLiteral("33,P1,33,demasiado largo,1"); // a name longer than its column
            if (i == 50)
                linea = QStringLiteral("50,P1,50,\"\\{' ,1"); // a name with what array and string quoting escape
            if (i == 30 || i == 45)
                linea = QStringLiteral("06,P1,%1,rep%1,1").arg(i); // a key repeated
            contenido += linea.toLatin1() + "\r\n";
        }
        contenido += "71 sin separadores\r\n";
        carpeta.escribe(QStringLiteral("Archivos/Escalon.txt"), contenido);
    }

    QString dsn() const { return DsnDe(GetParam()); }

    void abre(Conexion &conexion) const { AbreConClavesForaneas(conexion, dsn()); }

    struct Huella {
        QStringList filas;
        QList<qint32> preguntas;
        QString registros;
        bool completa = false;
        bool terminada = false; // a yes ended the program
        qint64 insertadas = 0, actualizadas = 0;
        qint64 lineas = 0, lineasOmitidas = 0, sentenciasOmitidas = 0, errores = 0;
        QStringList omisiones; // line: number
        QStringList bitacora;
    };

    // The answer to the question: yes (`termina`) ends the program.
    Huella corre(const MiembroSentencias &miembro, PoliticaCarga politica, int lineasPorLote, bool termina = false)
    {
        return corre([&](Contexto &ctx, Cargador &cargador) { return CargaSentencias(ctx, cargador, miembro); },
                     politica, lineasPorLote, termina);
    }

    Huella corre(const std::function<bool(Contexto &, Cargador &)> &carga, PoliticaCarga politica, int lineasPorLote,
                 bool termina = false)
    {
        cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_escalon"));
        // Rows that exist before the load: the odd keys up to 15.
        for (int i = 1; i <= 15; i += 2)
            cnn.ejecutaNativo(QStringLiteral("INSERT INTO prueba_escalon VALUES ('%1', 'P1', 0, 'viejo', 0, 'V')")
                                  .arg(i, 2, 10, QLatin1Char('0')));
        PantallaGrabadora pantalla;
        pantalla.respuestaError = termina;
        Contexto ctx(pantalla);
        ctx.strRutaAplicacion = carpeta.ruta();
        Huella huella;
        ctx.bitacora = [&huella](const QString &linea) { huella.bitacora << linea; };
        abre(*ctx.cnnBD);
        ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
        {
            TareaEnCurso tarea(ctx.informe, *ctx.cnnBD, QStringLiteral("Escalon"), QStringLiteral("Prueba"));
            try {
                Cargador cargador(ctx, politica, lineasPorLote);
                huella.completa = carga(ctx, cargador);
            } catch (const FinPrograma &) {
                huella.terminada = true;
            }
        }
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, padre, valor, nombre, entero, clase FROM "
                                                       "prueba_escalon ORDER BY cod"));
             !r.eof(); r.mueveSiguiente()) {
            QStringList campos;
            for (int i = 0; i < 6; ++i)
                campos << (r.campo(i).isNull() ? u"NULL"_qs : r.campo(i).toString());
            huella.filas << campos.join(u'|');
        }
        for (const auto &pregunta : pantalla.preguntas)
            huella.preguntas << pregunta.numero;
        huella.registros = pantalla.registros();
        const TareaInforme &t = ctx.informe.tareas.at(0);
        huella.insertadas = t.filas.insertadas;
        huella.actualizadas = t.filas.actualizadas;
        huella.lineas = t.lineas;
        huella.lineasOmitidas = t.lineasOmitidas;
        huella.sentenciasOmitidas = t.sentenciasOmitidas;
        huella.errores = t.errores;
        for (const OmisionInforme &o : t.primerasOmisiones)
            huella.omisiones << QStringLiteral("%1: %2").arg(o.linea).arg(o.numero);
        return huella;
    }

    // Rows, questions, counters and report of a run against those of the run
    // line by line.
    static void Iguales(const Huella &lotes, const Huella &exacta)
    {
        EXPECT_EQ(lotes.filas, exacta.filas);
        EXPECT_EQ(lotes.preguntas, exacta.preguntas);
        EXPECT_EQ(lotes.registros, exacta.registros);
        EXPECT_EQ(lotes.completa, exacta.completa);
        EXPECT_EQ(lotes.terminada, exacta.terminada);
        EXPECT_EQ(lotes.insertadas, exacta.insertadas);
        EXPECT_EQ(lotes.actualizadas, exacta.actualizadas);
        EXPECT_EQ(lotes.lineas, exacta.lineas);
        EXPECT_EQ(lotes.lineasOmitidas, exacta.lineasOmitidas);
        EXPECT_EQ(lotes.sentenciasOmitidas, exacta.sentenciasOmitidas);
        EXPECT_EQ(lotes.errores, exacta.errores);
        EXPECT_EQ(lotes.omisiones, exacta.omisiones);
    }

    Conexion cnn;
    CarpetaTemporal carpeta;
};

MiembroSentencias Miembro(Estilo estilo)
{
    return {.archivo = QStringLiteral("Escalon.txt"),
            .registro = {.campos = {{u"Cod"_qs}, {u"Padre"_qs}, {u"Valor"_qs}, {u"Nombre"_qs}, {u"Entero"_qs}},
                         .restoDeLinea = true,
                         .mayusculas = false},
            .estilo = estilo,
            .prueba = u"SELECT cod FROM prueba_escalon WHERE cod = '{Cod}'"_qs,
            .inserta = u"INSERT INTO prueba_escalon (cod, padre, valor, nombre, entero, clase) VALUES ('{Cod}', "
                       u"'{Padre}', {Valor}, '{Nombre}', {Entero}, '{Padre}')"_qs,
            .actualiza = u"UPDATE prueba_escalon SET valor = {Valor}, nombre = '{Nombre}', clase = '{Padre}' WHERE cod = "
                         u"'{Cod}'"_qs};
}

// The policies and the answer to their question: no goes on (continue) or
// leaves the loader (leave); yes ends the program.
constexpr std::pair<PoliticaCarga, bool> kRespuestas[] = {
    {PoliticaCarga::Continua, false}, {PoliticaCarga::Sale, false}, {PoliticaCarga::Sale, true}};

TEST_P(Escalonado, DejaLoMismoQueLineaALinea)
{
    static const QRegularExpression escalonada(QStringLiteral("\tescalonada: línea (\\d+), "));
    for (const Estilo estilo : {Estilo::InsertaOActualiza, Estilo::InsertaSiFalta, Estilo::InsertaYActualiza})
        for (const auto &[politica, termina] : kRespuestas) {
            SCOPED_TRACE(testing::Message() << "estilo " << int(estilo) << ", política " << int(politica)
                                            << (termina ? ", sí" : ", no"));
            const MiembroSentencias miembro = Miembro(estilo);
            const Huella exacta = corre(miembro, politica, 1, termina);
            EXPECT_FALSE(exacta.preguntas.isEmpty());
            EXPECT_EQ(exacta.terminada, termina);
            for (const int tamano : {0, 8}) {
                SCOPED_TRACE(testing::Message() << "lote de " << tamano);
                const Huella lotes = corre(miembro, politica, tamano, termina);
                Iguales(lotes, exacta);

                // Each staged line is in the log once, with its lookup as the
                // run line by line sent it and the writes it stands for; the
                // set statements that merged them are there too.
                QSet<QString> enviadas;
                for (const QString &linea : exacta.bitacora)
                    enviadas << linea.section(u'\t', 0, 0);
                QList<int> escalonadas;
                for (const QString &linea : lotes.bitacora) {
                    const QRegularExpressionMatch m = escalonada.match(linea);
                    if (!m.hasMatch())
                        continue;
                    escalonadas << m.captured(1).toInt();
                    EXPECT_TRUE(enviadas.contains(linea.section(QStringLiteral(" según "), 1)))
                        << linea.toStdString();
                    // A line of a style that always writes sent one of them.
                    if (estilo != Estilo::InsertaSiFalta) {
                        const QStringList escrituras = linea.section(u'\t', 0, 0).split(u" ; "_qs);
                        EXPECT_TRUE(std::any_of(escrituras.cbegin(), escrituras.cend(),
                                                [&](const QString &e) { return enviadas.contains(e); }))
                            << linea.toStdString();
                    }
                }
                EXPECT_GT(escalonadas.size(), politica == PoliticaCarga::Continua ? 5 : 1);
                EXPECT_EQ(QSet<int>(escalonadas.cbegin(), escalonadas.cend()).size(), escalonadas.size())
                    << "una línea escalonada se anota una vez";
                EXPECT_TRUE(std::any_of(lotes.bitacora.cbegin(), lotes.bitacora.cend(), [](const QString &l) {
                    return l.startsWith(u"INSERT INTO prueba_escalon (cod, padre, valor, nombre, entero, clase) SELECT")
                           && l.contains(u"FROM kelvora_escalon");
                }));
                if (estilo != Estilo::InsertaSiFalta) {
                    EXPECT_TRUE(std::any_of(lotes.bitacora.cbegin(), lotes.bitacora.cend(), [](const QString &l) {
                        return l.startsWith(u"UPDATE prueba_escalon SET") && l.contains(u"FROM kelvora_escalon");
                    }));
                }
                // On PostgreSQL the batch reaches the staging table as one
                // array per column.
                EXPECT_EQ(std::any_of(lotes.bitacora.cbegin(), lotes.bitacora.cend(),
                                      [](const QString &l) { return l.contains(u"SELECT * FROM unnest(CAST(? AS bigint[])"); }),
                          dsn() != kDsnSQLite);
                if (politica == PoliticaCarga::Continua) {
                    EXPECT_TRUE(std::any_of(lotes.bitacora.cbegin(), lotes.bitacora.cend(), [](const QString &l) {
                        return l.startsWith(u"lote: envío escalonado fallido");
                    })) << "el valor 13 solo lo rechaza el motor";
                    EXPECT_TRUE(std::any_of(lotes.bitacora.cbegin(), lotes.bitacora.cend(), [](const QString &l) {
                        return l.startsWith(u"lote: COMMIT fallido");
                    })) << "el padre XX solo se rechaza al confirmar";
                }
            }
        }
}

// The result-set runner on the same file: a new row takes every field, a
// row found its value, name and class. A value its column cannot take
// (12abc) is refused by the program's conversion, field by field.
TEST_P(Escalonado, UnConjuntoDejaLoMismoQueLineaALinea)
{
    const MiembroConjuntos miembro{
        .archivo = QStringLiteral("Escalon.txt"),
        .registro = {.campos = {{u"Cod"_qs}, {u"Padre"_qs}, {u"Valor"_qs}, {u"Nombre"_qs}, {u"Entero"_qs}},
                     .restoDeLinea = true,
                     .mayusculas = false},
        .fuente = u"prueba_escalon Where cod = '{Cod}'"_qs,
        .asigna =
            [](const FijaCampo &fija, const Valores &v, bool nueva) {
                if (nueva) {
                    fija(u"cod"_qs, v.value(u"Cod"_qs));
                    fija(u"padre"_qs, v.value(u"Padre"_qs));
                    fija(u"entero"_qs, v.value(u"Entero"_qs));
                }
                fija(u"valor"_qs, v.value(u"Valor"_qs));
                fija(u"nombre"_qs, v.value(u"Nombre"_qs));
                fija(u"clase"_qs, v.value(u"Padre"_qs));
            }};
    for (const auto &[politica, termina] : kRespuestas) {
        SCOPED_TRACE(testing::Message() << "política " << int(politica) << (termina ? ", sí" : ", no"));
        MiembroConjuntos m = miembro;
        m.politica = politica;
        const auto carga = [&](Contexto &ctx, Cargador &cargador) { return CargaConjuntos(ctx, cargador, m); };
        const Huella exacta = corre(carga, politica, 1, termina);
        EXPECT_FALSE(exacta.preguntas.isEmpty());
        for (const int tamano : {0, 8}) {
            SCOPED_TRACE(testing::Message() << "lote de " << tamano);
            const Huella lotes = corre(carga, politica, tamano, termina);
            Iguales(lotes, exacta);
            EXPECT_GT(lotes.bitacora.filter(u"\tescalonada: "_qs).size(), politica == PoliticaCarga::Continua ? 5 : 1);
            EXPECT_FALSE(lotes.bitacora.filter(QRegularExpression(u"^UPDATE prueba_escalon SET .* FROM kelvora_escalon"_qs)).isEmpty());
            if (politica == PoliticaCarga::Continua)
                EXPECT_FALSE(lotes.bitacora.filter(u"lote: COMMIT fallido"_qs).isEmpty());
        }
    }
}

// The result set opened once to convert the fields is a statement of the
// program's own: in the log, marked so and without values, it is not taken
// for line 1's lookup, which the log shows once, as it does line by line.
TEST_P(Escalonado, LaConsultaQueConvierteLosCamposEsAuxiliar)
{
    carpeta.escribe(QStringLiteral("Archivos/Limpio.txt"), "01,P1,1\r\n02,P1,2\r\n");
    const MiembroConjuntos miembro{
        .archivo = QStringLiteral("Limpio.txt"),
        .registro = {.campos = {{u"Cod"_qs}, {u"Padre"_qs}, {u"Valor"_qs}}, .mayusculas = false},
        .fuente = u"prueba_escalon Where cod = '{Cod}'"_qs,
        .asigna =
            [](const FijaCampo &fija, const Valores &v, bool nueva) {
                if (nueva)
                    fija(u"cod"_qs, v.value(u"Cod"_qs));
                fija(u"valor"_qs, v.value(u"Valor"_qs));
            }};
    const auto carga = [&](Contexto &ctx, Cargador &cargador) { return CargaConjuntos(ctx, cargador, miembro); };
    for (const int tamano : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "lote de " << tamano);
        const QStringList bitacora = corre(carga, PoliticaCarga::Sale, tamano).bitacora;
        EXPECT_EQ(bitacora.filter(u"SELECT * FROM prueba_escalon WHERE cod = '01'"_qs).size(), 1)
            << bitacora.join(u'\n').toStdString();
        const QStringList auxiliares = bitacora.filter(u"(sentencia auxiliar)"_qs);
        EXPECT_EQ(auxiliares.filter(u"SELECT * FROM prueba_escalon WHERE cod = ?\t"_qs).size(), tamano == 1 ? 0 : 1)
            << bitacora.join(u'\n').toStdString();
    }
}

// A result set that writes a new row's key from another field: the second
// line's row takes the key the first one inserted, and the table refuses it
// as it does line by line; so does the fourth line's, whose value the column
// refuses too (the row is written without it).
TEST_P(Escalonado, UnConjuntoQueEscribeLaClaveDeOtroCampo)
{
    carpeta.escribe(QStringLiteral("Archivos/Clave.txt"), "k,P1,1,k\r\nm,P1,2,k\r\nq,P1,3,q\r\np,P1,12abc,q\r\n");
    const MiembroConjuntos miembro{
        .archivo = QStringLiteral("Clave.txt"),
        .registro = {.campos = {{u"Cod"_qs}, {u"Padre"_qs}, {u"Valor"_qs}, {u"Nombre"_qs}}, .mayusculas = false},
        .fuente = u"prueba_escalon Where cod = '{Cod}'"_qs,
        .asigna =
            [](const FijaCampo &fija, const Valores &v, bool nueva) {
                if (nueva)
                    fija(u"cod"_qs, v.value(u"Nombre"_qs));
                fija(u"valor"_qs, v.value(u"Valor"_qs));
            }};
    const auto carga = [&](Contexto &ctx, Cargador &cargador) { return CargaConjuntos(ctx, cargador, miembro); };
    const Huella exacta = corre(carga, PoliticaCarga::Continua, 1);
    EXPECT_EQ(exacta.preguntas.size(), 3);
    Iguales(corre(carga, PoliticaCarga::Continua, 0), exacta);
}

// Left at a refusal that only the engine sees, in the middle of a staged
// batch, the load keeps what the run line by line keeps: the lines before
// it. The table's check refuses at the set statements; the missing parent
// at COMMIT.
TEST_P(Escalonado, SaleEnUnRechazoDelMotor)
{
    const std::pair<const char *, const char *> casos[] = {{"P1,13", "lote: envío escalonado fallido"},
                                                          {"XX,25", "lote: COMMIT fallido"}};
    for (const auto &[rechazo, anotacion] : casos) {
        SCOPED_TRACE(rechazo);
        QByteArray contenido;
        for (int i = 1; i <= 40; ++i) {
            const QString cod = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            contenido += (i == 25 ? cod + u',' + QString::fromUtf8(rechazo) + u",x,1"_qs
                                  : cod + u",P1,"_qs + QString::number(100 + i) + u",n,1"_qs)
                             .toLatin1()
                         + "\r\n";
        }
        carpeta.escribe(QStringLiteral("Archivos/Sale.txt"), contenido);
        MiembroSentencias miembro = Miembro(Estilo::InsertaOActualiza);
        miembro.archivo = u"Sale.txt"_qs;
        const Huella exacta = corre(miembro, PoliticaCarga::Sale, 1);
        EXPECT_FALSE(exacta.completa);
        EXPECT_EQ(exacta.preguntas.size(), 1);
        const Huella lotes = corre(miembro, PoliticaCarga::Sale, 0);
        Iguales(lotes, exacta);
        EXPECT_FALSE(lotes.bitacora.filter(QString::fromUtf8(anotacion)).isEmpty());
    }
}

// A refusal that only the engine sees costs the lines around it, not its
// whole batch: the batch runs again in halves that stage their lines, and the
// run leaves what the run line by line leaves.
TEST_P(Escalonado, UnRechazoDelMotorNoRepiteElLoteEntero)
{
    QByteArray contenido;
    const int rechazadas[] = {100, 230, 231};
    for (int i = 1; i <= 300; ++i) {
        const bool rechazada = std::find(std::begin(rechazadas), std::end(rechazadas), i) != std::end(rechazadas);
        contenido += QStringLiteral("%1,P1,%2,n,1\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(rechazada ? 13 : 1000 + i).toLatin1();
    }
    carpeta.escribe(QStringLiteral("Archivos/Largo.txt"), contenido);
    MiembroSentencias miembro = Miembro(Estilo::InsertaOActualiza);
    miembro.archivo = u"Largo.txt"_qs;
    const Huella exacta = corre(miembro, PoliticaCarga::Continua, 1);
    EXPECT_EQ(exacta.preguntas.size(), 3);
    const Huella lotes = corre(miembro, PoliticaCarga::Continua, 0);
    Iguales(lotes, exacta);
    EXPECT_FALSE(lotes.bitacora.filter(u"lote: envío escalonado fallido"_qs).isEmpty());
    // Each refused line costs a handful of lines around it at most.
    EXPECT_GE(lotes.bitacora.filter(u"\tescalonada: "_qs).size(), 300 - 3 * 8) << lotes.bitacora.join(u'\n').toStdString();
}

// Where the order of the lines decides whether a line is refused, the set
// statements, which write a batch at once, are not used: a row that refers
// to another row of its table, a unique column other than the key. Staged,
// the first line of each file would be written.
TEST_P(Escalonado, ElOrdenDeLasLineasImportaLineaALinea)
{
    struct Caso {
        const char *nombre;
        const char *tabla;
        const char *previa; // a row there before the load, or nullptr
        QByteArray archivo;
        QStringList filas;
    } const casos[] = {
        {"referencia a la misma tabla",
         "CREATE TABLE prueba_orden (cod varchar(3) PRIMARY KEY, otro varchar(3) REFERENCES prueba_orden (cod))",
         nullptr, "B,A\r\nA,A\r\n", {u"A|A"_qs}},
        {"otra columna única", "CREATE TABLE prueba_orden (cod varchar(3) PRIMARY KEY, otro varchar(3) UNIQUE)",
         "INSERT INTO prueba_orden VALUES ('X', 'U')", "N,U\r\nX,V\r\n", {u"X|V"_qs}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cnn.ejecutaNativo(QStringLiteral("DROP TABLE IF EXISTS prueba_orden"));
        cnn.ejecutaNativo(QString::fromUtf8(caso.tabla));
        if (caso.previa)
            cnn.ejecutaNativo(QString::fromUtf8(caso.previa));
        carpeta.escribe(QStringLiteral("Archivos/Orden.txt"), caso.archivo);
        PantallaGrabadora pantalla;
        Contexto ctx(pantalla);
        ctx.strRutaAplicacion = carpeta.ruta();
        QStringList bitacora;
        ctx.bitacora = [&bitacora](const QString &linea) { bitacora << linea; };
        abre(*ctx.cnnBD);
        ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
        CargaSentencias(ctx, MiembroSentencias{
                                 .archivo = u"Orden.txt"_qs,
                                 .registro = {.campos = {{u"Cod"_qs}, {u"Otro"_qs}}},
                                 .estilo = Estilo::InsertaOActualiza,
                                 .prueba = u"SELECT cod FROM prueba_orden WHERE cod = '{Cod}'"_qs,
                                 .inserta = u"INSERT INTO prueba_orden (cod, otro) VALUES ('{Cod}', '{Otro}')"_qs,
                                 .actualiza = u"UPDATE prueba_orden SET otro = '{Otro}' WHERE cod = '{Cod}'"_qs,
                                 .politica = PoliticaCarga::Continua});
        QStringList filas;
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, otro FROM prueba_orden ORDER BY cod")); !r.eof();
             r.mueveSiguiente())
            filas << r.campo(0).toString() + u'|' + r.campo(1).toString();
        EXPECT_EQ(filas, caso.filas);
        EXPECT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_FALSE(bitacora.join(u'\n').contains(u"escalonada"_qs)) << bitacora.join(u'\n').toStdString();
    }
}

// Small members whose staged run must leave the rows, questions and counters
// of their run line by line, each without a refusal that only the engine
// sees, so that no batch is sent twice.
TEST_P(Escalonado, CasosDeClave)
{
    struct Caso {
        const char *nombre;
        const char *tabla; // as SQL Server writes it
        QByteArray archivo;
        MiembroSentencias miembro;
        QStringList filas;
        int escalonadas[2]; // lines on the staged path: SQLite, PostgreSQL
    } const casos[] = {
        // "05" and "5" are one key: the second line cuts the batch and
        // updates the row the first one inserted. The column refuses 1.5.
        {"clave entera", "CREATE TABLE prueba_caso (cod int PRIMARY KEY, nombre varchar(10))",
         "5,a\r\n7,c\r\n05,b\r\n1.5,d\r\n", {.estilo = Estilo::InsertaOActualiza,
          .prueba = u"SELECT cod FROM prueba_caso WHERE cod = {Cod}"_qs,
          .inserta = u"INSERT INTO prueba_caso VALUES ({Cod}, '{Nombre}')"_qs,
          .actualiza = u"UPDATE prueba_caso SET nombre = '{Nombre}' WHERE cod = {Cod}"_qs},
         {u"5|B"_qs, u"7|C"_qs}, {3, 3}},
        // The same with a decimal key without a fraction, compared as a
        // whole number.
        {"clave numeric(15, 0)", "CREATE TABLE prueba_caso (cod numeric(15, 0) PRIMARY KEY, nombre varchar(10))",
         "5,a\r\n7,c\r\n05,b\r\n", {.estilo = Estilo::InsertaOActualiza,
          .prueba = u"SELECT cod FROM prueba_caso WHERE cod = {Cod}"_qs,
          .inserta = u"INSERT INTO prueba_caso VALUES ({Cod}, '{Nombre}')"_qs,
          .actualiza = u"UPDATE prueba_caso SET nombre = '{Nombre}' WHERE cod = {Cod}"_qs},
         {u"5|B"_qs, u"7|C"_qs}, {3, 3}},
        // "5.0" binds a number with decimals: its line runs its own
        // statements, after the staged line of the same key.
        {"clave con decimales tras la misma clave escalonada",
         "CREATE TABLE prueba_caso (cod int PRIMARY KEY, nombre varchar(10))", "5,a\r\n5.0,b\r\n",
         {.estilo = Estilo::InsertaSiFalta, .prueba = u"SELECT cod FROM prueba_caso WHERE cod = {Cod}"_qs,
          .inserta = u"INSERT INTO prueba_caso VALUES ({Cod}, '{Nombre}')"_qs},
         {u"5|A"_qs}, {1, 1}},
        // A date that the statement converts: on SQLite the program binds the
        // text the conversion gives, and so must the staging table. On
        // PostgreSQL the conversion is no bare marker: line by line.
        {"fecha convertida", "CREATE TABLE prueba_caso (cod varchar(3) PRIMARY KEY, nombre datetime)",
         "1,15/03/2020\r\n2,1/2/2021\r\n", {.estilo = Estilo::InsertaSiFalta,
          .prueba = u"SELECT cod FROM prueba_caso WHERE cod = '{Cod}'"_qs,
          .inserta = u"INSERT INTO prueba_caso VALUES ('{Cod}', CONVERT(datetime, '{Nombre}', 103))"_qs},
         {u"1|2020-03-15 00:00:00"_qs, u"2|2021-02-01 00:00:00"_qs}, {2, 0}},
        // The insert writes the key of another field: a later line finds
        // the row an earlier one inserted, which one set statement cannot
        // see. Line by line.
        {"la inserción escribe otra clave", "CREATE TABLE prueba_caso (cod varchar(3), nombre varchar(10))",
         "1,2\r\n2,3\r\n", {.estilo = Estilo::InsertaSiFalta,
          .prueba = u"SELECT cod FROM prueba_caso WHERE cod = '{Cod}'"_qs,
          .inserta = u"INSERT INTO prueba_caso (cod, nombre) VALUES ('{Nombre}', 'x')"_qs},
         {u"2|x"_qs}, {0, 0}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cnn.ejecutaNativo(QStringLiteral("DROP TABLE IF EXISTS prueba_caso"));
        cnn.ejecuta(QString::fromUtf8(caso.tabla));
        carpeta.escribe(QStringLiteral("Archivos/Caso.txt"), caso.archivo);
        MiembroSentencias miembro = caso.miembro;
        miembro.archivo = u"Caso.txt"_qs;
        miembro.registro = {.campos = {{u"Cod"_qs}, {u"Nombre"_qs}}};
        miembro.politica = PoliticaCarga::Continua;
        QList<QStringList> filas;
        QList<std::pair<qint64, qint64>> cuentas;
        QList<QList<qint32>> preguntas;
        QStringList bitacora;
        for (const int tamano : {1, 0}) {
            cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_caso"));
            bitacora.clear();
            PantallaGrabadora pantalla;
            Contexto ctx(pantalla);
            ctx.strRutaAplicacion = carpeta.ruta();
            ctx.bitacora = [&bitacora](const QString &linea) { bitacora << linea; };
            abre(*ctx.cnnBD);
            ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
            {
                TareaEnCurso tarea(ctx.informe, *ctx.cnnBD, QStringLiteral("Caso"), QStringLiteral("Prueba"));
                Cargador cargador(ctx, PoliticaCarga::Continua, tamano);
                CargaSentencias(ctx, cargador, miembro);
            }
            preguntas.append(QList<qint32>());
            for (const auto &pregunta : pantalla.preguntas)
                preguntas.last() << pregunta.numero;
            cuentas << std::pair(ctx.informe.tareas.at(0).filas.insertadas, ctx.informe.tareas.at(0).filas.actualizadas);
            filas.append(QStringList());
            for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, nombre FROM prueba_caso ORDER BY cod"));
                 !r.eof(); r.mueveSiguiente())
                filas.last() << r.campo(0).toString() + u'|' + r.campo(1).toString().replace(u'T', u' ').left(19);
        }
        EXPECT_EQ(filas[0], caso.filas);
        EXPECT_EQ(filas[1], filas[0]);
        EXPECT_EQ(cuentas[1], cuentas[0]);
        EXPECT_EQ(preguntas[1], preguntas[0]);
        EXPECT_EQ(bitacora.filter(u"\tescalonada: "_qs).size(), caso.escalonadas[dsn() == kDsnSQLite ? 0 : 1]) << bitacora.join(u'\n').toStdString();
        EXPECT_TRUE(bitacora.filter(u"lote: envío escalonado fallido"_qs).isEmpty()) << bitacora.join(u'\n').toStdString();
    }
}

// A trigger writes down each row as it is written: line by line an insert
// and then an update, in the order of the file. The set statements would
// update first.
TEST_P(Escalonado, UnDisparadorVeLasLineasEnOrden)
{
    const bool sqlite = dsn() == kDsnSQLite;
    for (const char *sql : {"DROP TABLE IF EXISTS prueba_caso", "DROP TABLE IF EXISTS prueba_diario"})
        cnn.ejecutaNativo(QString::fromUtf8(sql));
    cnn.ejecuta(u"CREATE TABLE prueba_caso (cod varchar(3) PRIMARY KEY, nombre varchar(10))"_qs);
    cnn.ejecutaNativo(sqlite ? u"CREATE TABLE prueba_diario (n INTEGER PRIMARY KEY, que varchar(10))"_qs
                             : u"CREATE TABLE prueba_diario (n serial PRIMARY KEY, que varchar(10))"_qs);
    const QStringList disparadores =
        sqlite ? QStringList{u"CREATE TRIGGER prueba_caso_i AFTER INSERT ON prueba_caso BEGIN INSERT INTO "
                             u"prueba_diario (que) VALUES ('I' || NEW.cod); END"_qs,
                             u"CREATE TRIGGER prueba_caso_u AFTER UPDATE ON prueba_caso BEGIN INSERT INTO "
                             u"prueba_diario (que) VALUES ('U' || NEW.cod); END"_qs}
               : QStringList{u"CREATE OR REPLACE FUNCTION prueba_caso_diario() RETURNS trigger LANGUAGE plpgsql AS "
                             u"$$ BEGIN INSERT INTO prueba_diario (que) VALUES (left(TG_OP, 1) || NEW.cod); RETURN "
                             u"NEW; END $$"_qs,
                             u"CREATE TRIGGER prueba_caso_diario AFTER INSERT OR UPDATE ON prueba_caso FOR EACH ROW "
                             u"EXECUTE FUNCTION prueba_caso_diario()"_qs};
    for (const QString &sql : disparadores)
        cnn.ejecutaNativo(sql);
    carpeta.escribe(QStringLiteral("Archivos/Caso.txt"), "1,a\r\n3,b\r\n");
    const MiembroSentencias miembro{.archivo = u"Caso.txt"_qs,
                                    .registro = {.campos = {{u"Cod"_qs}, {u"Nombre"_qs}}},
                                    .estilo = Estilo::InsertaOActualiza,
                                    .prueba = u"SELECT cod FROM prueba_caso WHERE cod = '{Cod}'"_qs,
                                    .inserta = u"INSERT INTO prueba_caso VALUES ('{Cod}', '{Nombre}')"_qs,
                                    .actualiza = u"UPDATE prueba_caso SET nombre = '{Nombre}' WHERE cod = '{Cod}'"_qs};
    QList<QStringList> diarios;
    for (const int tamano : {1, 0}) {
        cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_caso"));
        cnn.ejecutaNativo(QStringLiteral("INSERT INTO prueba_caso VALUES ('3', 'viejo')"));
        cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_diario"));
        PantallaGrabadora pantalla;
        Contexto ctx(pantalla);
        ctx.strRutaAplicacion = carpeta.ruta();
        abre(*ctx.cnnBD);
        {
            Cargador cargador(ctx, PoliticaCarga::Continua, tamano);
            CargaSentencias(ctx, cargador, miembro);
        }
        diarios.append(QStringList());
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT que FROM prueba_diario ORDER BY n")); !r.eof();
             r.mueveSiguiente())
            diarios.last() << r.campo(0).toString();
    }
    EXPECT_EQ(diarios[0], (QStringList{u"I1"_qs, u"U3"_qs}));
    EXPECT_EQ(diarios[1], diarios[0]);
}

// In a PostgreSQL preview the whole run is one transaction: the plans
// that a staged batch's set statements need end with them, and the tasks
// after the load are planned as always.
TEST_P(Escalonado, EnLaVistaPreviaLosPlanesVuelvenTrasElLote)
{
    if (dsn() != kDsnPostgresAplicacion)
        GTEST_SKIP() << "la vista previa de PostgreSQL";
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    ctx.strRutaAplicacion = carpeta.ruta();
    QStringList bitacora;
    ctx.bitacora = [&bitacora](const QString &linea) { bitacora << linea; };
    abre(*ctx.cnnBD);
    ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
    ctx.cnnBD->iniciaVistaPrevia();
    {
        Cargador cargador(ctx, PoliticaCarga::Continua, 0);
        EXPECT_TRUE(CargaSentencias(ctx, cargador, Miembro(Estilo::InsertaOActualiza)));
    }
    EXPECT_FALSE(bitacora.filter(u"FROM kelvora_escalon"_qs).isEmpty());
    Resultado r = ctx.cnnBD->consultaNativa(QStringLiteral(
        "SELECT current_setting('enable_hashjoin'), current_setting('enable_mergejoin'), current_setting('enable_seqscan')"));
    EXPECT_EQ(r.campo(0).toString(), u"on"_qs);
    EXPECT_EQ(r.campo(1).toString(), u"on"_qs);
    EXPECT_EQ(r.campo(2).toString(), u"on"_qs);
    ctx.cnnBD->terminaVistaPrevia();
}

INSTANTIATE_TEST_SUITE_P(Motores, Escalonado, ::testing::Values("KelvoraSQLite", "KelvoraSQLiteNativo", "KelvoraPG", "KelvoraPGTransaccion", "KelvoraPGAplicacion"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
