#pragma once

#include "link/Addressing.h"

#include <QObject>
#include <QString>

#include <functional>

class AddressSource;
class SerialLink;

// What one command did, for the status line.
struct CommandReport
{
    QString what;              // the command in words: "刷新发送（滚动—内置大号字库）"
    QString target;            // "广播", "地址 7", "地址队列：3 45 200"; empty before addressing
    QString port;              // "COM1 (/dev/ttyUSB0)"
    int baud = 0;
    qint64 bytesWritten = 0;
    bool acknowledged = false; // a device confirmed it
    bool unconfirmed = false;  // the devices give no confirmation for this command
    bool failed = false;       // a write failed (the operator was told)
};

// Lets one command talk to the port at a time. While a command waits for the line the window keeps
// running its events (it repaints, a held button can be released); an operator action that would
// start a second command in that time is refused quietly. Every command of every panel runs
// through run().
class CommandGuard : public QObject
{
    Q_OBJECT
public:
    // The running command's record; the command fills in what it knows.
    class Scope
    {
    public:
        void setTarget(const AddressTarget& target);
        // The address source's target for the command, noted in the record; nothing after the
        // operator has been told why not.
        std::optional<AddressTarget> resolve(AddressSource& addresses);
        void setTargetText(const QString& text) { m_report.target = text; }
        void setAcknowledged() { m_report.acknowledged = true; }
        void setUnconfirmed() { m_report.unconfirmed = true; }
        const CommandReport& report() const { return m_report; }

    private:
        friend class CommandGuard;
        CommandReport m_report;
    };

    explicit CommandGuard(SerialLink& link, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    // Runs the command unless another one is running; false when it was refused.
    bool run(const QString& what, const std::function<void(Scope&)>& command);

    // "广播", "地址 7", "地址队列：3 45 200".
    static QString describe(const AddressTarget& target);

signals:
    void finished(const CommandReport& report);

private:
    SerialLink& m_link;
    bool m_busy = false;
};
