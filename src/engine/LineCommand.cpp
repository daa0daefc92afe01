#include "engine/LineCommand.h"

#include "engine/LineSession.h"
#include "link/SerialLink.h"

QString sourceWord(CommandSource source)
{
    switch (source) {
    case CommandSource::Operator: return QStringLiteral("operator");
    case CommandSource::Rundown: return QStringLiteral("rundown");
    case CommandSource::Schedule: return QStringLiteral("schedule");
    case CommandSource::Network: return QStringLiteral("network");
    }
    return {};
}

LineCommand portProbe(const LinePlace& place)
{
    LineCommand probe;
    probe.what = QStringLiteral("串口选择");
    probe.place = place;
    probe.quiet = true;
    probe.run = [](LineSession& session) {
        return session.result(session.link().OpenPort() ? Outcome::Confirmed : Outcome::Refused);
    };
    return probe;
}
