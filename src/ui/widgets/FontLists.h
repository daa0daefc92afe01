#pragma once

#include <QStringList>

// The installed font families as the three font lists show them.
struct FontLists
{
    QStringList ordered; // the static text list: the passes' order
    QStringList sorted;  // the short message and send panel lists, kept sorted
};

// Names that begin with a non-ASCII character (Chinese names) first, then the others, and the
// vertical-writing "@" fonts last; every name once.
FontLists installedFontLists();
