#pragma once

#include <QStringList>

// The fixed entries of the window's pick lists, each written once.
namespace FormLists {

QStringList sendModes();          // Combo8
QStringList ports();              // Combo1: "关闭", "COM1".."COM12"
QStringList baudRates();          // Combo2: 1200..115200, "退出"
QStringList displayItems();       // Combo20
QStringList backgrounds();        // Combo21, Combo13: the background effects 0..16
QStringList captionBrightness();  // Combo26
QStringList pictureBrightness();  // Combo27
QStringList numbers(int from, int to);
QStringList shifts(const QString& before, const QString& after); // 20 down to 1, "原形", 1 up to 20
QStringList heightIncrease();    // "原形", "+1".."+20"
QStringList characterSizes();    // "大号", "小号"
QStringList savePositions();     // Combo14
QStringList scrollCounts();      // Combo7(0): "1次".."20次", "30次", "40次", "50次", "100次", "不停滚动"
QStringList scrollBrightness();  // Combo7(1): the caption brightness and "黄色字符"
QStringList scrollSpeeds();      // Combo7(5): "最快", "1".."7", "8(默认)", "9".."14", "最慢"
QStringList videoInputs();       // Combo7(7)

} // namespace FormLists
