#include "comun/BloqueoArchivo.h"
#include "engine/EntornoOdbc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// A demo installation of its own, with a temporary folder of its own.
class Demostracion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Cli({QStringLiteral("demo"), demo()}, QStringLiteral("CLAVE1")).salida, 0);
    }

    QString demo() const { return carpeta_.ruta(QStringLiteral("demo")); }
    QString tmp() const { return tmp_.ruta(); }
    QStringList entorno() const
    {
        return {QStringLiteral("ODBCINI=") + QDir(demo()).filePath(QStringLiteral("odbc.ini")),
                QStringLiteral("TMPDIR=") + tmp()};
    }
    QStringList corrida(const QStringList &opciones) const
    {
        return QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), demo(), QStringLiteral("--app-dir"),
                           demo(), QStringLiteral("--user"), QStringLiteral("demo")}
               + opciones;
    }
    QStringList copias() const
    {
        return QDir(tmp()).entryList({QStringLiteral("kelvora-vista-previa-*")}, QDir::Dirs);
    }

private:
    CarpetaTemporal carpeta_;
    CarpetaTemporal tmp_;
};

// A preview killed half-way leaves its copy in a folder named after its
// process; the next run removes it and says so, and leaves alone the folder
// of a preview that still lives.
TEST_F(Demostracion, LaCopiaDeUnaVistaPreviaMuertaSeBorraEnLaSiguienteEjecucion)
{
    QProcess previa;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("KELVORA_PASSWORD"), QStringLiteral("CLAVE1"));
    for (const QString &variable : entorno())
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    previa.setProcessEnvironment(variables);
    previa.start(QStringLiteral(KELVORA_CLI), corrida({QStringLiteral("--preview"), QStringLiteral("--all")}));
    ASSERT_TRUE(previa.waitForStarted());
    const QString prefijo = QStringLiteral("kelvora-vista-previa-%1-").arg(previa.processId());
    QElapsedTimer reloj;
    reloj.start();
    while (!(copias().size() == 1 && copias()[0].startsWith(prefijo)
             && QFileInfo::exists(QDir(tmp()).filePath(copias()[0] + QStringLiteral("/vista-previa.db"))))
           && previa.state() == QProcess::Running && reloj.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_EQ(previa.state(), QProcess::Running) << "la vista previa terminó antes de verse su copia";
    ::kill(pid_t(previa.processId()), SIGKILL);
    previa.waitForFinished();
    ASSERT_EQ(copias().size(), 1);
    const QString muerta = QDir(tmp()).filePath(copias()[0]);

    // The folder of a live preview: its lock is held.
    QDir(tmp()).mkdir(QStringLiteral("kelvora-vista-previa-1-viva"));
    const QString viva = QDir(tmp()).filePath(QStringLiteral("kelvora-vista-previa-1-viva"));
    BloqueoArchivo enUso(QDir(viva).filePath(QStringLiteral("en-uso.lock")));
    ASSERT_EQ(enUso.toma(QStringLiteral("vista previa en curso")), BloqueoArchivo::Resultado::Tomado);

    const Ejecucion siguiente = Cli(corrida({QStringLiteral("CupsSeccion")}), QStringLiteral("CLAVE1"), entorno());
    EXPECT_EQ(siguiente.salida, 0) << siguiente.errores.toStdString();
    EXPECT_TRUE(siguiente.errores.contains(
        QStringLiteral("Se borró la copia que dejó una vista previa cuyo proceso ya no existe: ") + muerta))
        << siguiente.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(muerta));
    EXPECT_TRUE(QFileInfo::exists(viva));
}

// A lock file beside the database that cannot be made is a fault of the
// installation (exit 3), not another run holding the database (exit 4).
TEST_F(Demostracion, UnArchivoDeBloqueoQueNoSePuedeCrearEsDeConfiguracion)
{
    const QString bloqueo = QDir(demo()).filePath(QStringLiteral("tervion.db.kelvora-lock"));
    ASSERT_TRUE(QDir().mkpath(bloqueo + QStringLiteral("/ocupada")));
    const Ejecucion corrida_ = Cli(corrida({QStringLiteral("CupsSeccion")}), QStringLiteral("CLAVE1"), entorno());
    EXPECT_EQ(corrida_.salida, 3) << corrida_.errores.toStdString();
    EXPECT_TRUE(corrida_.errores.contains(QStringLiteral("No se puede usar el archivo de bloqueo ") + bloqueo))
        << corrida_.errores.toStdString();
}

} // namespace
