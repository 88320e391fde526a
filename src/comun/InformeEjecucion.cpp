/*
 * Collects what each task of a run does and turns it into a terminal table, a JSON report and a
 * CSV file, and reads a JSON report back. Routines call iniciaTarea (or build a TareaEnCurso),
 * then feed lines, omissions, errors and notices, which land on the last task only while it is
 * open; terminaTarea closes it. The current file, its line and the last omitted line are shared
 * state that enLinea sets and omite reads, so the repeated failures of one line count once.
 * JsonDeInforme and InformeDeJson use the same keys, so a saved report comes back with its first
 * omissions and errors and its counts by number.
 */
#include "comun/InformeEjecucion.h"

#include "comun/ArchivoEntero.h"
#include "comun/Cuenta.h"
#include "comun/FilasInforme.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace kelvora {

void InformeEjecucion::iniciaTarea(const QString &clave, const QString &ruta)
{
    // The new task goes last, where actual() finds it; clearing the line also forgets the last
    // omitted line of the task before.
    TareaInforme tarea;
    tarea.clave = clave;
    tarea.ruta = ruta;
    tareas.append(tarea);
    abierta_ = true;
    enLinea({}, 0);
}

void InformeEjecucion::terminaTarea(const FilasEscritas &filas, double segundos)
{
    if (TareaInforme *tarea = actual()) {
        tarea->filas = filas;
        tarea->segundos = segundos;
    }
    // Once closed, actual() returns null, so whatever routines report between tasks is dropped.
    abierta_ = false;
    enLinea({}, 0);
}

void InformeEjecucion::esperaRespuesta(double segundos)
{
    if (TareaInforme *tarea = actual())
        tarea->espera += segundos;
}

void InformeEjecucion::enLinea(const QString &archivo, qint64 numero)
{
    if (archivo != archivo_ || numero == 0)
        ultimaOmitida_ = 0;
    archivo_ = archivo;
    linea_ = numero;
}

void InformeEjecucion::lineaLeida()
{
    if (TareaInforme *tarea = actual())
        ++tarea->lineas;
}

void InformeEjecucion::lineasNoLeidas(qint64 lineas)
{
    // Takes back the lines counted by lineaLeida that were only read ahead for a batch.
    if (TareaInforme *tarea = actual())
        tarea->lineas -= lineas;
}

void InformeEjecucion::omite(qint32 numero, const QString &descripcion)
{
    TareaInforme *tarea = actual();
    if (!tarea)
        return;
    if (linea_ == 0)
        ++tarea->sentenciasOmitidas;
    else if (linea_ != ultimaOmitida_)
        ++tarea->lineasOmitidas;
    else
        return;
    ultimaOmitida_ = linea_;
    // Once kPrimeros entries are kept, only the count by number grows: the 101st omission, with
    // number 5, adds 1 to otrasOmisiones[5].
    if (tarea->primerasOmisiones.size() < kPrimeros)
        tarea->primerasOmisiones.append({linea_ ? archivo_ : QString(), linea_, numero, descripcion});
    else
        ++tarea->otrasOmisiones[numero];
}

void InformeEjecucion::informaError(qint32 numero, const QString &descripcion)
{
    TareaInforme *tarea = actual();
    if (!tarea)
        return;
    // Unlike omissions, every error counts, several on the same line included.
    ++tarea->errores;
    if (tarea->primerosErrores.size() < kPrimeros)
        tarea->primerosErrores.append({linea_ ? archivo_ : QString(), linea_, numero, descripcion});
    else
        ++tarea->otrosErrores[numero];
}

void InformeEjecucion::avisa(const QString &texto)
{
    if (TareaInforme *tarea = actual())
        tarea->avisos.append(texto);
}

void InformeEjecucion::noEjecutada(const QString &clave, const QString &ruta)
{
    TareaInforme tarea;
    tarea.clave = clave;
    tarea.ruta = ruta;
    // Appended without opening it, so it only shows in the report, with the state "no ejecutada".
    tarea.ejecutada = false;
    tareas.append(tarea);
}

QString EstadoDeTarea(const TareaInforme &tarea)
{
    if (!tarea.ejecutada)
        return QStringLiteral("no ejecutada");
    return tarea.errores == 0 ? QStringLiteral("bien") : QStringLiteral("error");
}

TareaEnCurso::TareaEnCurso(InformeEjecucion &informe, const Conexion &cnn, const QString &clave,
                           const QString &ruta)
    : informe_(informe), cnn_(cnn), antes_(cnn.filas())
{
    // antes_ already holds the connection's counts, so the destructor reports only the rows
    // written during this task.
    informe_.iniciaTarea(clave, ruta);
    reloj_.start();
}

