// The window's parts are placed at one scale: at any screen density every control lands where its
// twips say. Run at 96, 120 and 144 dots per inch: the registration gives the offscreen screen its
// density and names it in EXPECTED_DPI.
#include "ui/widgets/Twips.h"

#include "WindowFixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class Scale : public WindowTest
{
};

TEST_F(Scale, EveryPartLandsAtTheScreensScale)
{
    start(WindowLayout::Full);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    const QByteArray wanted = qgetenv("EXPECTED_DPI");
    if (!wanted.isEmpty()) {
        ASSERT_EQ(dpi, wanted.toDouble());
    }
    const auto px = [dpi](int twips) { return int(std::lround(twips * dpi / 1440.0)); };

    EXPECT_EQ(form->width(), px(9600));
    EXPECT_EQ(form->height(), px(6560));
    const struct
    {
        const char* name;
        int left, top, width;
    } parts[] = {
        {"Frame12", 120, 1710, 9255}, // placed by the panel button at start-up
        {"Command26", 120 + 2 * (1308 + 45), 840, 1813}, // six in the row, each as wide as its caption
        {"Frame2", 120, 1320, 6000},
        {"StatusLine", 120, 5740, 9255},
        {"Command10", 2700, 160, 1080},
        {"Command4", 8640, 160, 800},
        {"Frame9", 100, 20, 2500},
        {"RichTextBox4", 120, 300, 5000},
    };
    for (const auto& p : parts) {
        const QWidget* w = find<QWidget>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->x(), px(p.left)) << p.name;
        EXPECT_EQ(w->y(), px(p.top)) << p.name;
        EXPECT_EQ(w->width(), px(p.width)) << p.name;
    }
}

} // namespace
