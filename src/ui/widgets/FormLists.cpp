/*
 * Returns the fixed entries of the window's drop-down lists. Each call builds a fresh list, some
 * written out in full and others generated from number ranges, so an entry's position in a list
 * follows from how the list is built.
 */
#include "ui/widgets/FormLists.h"

#include "link/PortMap.h"
#include "link/BackgroundCode.h"

namespace FormLists {

QStringList sendModes()
{
    return {QStringLiteral("滚动—内置大号字库"), QStringLiteral("滚动—内置小号字库"),
            QStringLiteral("滚动—大号图文短信"), QStringLiteral("滚动—小号图文短信"),
            QStringLiteral("滚动—组合快捷信息"), QStringLiteral("静止—调用预存图片"),
            QStringLiteral("静止—自定义字体"),   QStringLiteral("静止—临时图片"),
            QStringLiteral("静止—内置大号字库"), QStringLiteral("静止—内置小号字库")};
}

QStringList ports()
{
    // The closing entry comes first, so COMn sits at index n, and the list has kPortCount + 1
    // entries.
    QStringList entries{QStringLiteral("关闭")};
    for (int i = 1; i <= PortMap::kPortCount; ++i)
        entries.append(QStringLiteral("COM%1").arg(i));
    return entries;
}

QStringList baudRates()
{
    // Eight rates run from 1200 at index 0 to 115200 at index 7, followed by an exit entry at
    // index 8.
    return {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
            QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
            QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("退出")};
}

QStringList displayItems()
{
    // The exit entry is padded with 21 leading blanks. The list has 18 entries in two halves of
    // nine, and each half ends with that entry.
    const QString exit = QString(21, QLatin1Char(' ')) + QStringLiteral("取消退出");
    return {QStringLiteral("全部关闭（保存）"),
            QStringLiteral("仅开滚动显示（保存）"),
            QStringLiteral("仅开静止图文（保存）"),
            QStringLiteral("关闭台标其他全开（保存）"),
            QStringLiteral("仅开台标（保存）"),
            QStringLiteral("关静止图文其他全开（保存）"),
            QStringLiteral("关滚动其他全开（保存）"),
            QStringLiteral("全部打开（保存）"),
            exit,
            QStringLiteral("全部关闭（不保存）"),
            QStringLiteral("仅开滚动显示（不保存）"),
            QStringLiteral("仅开静止图文（不保存）"),
            QStringLiteral("关闭台标其他全开（不保存）"),
            QStringLiteral("仅开台标（不保存）"),
            QStringLiteral("关静止图文其他全开（不保存）"),
            QStringLiteral("关滚动其他全开（不保存）"),
            QStringLiteral("全部打开（保存）"),
            exit};
}

QStringList backgrounds()
{
    QStringList entries;
    // One entry for each kBackgroundNames record, in table order, built from its UTF-16 listText.
    for (const BackgroundName& name : kBackgroundNames)
        entries.append(QString::fromUtf16(name.listText));
    return entries;
}

QStringList captionBrightness()
{
    return {QStringLiteral("字符最亮"), QStringLiteral("字符较亮"), QStringLiteral("字符较暗"),
            QStringLiteral("字符最暗")};
}

QStringList pictureBrightness()
{
    return {QStringLiteral("最亮不描边"), QStringLiteral("最亮并描边"), QStringLiteral("较亮不描边"),
            QStringLiteral("较亮并描边"), QStringLiteral("黑色图文")};
}

QStringList numbers(int from, int to)
{
    QStringList entries;
    // Both ends are included, so numbers(1, 3) gives "1", "2", "3"; from greater than to gives an
    // empty list.
    for (int i = from; i <= to; ++i)
        entries.append(QString::number(i));
    return entries;
}

QStringList shifts(const QString& before, const QString& after)
{
    QStringList entries;
    // 41 entries: before followed by 20 down to 1 at indexes 0–19, the unshifted 原形 at 20, then
    // after followed by 1 to 20 at 21–40.
    for (int i = 20; i >= 1; --i)
        entries.append(before + QString::number(i));
    entries.append(QStringLiteral("原形"));
    for (int i = 1; i <= 20; ++i)
        entries.append(after + QString::number(i));
    return entries;
}

QStringList heightIncrease()
{
    // 21 entries: 原形 at index 0, then "+1" to "+20", so index n means +n.
    QStringList entries{QStringLiteral("原形")};
    for (int i = 1; i <= 20; ++i)
        entries.append(QStringLiteral("+") + QString::number(i));
    return entries;
}

QStringList characterSizes()
{
    return {QStringLiteral("大号"), QStringLiteral("小号")};
}

QStringList savePositions()
{
    return {QStringLiteral("台标/角标")};
}

QStringList scrollCounts()
{
    // 25 entries: 1 to 20 times at indexes 0–19, then 30, 40, 50 and 100 at 20–23, and non-stop
    // scrolling at 24.
    QStringList entries;
    for (int i = 1; i <= 20; ++i)
        entries.append(QStringLiteral("%1次").arg(i));
    for (int i : {30, 40, 50, 100})
        entries.append(QStringLiteral("%1次").arg(i));
    entries.append(QStringLiteral("不停滚动"));
    return entries;
}

QStringList scrollBrightness()
{
    // Five entries: the four caption levels, plus a yellow entry at index 4.
    return captionBrightness() << QStringLiteral("黄色字符");
}

QStringList scrollSpeeds()
{
    // 16 entries: fastest at index 0, speeds 1 to 14 at indexes 1–14 with 8 marked as the default,
    // and slowest at 15.
    QStringList entries{QStringLiteral("最快")};
    for (int i = 1; i <= 14; ++i)
        entries.append(i == 8 ? QStringLiteral("8(默认)") : QString::number(i));
    entries.append(QStringLiteral("最慢"));
    return entries;
}

QStringList videoInputs()
{
    return {QStringLiteral("外部视频输入")};
}

} // namespace FormLists
