// Turns a help text kept as UTF-8 in the repository into the file the program reads: code page 936
// with CR LF line ends, written by the program's own file writer.
//   help-encode IN OUT
#include "common/TextFile.h"

#include <QFile>
#include <QStringEncoder>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: help-encode IN OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "help-encode: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    // A character the code page lacks would reach the operator as "?": refuse it here instead.
    QStringEncoder probe("GBK");
    (void)QByteArray(probe.encode(text));
    if (!probe.isValid() || probe.hasError()) {
        std::fprintf(stderr, "help-encode: %s holds characters code page 936 cannot store\n", argv[1]);
        return 1;
    }
    QString error;
    if (!TextFile::write(QString::fromLocal8Bit(argv[2]), text, &error)) {
        std::fprintf(stderr, "help-encode: cannot write %s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return 0;
}
