#pragma once

#include <QString>
#include <QStringList>

// One CSV cell: quoted when it holds a comma, a double quote or a line break (quotes doubled),
// and led by ' when it starts with = + - or @, so a spreadsheet shows it instead of running it.
QString csvCell(const QString& text);
// The cells of one line, ending in CR LF.
QString csvLine(const QStringList& cells);
