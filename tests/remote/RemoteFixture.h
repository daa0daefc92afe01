#pragma once

#include "HttpExchange.h"
#include "ManualClock.h"

#include "common/NotePrompter.h"
#include "common/ProgramDirs.h"
#include "desk/HistoryLog.h"
#include "engine/LineChoice.h"
#include "engine/Lines.h"
#include "link/PortMap.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteServer.h"
#include "sim/SimPty.h"
#include "store/StoreDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The server on a loopback port in front of a line to one simulated device on a pseudo-terminal,
// with the history in a database of its own. The requests' rate is judged on a clock the test
// moves; the line runs on the real one.
class RemoteTest : public ::testing::Test
{
protected:
    RemoteTest() : dirs(home.path()), history(home.filePath(QStringLiteral("history.sqlite"))) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        dirs.ensureSaveDir();
        ports.set(1, sim.slavePath());
        lines = std::make_unique<Lines>(ports, prompter, lineClock);
        choice = std::make_unique<LineChoice>(ports, *lines);
        ASSERT_TRUE(history.open().ok());
        // Every report reaches the history, as in the window and on the desk without one.
        QObject::connect(lines.get(), &Lines::finished, &history, [this](const CommandReport& r) {
            if (!r.quiet)
                history.record(r);
        });
        desk = std::make_unique<RemoteDesk>(*lines, [this] { return choice->place(); }, &history, dirs, rateClock);
        server = std::make_unique<RemoteServer>(*desk, rateClock, limits());
        QString error;
        ASSERT_TRUE(server->start(QHostAddress::LocalHost, 0, kToken, &error)) << error.toStdString();
    }
    virtual RemoteLimits limits() const { return {}; }

    HttpExchange client() const { return HttpExchange(server->port()); }
    HttpReply post(const QByteArray& path, const QByteArray& body, const QByteArray& token = kToken) const
    {
        return client().send(HttpExchange::request("POST", path, token, body));
    }
    HttpReply get(const QByteArray& path, const QByteArray& token = kToken) const
    {
        return client().send(HttpExchange::request("GET", path, token));
    }
    // Lets the server and the line run until every queued command has ended.
    void waitForIdle()
    {
        while (lines->anyBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // What the device heard, once at least `atLeast` bytes have come.
    std::string received(int atLeast)
    {
        sim.waitForReceived(atLeast, 3000);
        return sim.received().toHex(' ').toUpper().toStdString();
    }

    static inline const QByteArray kToken = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

    QTemporaryDir home;
    ProgramDirs dirs;
    sim::SimPty sim;
    PortMap ports;
    NotePrompter prompter;
    SystemClock lineClock;
    ManualClock rateClock;
    HistoryLog history;
    std::unique_ptr<Lines> lines;
    std::unique_ptr<LineChoice> choice;
    std::unique_ptr<RemoteDesk> desk;
    std::unique_ptr<RemoteServer> server;
};
