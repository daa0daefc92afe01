#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The bytes a command would write now, in order, for a look at them before anything is sent.
// When the command would refuse, `writes` is empty and `refusal` holds what the operator would be
// told; a command that goes out may still carry a remark in `refusal` (a warning it shows).
struct CommandWrites
{
    QList<QByteArray> writes;
    QString refusal;

    bool ok() const { return !writes.isEmpty(); }
};
