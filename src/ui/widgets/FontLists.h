#pragma once

#include <QStringList>

#include <functional>

// The installed font families as the three font lists show them: fonts that can write Simplified
// Chinese first (the operators' captions are Chinese), then the others, and the vertical-writing
// "@" fonts last. Names are the plain family names; a foundry stays in brackets only where two
// foundries offer a family of the same name.
struct FontLists
{
    QStringList ordered; // the static text list: the groups, each in the system's order
    QStringList sorted;  // the short message and send panel lists: the groups, each sorted
};

FontLists installedFontLists();
// The same from a list of family names as the font database gives them ("C059 [UKWN]") and a test
// of whether a family writes Simplified Chinese.
FontLists arrangeFontLists(const QStringList& families, const std::function<bool(const QString&)>& writesChinese);
