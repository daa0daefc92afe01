// The program with its in-process simulated device writes what that device puts on the video.
#include "ScriptHarness.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QRect boxOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MonitorScript, StaticTextSentToTheSimulatedDeviceShowsInItsSnapshots)
{
    ScriptHome home;
    QTemporaryDir shots;
    // Large built-in font, blue covering background, brightest, line 200 (offset list at 3).
    const ScriptRun r =
        home.run(QStringLiteral("choose Combo1 1\nchoose Combo8 8\nchoose Combo21 12\nchoose Combo26 0\n"
                                "set Text21 200\nset RichTextBox1(0) 字\nclick Command25(0)\n"),
                 {QStringLiteral("--simulate"), QStringLiteral("--snapshot-dir"), shots.path()});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList files =
        QDir(shots.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(files, (QStringList{QStringLiteral("monitor-0001.png"), QStringLiteral("monitor-final.png")}));
    for (const QString& name : files) {
        const QImage frame(QDir(shots.path()).filePath(name));
        ASSERT_EQ(frame.size(), QSize(864, 625)) << name.toStdString();
        // One 48 x 48 cell of blue covering at offset 3, line 200, with the character's dots in it.
        EXPECT_EQ(boxOf(frame, qRgb(0, 0, 160)), QRect(3, 200, 48, 48)) << name.toStdString();
        EXPECT_EQ(boxOf(frame, qRgb(240, 240, 240)).intersected(QRect(3, 200, 48, 48)),
                  boxOf(frame, qRgb(240, 240, 240)))
            << name.toStdString();
        EXPECT_FALSE(boxOf(frame, qRgb(240, 240, 240)).isEmpty()) << name.toStdString();
    }
}

TEST(MonitorScript, MonitorOptionsNeedTheSimulatedDevice)
{
    ScriptHome home;
    const ScriptRun r = home.run(QStringLiteral("close\n"), {QStringLiteral("--snapshot-dir"), home.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("--simulate"))) << r.errors.toStdString();
}

} // namespace
