/*
 * Turns values into CSV text: csvCell guards and quotes one value, and csvLine runs each cell
 * through it, joins them with commas and ends the line with CR LF.
 */
#include "store/CsvText.h"

QString csvCell(const QString& text)
{
    QString cell = text;
    // The apostrophe goes in before the quoting check, so it ends up inside the quotes: "=a,b"
    // becomes "'=a,b" in double quotes.
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    const bool quoted = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                        cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!quoted)
        return cell;
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString csvLine(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& cell : cells)
        out.append(csvCell(cell));
    return out.join(QLatin1Char(',')) + QLatin1String("\r\n");
}
