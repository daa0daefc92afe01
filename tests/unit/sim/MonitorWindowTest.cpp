// The monitor window redraws only while something moves, and the snapshot writer writes one file
// per change of the picture.
#include "sim/MonitorWindow.h"
#include "sim/SimLine.h"
#include "sim/SnapshotWriter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int kFast = 115200;

// fromHex skips characters that are not hex digits, so frames can be written with spaces between
// their fields.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A 16 x 3 static picture at 100, 200 with its top-left dot lit, no background.
sim::DeviceState staticPicture()
{
    // A throwaway line builds the state, and only the state is returned. The parameter frame's
    // acknowledge is taken off the line before the data block arrives 5 ms later.
    sim::SimLine line;
    line.receive(hex("5A5BFF88 02 0003 0064 00C8 10 02 00 00 BF"), kFast, 0);
    line.takeTransmissions();
    // The last byte is the XOR of the dot bytes before it: 0x80 with five zero bytes gives 0x80,
    // so the data is accepted.
    line.receive(hex("800000000000 80"), kFast, 5);
    return line.device(0);
}

sim::DeviceState scrolling()
{
    sim::SimLine line;
    line.receive(hex("5A5BFF220000 00 0004 C4E3BAC3"), kFast, 0);
    return line.device(0);
}

// The window's two callbacks read this struct by reference, so the test changes what the window
// sees by assigning state and nowMs between calls.
struct FakeDevice
{
    std::optional<sim::DeviceState> state;
    qint64 nowMs = 0;
};

TEST(MonitorWindow, IdlesUnlessTheCaptionMoves)
{
    FakeDevice device{staticPicture(), 100};
    sim::MonitorWindow window([&] { return device.state; }, [&] { return device.nowMs; });
    window.show();
    EXPECT_EQ(window.framesDrawn(), 1);
    EXPECT_FALSE(window.nextRedrawMs().has_value());
    EXPECT_EQ(window.lastFrame().pixel(100, 200), qRgb(240, 240, 240));

    device.state = scrolling();
    device.nowMs = 1000;
    // Two notices before the event loop runs still give one redraw: framesDrawn goes from 1 to 2,
    // not 3.
    window.notifyChanged();
    window.notifyChanged(); // a burst of frames makes one redraw
    QCoreApplication::processEvents();
    EXPECT_EQ(window.framesDrawn(), 2);
    // While the caption moves, a redraw stays pending (40 here). With the static picture alone, or
    // once hidden, none is pending.
    EXPECT_EQ(window.nextRedrawMs(), std::optional<int>(40));

    window.hide();
    EXPECT_FALSE(window.nextRedrawMs().has_value());
}

TEST(SnapshotWriter, WritesOneFilePerChangeAndAFinalFrame)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shots"));
    sim::SnapshotWriter writer(folder);
    ASSERT_TRUE(writer.start());
    const sim::DeviceState picture = staticPicture();
    // An empty state shows no change from the writer's start, so no file is written. The identical
    // second post of picture writes none either.
    writer.post(sim::DeviceState{}, 0); // nothing keyed on: no change, no file
    writer.post(picture, 10);
    writer.post(picture, 20); // the same picture again
    sim::DeviceState off = picture;
    off.displayItems = 0;
    writer.post(off, 30);
    // finish writes monitor-final.png even though the picture was already saved once, which makes
    // three files: two numbered ones and the final one.
    writer.finish(picture, 40);
    EXPECT_EQ(writer.written(), 3);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("monitor-0001.png"), QStringLiteral("monitor-0002.png"),
                           QStringLiteral("monitor-final.png")}));
    const QImage first(QDir(folder).filePath(QStringLiteral("monitor-0001.png")));
    ASSERT_EQ(first.size(), QSize(864, 625));
    EXPECT_EQ(first.pixel(100, 200), qRgb(240, 240, 240));
    const QImage second(QDir(folder).filePath(QStringLiteral("monitor-0002.png")));
    // With displayItems 0 the picture is gone and the pixel shows the empty monitor's own colour
    // at that point.
    EXPECT_EQ(second.pixel(100, 200), qRgb(191, 191, 0));
}

} // namespace
