#include <QTextStream>

// The headless front end. Its commands come with the run control.
int main()
{
    QTextStream(stderr) << "uso: kelvora-cli tasks | run [opciones] CLAVE... | demo DIR\n";
    return 64;
}
