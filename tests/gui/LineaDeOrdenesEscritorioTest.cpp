/*
 * Runs the built desktop program as a child process under a chosen environment and checks its exit
 * code and its error output. `Escritorio` starts the executable whose path the build supplies as
 * KELVORA_ESCRITORIO, waits up to 30 seconds, and returns the exit code with standard error
 * decoded as UTF-8.
 */
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Exit code and standard error of one run of the program.
struct Corrida {
    int salida;
    QString errores;
};

Corrida Escritorio(const QStringList &argumentos, const QProcessEnvironment &entorno)
{
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.start(QStringLiteral(KELVORA_ESCRITORIO), argumentos);
    proceso.waitForFinished(30000);
    return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardError())};
}

// Without a window system the desktop program says what to use instead,
// not Qt's advice to reinstall it.
TEST(LineaDeOrdenesEscritorio, SinPantallaRemiteAKelvoraCli)
{
    // With the platform variable and both display variables removed, Qt has no window system to
    // open, and the program must exit with code 3 and point to kelvora-cli.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        entorno.remove(QString::fromLatin1(variable));
    const Corrida corrida = Escritorio({}, entorno);
    EXPECT_EQ(corrida.salida, 3) << corrida.errores.toStdString();
    EXPECT_TRUE(corrida.errores.contains(u"kelvora: no se puede abrir la pantalla gráfica")) << corrida.errores.toStdString();
    EXPECT_TRUE(corrida.errores.contains(u"use kelvora-cli")) << corrida.errores.toStdString();
    EXPECT_FALSE(corrida.errores.contains(u"Reinstalling")) << corrida.errores.toStdString();
}

TEST(LineaDeOrdenesEscritorio, UnaOpcionDesconocidaSeRechaza)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // offscreen lets the program start without a display, so the exit code of 64 comes from option
    // parsing, not from the screen.
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Corrida corrida = Escritorio({QStringLiteral("--rapido")}, entorno);
    EXPECT_EQ(corrida.salida, 64);
    // Qt may say its own warnings first.
    EXPECT_TRUE(corrida.errores.endsWith(u"kelvora: opción desconocida: --rapido\nVea las opciones con: kelvora --help\n"))
        << corrida.errores.toStdString();
}

} // namespace
