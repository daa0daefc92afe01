/*
 * Builds a command's report from the command itself before it runs, and builds the quiet start-up
 * probe whose only step is opening the port.
 */
#include "engine/LineCommand.h"

#include "engine/LineSession.h"
#include "link/SerialLink.h"

CommandReport reportOf(const LineCommand& command, quint64 id, Outcome outcome)
{
    CommandReport report;
    report.id = id;
    report.what = command.what;
    report.source = command.source;
    report.target = command.target;
    report.summary = command.summary;
    report.quiet = command.quiet;
    report.replay = command.replay;
    report.port = QStringLiteral("COM%1").arg(command.place.portNumber);
    report.device = command.place.devicePath;
    report.baud = command.place.baud();
    // The start time; execute later fills in result, baud and bytes written.
    report.at = QDateTime::currentDateTimeUtc();
    report.result = CommandResult::of(outcome);
    return report;
}

LineCommand portProbe(const LinePlace& place)
{
    LineCommand probe;
    probe.what = QStringLiteral("串口选择");
    probe.place = place;
    probe.quiet = true;
    probe.run = [](LineSession& session) {
        // session.result turns a link failure or cancel into its own outcome, so a failed open may
        // end as PortMissing or CommError rather than Refused.
        return session.result(session.link().OpenPort() ? Outcome::Confirmed : Outcome::Refused);
    };
    return probe;
}

