/*
 * Checks that ScriptPrompter answers each save request with the next queued file, returns an empty
 * string once the queue is empty, and writes one quoted line per request to its stream.
 */
#include "ui/script/ScriptPrompter.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptPrompterSave, AnsweredByPickAndPrinted)
{
    QString transcript;
    QTextStream out(&transcript);
    ScriptPrompter prompter(out);
    // Only the first saveFile call consumes this pick.
    prompter.queueFile(QStringLiteral("/tmp/发送记录.csv"));
    const SaveRequest request{QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("/home/op"),
                              QStringLiteral("发送记录-2026-12-15.csv")};
    EXPECT_EQ(prompter.saveFile(request), QStringLiteral("/tmp/发送记录.csv"));
    // Nothing queued: the operator cancels.
    EXPECT_EQ(prompter.saveFile(request), QString());
    // The cancelled request still gets its own line, with an empty answer.
    EXPECT_EQ(transcript,
              QStringLiteral("savedialog filter=\"CSV 文件 (*.csv)\" dir=\"/home/op\" name=\"发送记录-2026-12-15.csv\" "
                             "answer=\"/tmp/发送记录.csv\"\n"
                             "savedialog filter=\"CSV 文件 (*.csv)\" dir=\"/home/op\" name=\"发送记录-2026-12-15.csv\" "
                             "answer=\"\"\n"));
}

} // namespace
