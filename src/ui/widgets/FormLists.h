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

} // namespace FormLists
