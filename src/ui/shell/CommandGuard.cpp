#include "ui/shell/CommandGuard.h"

#include "link/SerialLink.h"
#include "ui/shell/AddressSource.h"

void CommandGuard::Scope::setTarget(const AddressTarget& target)
{
    m_report.target = CommandGuard::describe(target);
}

std::optional<AddressTarget> CommandGuard::Scope::resolve(AddressSource& addresses)
{
    std::optional<AddressTarget> to = addresses.resolve();
    if (to)
        setTarget(*to);
    return to;
}

CommandGuard::CommandGuard(SerialLink& link, QObject* parent) : QObject(parent), m_link(link) {}

QString CommandGuard::describe(const AddressTarget& target)
{
    if (target.queueCount > 0) {
        QStringList addresses;
        for (char a : target.queue)
            addresses.append(QString::number(quint8(a)));
        return QStringLiteral("地址队列：") + addresses.join(QLatin1Char(' '));
    }
    if (target.target == 0xFF)
        return QStringLiteral("广播");
    return QStringLiteral("地址 %1").arg(target.target);
}

bool CommandGuard::run(const QString& what, const std::function<void(Scope&)>& command)
{
    if (m_busy)
        return false;
    m_busy = true;
    Scope scope;
    scope.m_report.what = what;
    const qint64 before = m_link.bytesWritten();
    command(scope);
    m_busy = false;

    CommandReport report = scope.m_report;
    report.port = QStringLiteral("COM%1 (%2)").arg(m_link.portNumber()).arg(m_link.devicePath());
    report.baud = m_link.baud();
    report.bytesWritten = m_link.bytesWritten() - before;
    report.failed = m_link.failed();
    emit finished(report);
    return true;
}
