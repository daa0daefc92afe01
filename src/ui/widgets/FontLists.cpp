#include "ui/widgets/FontLists.h"

#include <QFontDatabase>

#include <algorithm>

FontLists installedFontLists()
{
    const QStringList families = QFontDatabase::families();
    FontLists lists;
    const auto pass = [&](auto matches) {
        for (const QString& name : families)
            if (!name.isEmpty() && matches(name) && !lists.ordered.contains(name))
                lists.ordered.append(name);
    };
    pass([](const QString& n) { return n.at(0).unicode() > u'~'; });
    pass([](const QString& n) { return n.at(0).unicode() <= u'~' && n.at(0) != u'@'; });
    pass([](const QString& n) { return n.at(0) == u'@'; });

    lists.sorted = lists.ordered;
    std::stable_sort(lists.sorted.begin(), lists.sorted.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return lists;
}
