#include "records/RecordFile.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"

QString ReadTextMemo(const ProgramDirs& dirs, const QString& name)
{
    const auto lines = TextFile::readLines(dirs.saveFile(name + QStringLiteral(".TXT")));
    return lines ? lines->join(QStringLiteral("\r\n")) : QString();
}
