// The other-functions menu on the real window: its items and groups, the fold-out toggle, the
// hover highlight and the lists it pops up beside its items.
#include "WindowFixture.h"

#include "ui/widgets/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Each test gets the window from start() with no arguments, run in SetUp; the helpers hand
// synthetic enter, move and click events straight to a widget through QApplication::sendEvent, so
// no real pointer is needed.
class Menu : public WindowTest
{
protected:
    void SetUp() override { start(); }
    // Index 3 gives the name "Label2(3)"; the temporary Latin-1 bytes live until the end of the
    // full expression, which covers the find call.
    QLabel* item(int index) const { return find<QLabel>(QString("Label2(%1)").arg(index).toLatin1().constData()); }
    QColor textColour(int index) const { return item(index)->palette().color(QPalette::WindowText); }
    void enter(QWidget* w)
    {
        // Local, window and mapped global positions all land 2 pixels inside the widget's corner,
        // so the widget takes it as the pointer entering it.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &event);
    }
    void move(QWidget* w)
    {
        // A move with no button held, 1 pixel inside the widget; the tests send it to a background
        // to take the highlight off.
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    void click(QWidget* w)
    {
        // Press, then release, at the centre, so a handler that acts on either one sees a whole
        // left click; a 100 by 20 label is clicked at (50, 10).
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(Menu, TwentyItemsInFourGroups)
{
    // Each row gives the item's index, the group box Frame3(group) holding it, its top in twips
    // within that box, and its caption; indices are not in the order shown, so the first item is
    // index 10.
    const struct
    {
        int index;
        int group;
        int top;
        const char* caption;
    } items[] = {
        {10, 0, 360, "⒈ 修改设备地址"},    {5, 0, 720, "⒉ 修改波特率"},          {6, 0, 1080, "⒊ 串口选择"},
        {7, 0, 1440, "⒋ 读出设备参数"},    {9, 0, 1800, "⒌ 删除开机显示"},      {11, 1, 360, "⒍ 设置字幕显示项目"},
        {8, 1, 720, "⒎ 指定设备当前字幕信息"}, {2, 1, 1080, "⒏ 关闭字幕"},      {3, 1, 1440, "⒐ 恢复字幕"},
        {4, 1, 1800, "⒑ 设备重启"},        {0, 2, 360, "⒒ 取消间歇滚动"},       {1, 2, 720, "⒓ 恢复间歇滚动"},
        {12, 2, 1080, "⒔ 关闭静止图文"},   {13, 2, 1440, "⒕ 打开静止图文"},     {14, 2, 1800, "⒖ 打开滚动"},
        {15, 3, 360, "⒗ 关闭台标/角标"},   {16, 3, 720, "⒘ 打开台标/角标"},     {17, 3, 1080, "⒙ 关滚动及其间歇功能"},
        {18, 3, 1440, "⒚ 开滚动及其间歇功能"}, {19, 3, 1800, "⒛ 不停滚动"},
    };
    // The table puts five items in each group, 360 twips apart, from 360 down to 1800.
    for (const auto& i : items) {
        QLabel* label = item(i.index);
        ASSERT_NE(label, nullptr) << i.index;
        EXPECT_EQ(label->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(label->parentWidget()->objectName(), QString("Frame3(%1)").arg(i.group)) << i.index;
        EXPECT_EQ(Controls::top(label), i.top) << i.index;
    }
    for (int g = 0; g < 4; ++g) {
        auto* group = find<QGroupBox>(QString("Frame3(%1)").arg(g).toLatin1().constData());
        // Every group box sits 10 twips down in Frame1 with the same width of 2385 twips.
        EXPECT_EQ(group->y(), Twips::toPx(10));
        EXPECT_EQ(group->width(), Twips::toPx(2385));
        EXPECT_EQ(group->parentWidget()->objectName(), "Frame1");
    }
    // Index 20, the help item, is not one of the twenty rows above.
    EXPECT_EQ(item(20)->text(), QString::fromUtf8("使用帮助"));
}

TEST_F(Menu, ToggleFoldsTheMenuOutAndAway)
{
    auto* toggle = find<QLabel>("Label8");
    EXPECT_EQ(toggle->text(), QString::fromUtf8("其它功能"));
    EXPECT_TRUE(toggle->font().bold());
    // These widgets appear and vanish with the menu; all are hidden before the first click.
    const char* const together[] = {"Frame1", "Label19", "Label2(20)", "Shape3", "Shape4", "Line5", "Line6"};
    for (const char* name : together)
        EXPECT_TRUE(find<QWidget>(name)->isHidden()) << name;
    EXPECT_EQ(find<QLabel>("Label19")->text(), QString::fromUtf8("下面最后一次操作"));

    click(toggle);
    EXPECT_EQ(toggle->text(), QString::fromUtf8("隐藏其他功能"));
    EXPECT_EQ(form->height(), Twips::toPx(10000));
    for (const char* name : together)
        EXPECT_FALSE(find<QWidget>(name)->isHidden()) << name;
    // Line5 runs from the last-operation backdrop to the help backdrop.
    auto* line = find<QWidget>("Line5");
    EXPECT_EQ(line->x(), find<QWidget>("Shape4")->geometry().right() + 1);
    // Line5's geometry starts at the first pixel after Shape4's right edge and ends on the pixel
    // before Shape3 begins.
    EXPECT_EQ(line->geometry().right() + 1, find<QWidget>("Shape3")->x());

    click(toggle);
    EXPECT_EQ(toggle->text(), QString::fromUtf8("其他功能"));
    // Closing sets a window height of 7700 twips.
    EXPECT_EQ(form->height(), Twips::toPx(7700));
    for (const char* name : together)
        EXPECT_TRUE(find<QWidget>(name)->isHidden()) << name;
}

TEST_F(Menu, OneItemHighlightedAtATime)
{
    // The unhighlighted colour expected is the application palette's ButtonText, while the
    // highlight is read from each label's WindowText.
    const QColor normal = QApplication::palette().color(QPalette::ButtonText);
    const QColor red(255, 0, 0);
    enter(item(3));
    EXPECT_EQ(textColour(3), red);
    enter(item(5));
    EXPECT_EQ(textColour(5), red);
    EXPECT_EQ(textColour(3), normal);
    // The window's background takes the highlight off.
    move(form.get());
    EXPECT_EQ(textColour(5), normal);

    // The menu's background does too, and the port and baud lists give way.
    enter(item(20));
    EXPECT_EQ(textColour(20), red);
    find<QComboBox>("Combo1")->show();
    move(find<QWidget>("Frame1"));
    EXPECT_EQ(textColour(20), normal);
    EXPECT_TRUE(find<QComboBox>("Combo1")->isHidden());
}

TEST_F(Menu, ListsPopUpBesideTheirItems)
{
    // The menu is folded out first so its items are shown.
    click(find<QLabel>("Label8"));
    auto* baud = find<QComboBox>("Combo2");
    auto* port = find<QComboBox>("Combo1");
    port->show();
    click(item(5)); // ⒉ 修改波特率
    EXPECT_EQ(find<QLabel>("Label19")->text(), QString::fromUtf8(" 修改波特率"));
    EXPECT_FALSE(baud->isHidden());
    EXPECT_TRUE(port->isHidden());
    // The item's corner in window pixels; the list is expected 150 twips right and 70 twips up
    // from it, computed through twips so the rounding matches the window's own.
    const QPoint at = item(5)->mapTo(form.get(), QPoint(0, 0));
    EXPECT_EQ(baud->x(), Twips::toPx(Twips::fromPx(at.x()) + 150));
    EXPECT_EQ(baud->y(), Twips::toPx(Twips::fromPx(at.y()) - 70));
    baud->hidePopup();

    auto* items = find<QComboBox>("Combo20");
    EXPECT_FALSE(items->isEnabled());
    click(item(11)); // ⒍ 设置字幕显示项目
    EXPECT_TRUE(items->isEnabled());
    EXPECT_FALSE(items->isHidden());
    auto* group = find<QWidget>("Frame3(1)");
    EXPECT_EQ(items->x(), Twips::toPx(Controls::left(group) + 150));
    // The list lines up 150 twips right of the group's left edge and 50 twips above the item's
    // top, the item's top being added to the group's since it is measured within the group.
    EXPECT_EQ(items->y(), Twips::toPx(Controls::top(group) + Controls::top(item(11)) - 50));
    items->hidePopup();
}

} // namespace
