#pragma once

#include "ScriptHarness.h"

#include "sim/SimPty.h"

#include <gtest/gtest.h>

// The real program in script mode, in a program folder of its own, with COM1 chosen and mapped to
// one simulated device on a pseudo-terminal.
class SimScriptTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()); }

    ScriptRun run(const QString& script)
    {
        return home.run(QStringLiteral("choose Combo1 1\n") + script,
                        {QStringLiteral("--port"), QStringLiteral("COM1=") + sim.slavePath()});
    }
    // What the device heard, once at least `atLeast` bytes have come (or after three seconds).
    QByteArray received(int atLeast)
    {
        sim.waitForReceived(atLeast, 3000);
        return sim.received();
    }
    static std::string hex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper().toStdString(); }
    // The record or settings file's lines as stored: code page 936, split at CR LF.
    QStringList savedLines(const QString& name) const;

    sim::SimPty sim;
    ScriptHome home;
};

#include <QStringDecoder>

inline QStringList SimScriptTest::savedLines(const QString& name) const
{
    QStringDecoder gbk("GBK");
    return QString(gbk.decode(home.readRaw(name))).split(QStringLiteral("\r\n"));
}
