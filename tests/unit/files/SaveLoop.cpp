// Saves one memo over and over, alternating two contents, until it is killed. Prints the number of
// each finished save, so a test can kill it at varying points of a save.
#include "common/ProgramDirs.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: files_save_loop HOME\n");
        return 2;
    }
    const ProgramDirs dirs(QString::fromLocal8Bit(argv[1]));
    // Large enough that a kill often lands in the middle of writing it.
    const QString contents[] = {QString(512 * 1024, QLatin1Char('A')), QString(256 * 1024, QLatin1Char('B'))};
    for (long n = 1;; ++n) {
        if (!dirs.saveText(QStringLiteral("Fszk_Gdd.TXT"), contents[n % 2]))
            return 1;
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