TareaEnCurso::~TareaEnCurso()
{
    // Runs also while an exception unwinds through the task, so a task cut short still gets its
    // rows and its seconds; the timer's milliseconds become seconds, 2500 giving 2.5.
    informe_.terminaTarea(cnn_.filas() - antes_, double(reloj_.elapsed()) / 1000);
}

namespace {

QString EnUnaLinea(QString texto)
{
    // "\r\n" is replaced first, so a Windows line break gives one separator and not two.
    return texto.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
}

QString Momento(const QDateTime &momento)
{
    // Expressed as a fixed offset from UTC, so the ISO text carries that offset.
    return momento.toOffsetFromUtc(momento.offsetFromUtc()).toString(Qt::ISODate);
}

// "-2147217900 × 850, 5 × 12": the counts of the omissions or errors past
// the first ones, by error number.
QString PorNumero(const QMap<qint32, qint64> &cuentas)
{
    QStringList partes;
    // A QMap runs by ascending key, so the counts come out in order of error number.
    for (auto i = cuentas.constBegin(); i != cuentas.constEnd(); ++i)
        partes << QStringLiteral("%1 × %2").arg(i.key()).arg(i.value());
    return partes.join(QStringLiteral(", "));
}

QJsonArray JsonPorNumero(const QMap<qint32, qint64> &cuentas, const QString &nombre)
{
    QJsonArray arreglo;
    for (auto i = cuentas.constBegin(); i != cuentas.constEnd(); ++i)
        arreglo.append(QJsonObject{{u"numero"_qs, i.key()}, {nombre, i.value()}});
    return arreglo;
}

// What JsonPorNumero wrote, read back.
QMap<qint32, qint64> PorNumeroDeJson(const QJsonValue &arreglo, const QString &nombre)
{
    QMap<qint32, qint64> cuentas;
    // A missing value or one that is not an array gives an empty map.
    for (const QJsonValue &v : arreglo.toArray())
        cuentas.insert(v[u"numero"].toInt(), v[nombre].toInteger());
    return cuentas;
}

// The first omissions or errors of a task, as JsonDeInforme wrote them.
template <typename Problema>
QList<Problema> ProblemasDeJson(const QJsonValue &arreglo)
{
    QList<Problema> problemas;
    for (const QJsonValue &v : arreglo.toArray())
        problemas.append({v[u"archivo"].toString(), v[u"linea"].toInteger(), v[u"numero"].toInt(),
                          v[u"descripcion"].toString()});
    return problemas;
}

} // namespace

