/*
 * Sorts font family names into three groups, those that write Simplified Chinese, the rest, and
 * the "@" vertical fonts, dropping repeated names. The result holds the groups twice: once in the
 * order given and once sorted within each group.
 */
#include "ui/widgets/FontLists.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>

namespace {

QString plainName(const QString& family)
{
    // Strips a trailing " [foundry]": "C059 [UKWN]" gives "C059"; bracket > 0 keeps a name that
    // begins with " [".
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

bool caseInsensitiveLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

FontLists arrangeFontLists(const QStringList& families, const std::function<bool(const QString&)>& writesChinese)
{
    // All families are counted first, so the loop below already knows which plain names are
    // shared.
    QHash<QString, int> plainCount;
    for (const QString& family : families)
        ++plainCount[plainName(family)];

    QStringList groups[3]; // Chinese, others, vertical
    for (const QString& family : families) {
        if (family.isEmpty())
            continue;
        const QString plain = plainName(family);
        // "Sans [A]" and "Sans [B]" keep their brackets, while a lone "C059 [UKWN]" shows as
        // "C059".
        const QString shown = plainCount.value(plain) > 1 ? family : plain;
        // The "@" test looks at the shown name, and the Chinese test gets the full family name.
        const int group = shown.startsWith(QLatin1Char('@')) ? 2 : writesChinese(family) ? 0 : 1;
        if (!groups[group].contains(shown))
            groups[group].append(shown);
    }

    FontLists lists;
    for (QStringList& group : groups) {
        lists.ordered += group;
        // The group is copied into ordered before it is sorted, so ordered keeps the input order;
        // names that differ only in case keep their input order.
        std::stable_sort(group.begin(), group.end(), caseInsensitiveLess);
        lists.sorted += group;
    }
    return lists;
}

FontLists installedFontLists()
{
    return arrangeFontLists(QFontDatabase::families(), [](const QString& family) {
        return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
    });
}
