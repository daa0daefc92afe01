#include "engine/LineCommand.h"

#include "engine/LineSession.h"
#include "link/SerialLink.h"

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