QString TablaDeInforme(const InformeEjecucion &informe)
{
    // The table of the desktop window and the CSV file, without its column
    // of captions, which would make the lines too wide for a terminal.
    const auto sinTarea = [](QStringList fila) {
        // Drops the third column, the captions.
        fila.removeAt(2);
        return fila;
    };
    const QStringList titulos = sinTarea(TitulosDeInforme());
    QList<QStringList> filas{titulos};
    for (const QStringList &fila : FilasDeInforme(informe))
        filas << sinTarea(fila);
    int conError = 0, noEjecutadas = 0;
    for (const TareaInforme &t : informe.tareas) {
        conError += t.errores == 0 ? 0 : 1;
        noEjecutadas += t.ejecutada ? 0 : 1;
    }

    // Each column is as wide as its longest cell, title included.
    QList<qsizetype> anchos(titulos.size(), 0);
    for (const QStringList &f : filas)
        for (qsizetype i = 0; i < f.size(); ++i)
            anchos[i] = std::max(anchos[i], f[i].size());
    QString texto = informe.vistaPrevia
                        ? QStringLiteral("Informe de la vista previa (la base de datos quedó como estaba)\n")
                        : QStringLiteral("Informe de la ejecución\n");
    texto += QStringLiteral("%1, %2 con errores")
                 .arg(Cuenta(informe.tareas.size(), QStringLiteral("tarea"), QStringLiteral("tareas")))
                 .arg(conError);
    if (noEjecutadas > 0)
        texto += QStringLiteral(", %1 (la ejecución terminó antes)")
                     .arg(Cuenta(noEjecutadas, QStringLiteral("no ejecutada"), QStringLiteral("no ejecutadas")));
    texto += u'\n';
    for (const QStringList &f : filas) {
        QStringList celdas;
        for (qsizetype i = 0; i < f.size(); ++i)
            celdas << (i < 2 ? f[i].leftJustified(anchos[i]) : f[i].rightJustified(anchos[i]));
        QString linea = celdas.join(QStringLiteral("  "));
        // Padding can leave blanks at the end of a line, which would only widen it; they are cut.
        while (linea.endsWith(u' '))
            linea.chop(1);
        texto += linea + u'\n';
    }
    texto += QStringLiteral("Omitidas: líneas del archivo no escritas por un error tolerado. Pasadas: sentencias "
                            "pasadas por alto (objeto existente o ausente, orden rechazada).\n");
    // The statements passed over are the migrations' way of finding what is
    // already there: counted above, told in the JSON report, not listed here.
    for (const TareaInforme &t : informe.tareas) {
        qint64 listadas = 0;
        for (const OmisionInforme &o : t.primerasOmisiones) {
            // Statements outside the lines are counted above but not listed here.
            if (o.linea == 0)
                continue;
            ++listadas;
            texto += QStringLiteral("  %1: línea %2 de \"%3\" omitida, error %4: %5\n")
                         .arg(t.clave)
                         .arg(o.linea)
                         .arg(o.archivo)
                         .arg(o.numero)
                         .arg(EnUnaLinea(o.descripcion));
        }
        // Lines omitted beyond those listed: 250 omitted lines with 90 of them among the first
        // entries leave "160 líneas omitidas más".
        if (const qint64 resto = t.lineasOmitidas - listadas; resto > 0)
            texto += QStringLiteral("  %1: %2 líneas omitidas más\n").arg(t.clave).arg(resto);
        if (!t.otrasOmisiones.isEmpty())
            texto += QStringLiteral("  %1: tras las primeras %2 omisiones, por número de error: %3\n")
                         .arg(t.clave)
                         .arg(InformeEjecucion::kPrimeros)
                         .arg(PorNumero(t.otrasOmisiones));
        for (const ErrorInforme &e : t.primerosErrores) {
            if (e.linea == 0)
                texto += QStringLiteral("  %1: error %2: %3\n").arg(t.clave).arg(e.numero).arg(EnUnaLinea(e.descripcion));
            else
                texto += QStringLiteral("  %1: error %2 en la línea %3 de \"%4\": %5\n")
                             .arg(t.clave)
                             .arg(e.numero)
                             .arg(e.linea)
                             .arg(e.archivo, EnUnaLinea(e.descripcion));
        }
        if (!t.otrosErrores.isEmpty())
            texto += QStringLiteral("  %1: %2 errores más, por número de error: %3\n")
                         .arg(t.clave)
                         .arg(t.errores - t.primerosErrores.size())
                         .arg(PorNumero(t.otrosErrores));
        for (const QString &aviso : t.avisos)
            texto += QStringLiteral("  %1: aviso: %2\n").arg(t.clave, EnUnaLinea(aviso));
    }
    return texto;
}

QByteArray JsonDeInforme(const InformeEjecucion &informe)
{
    QJsonArray tareas;
    for (const TareaInforme &t : informe.tareas) {
        QJsonArray omisiones;
        for (const OmisionInforme &o : t.primerasOmisiones)
            omisiones.append(QJsonObject{{u"archivo"_qs, o.archivo}, {u"linea"_qs, o.linea}, {u"numero"_qs, o.numero},
                                         {u"descripcion"_qs, o.descripcion}});
        QJsonArray errores;
        for (const ErrorInforme &e : t.primerosErrores)
            errores.append(QJsonObject{{u"archivo"_qs, e.archivo}, {u"linea"_qs, e.linea}, {u"numero"_qs, e.numero},
                                       {u"descripcion"_qs, e.descripcion}});
        // The keys here are the ones InformeDeJson reads back.
        tareas.append(QJsonObject{{u"clave"_qs, t.clave},
                                  {u"ruta"_qs, t.ruta},
                                  {u"estado"_qs, EstadoDeTarea(t)},
                                  {u"lineasLeidas"_qs, t.lineas},
                                  {u"filasInsertadas"_qs, t.filas.insertadas},
                                  {u"filasActualizadas"_qs, t.filas.actualizadas},
                                  {u"filasBorradas"_qs, t.filas.borradas},
                                  {u"lineasOmitidas"_qs, t.lineasOmitidas},
                                  {u"sentenciasOmitidas"_qs, t.sentenciasOmitidas},
                                  {u"primerasOmisiones"_qs, omisiones},
                                  {u"otrasOmisiones"_qs, JsonPorNumero(t.otrasOmisiones, u"cuantas"_qs)},
                                  {u"erroresInformados"_qs, t.errores},
                                  {u"errores"_qs, errores},
                                  {u"otrosErrores"_qs, JsonPorNumero(t.otrosErrores, u"cuantos"_qs)},
                                  {u"avisos"_qs, QJsonArray::fromStringList(t.avisos)},
                                  {u"segundos"_qs, t.segundos},
                                  {u"segundosEsperandoRespuesta"_qs, t.espera}});
    }
    const QJsonObject raiz{{u"vistaPrevia"_qs, informe.vistaPrevia},
                           {u"inicio"_qs, Momento(informe.inicio)},
                           {u"fin"_qs, Momento(informe.fin)},
                           {u"usuario"_qs, informe.usuario},
                           {u"origenDatos"_qs, informe.origenDatos},
                           {u"motor"_qs, informe.motor},
                           {u"codigoSalida"_qs, informe.codigoSalida},
                           {u"tareas"_qs, tareas}};
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

InformeEjecucion InformeDeJson(const QByteArray &json)
{
    // Text that is not a JSON object gives an empty object, and so a report of defaults without
    // tasks.
    const QJsonObject raiz = QJsonDocument::fromJson(json).object();
    InformeEjecucion informe;
    informe.vistaPrevia = raiz[u"vistaPrevia"].toBool();
    informe.inicio = QDateTime::fromString(raiz[u"inicio"].toString(), Qt::ISODate);
    informe.fin = QDateTime::fromString(raiz[u"fin"].toString(), Qt::ISODate);
    informe.usuario = raiz[u"usuario"].toString();
    informe.origenDatos = raiz[u"origenDatos"].toString();
    informe.motor = raiz[u"motor"].toString();
    informe.codigoSalida = raiz[u"codigoSalida"].toInt();
    for (const QJsonValue &valor : raiz[u"tareas"].toArray()) {
        const QJsonObject o = valor.toObject();
        TareaInforme t;
        t.clave = o[u"clave"].toString();
        t.ruta = o[u"ruta"].toString();
        // Only the state "no ejecutada" marks a task as not run; "bien" and "error" come back from
        // erroresInformados through EstadoDeTarea.
        t.ejecutada = o[u"estado"].toString() != u"no ejecutada";
        t.lineas = o[u"lineasLeidas"].toInteger();
        t.filas.insertadas = o[u"filasInsertadas"].toInteger();
        t.filas.actualizadas = o[u"filasActualizadas"].toInteger();
        t.filas.borradas = o[u"filasBorradas"].toInteger();
        t.lineasOmitidas = o[u"lineasOmitidas"].toInteger();
        t.sentenciasOmitidas = o[u"sentenciasOmitidas"].toInteger();
        t.primerasOmisiones = ProblemasDeJson<OmisionInforme>(o[u"primerasOmisiones"]);
        t.otrasOmisiones = PorNumeroDeJson(o[u"otrasOmisiones"], u"cuantas"_qs);
        t.errores = o[u"erroresInformados"].toInteger();
        t.primerosErrores = ProblemasDeJson<ErrorInforme>(o[u"errores"]);
        t.otrosErrores = PorNumeroDeJson(o[u"otrosErrores"], u"cuantos"_qs);
        for (const QJsonValue &v : o[u"avisos"].toArray())
            t.avisos << v.toString();
        t.segundos = o[u"segundos"].toDouble();
        t.espera = o[u"segundosEsperandoRespuesta"].toDouble();
        informe.tareas << t;
    }
    return informe;
}

namespace {

bool Escribe(const QString &ruta, const QByteArray &contenido, QString &motivo)
{
    ArchivoEntero archivo(ruta, ModoArchivo::Privado);
    // Stops at the first step that fails, and its reason is the one returned.
    if (archivo.abre() && archivo.escribe(contenido) && archivo.confirma())
        return true;
    motivo = archivo.motivo();
    return false;
}

} // namespace

bool EscribeInforme(const InformeEjecucion &informe, const QString &ruta, QString &motivo)
{
    return Escribe(ruta, JsonDeInforme(informe), motivo);
}

bool EscribeCsvDeInforme(const InformeEjecucion &informe, const QString &ruta, QString &motivo)
{
    return Escribe(ruta, CsvDeInforme(informe), motivo);
}

QString RutaInformeDeEscritorio(const QDateTime &fin)
{
    const QString carpeta =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("kelvora/informes"));
    // The folder is created when missing, since EscribeInforme needs it to exist.
    QDir().mkpath(carpeta);
    // The end time goes from year down to milliseconds, so the names sort by time and two runs
    // ending in the same second get different files.
    return QDir(carpeta).filePath(QStringLiteral("informe-%1.json").arg(fin.toString(u"yyyyMMdd-HHmmss-zzz")));
}

} // namespace kelvora
