#pragma once

#include "link/NetworkPort.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The Telnet side of an RFC 2217 connection, as plain bytes in and out: option negotiation (we
// offer BINARY, SUPPRESS-GO-AHEAD and COM-PORT-OPTION and refuse the rest), the COM-PORT-OPTION
// commands that set the line, and 0xFF (IAC) doubled in the data both ways.
class TelnetCodec
{
public:
    enum : quint8 {
        SE = 240,
        SB = 250,
        WILL = 251,
        WONT = 252,
        DO = 253,
        DONT = 254,
        IAC = 255,
        OptionBinary = 0,
        OptionSuppressGoAhead = 3,
        OptionComPort = 44,
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        ServerReplyOffset = 100, // the server answers command c with c + 100
    };

    // Data bytes as they go on the connection: each 0xFF doubled.
    static QByteArray escape(QByteArrayView data);
    // What the client says first: WILL and DO for BINARY and SUPPRESS-GO-AHEAD, WILL COM-PORT-OPTION.
    QByteArray greeting();
    // The line settings for 8N1 without flow control at `baud`.
    static QByteArray lineSettings(int baud);

    // Takes bytes from the server, in pieces of any size: the data is appended to *data, answers to
    // the server's option requests to *reply.
    void feed(QByteArrayView bytes, QByteArray* data, QByteArray* reply);

    // The server agreed to COM-PORT-OPTION / refused it.
    bool comPortAgreed() const { return m_local[OptionComPort] == State::Yes; }
    bool comPortRefused() const { return m_comPortRefused; }
    // The speed the server reports having set, once it has answered SET-BAUDRATE.
    std::optional<quint32> confirmedBaud() const { return m_confirmedBaud; }

private:
    enum class State : quint8 { No, WantYes, Yes };
    enum class Parse : quint8 { Data, Iac, Option, Sub, SubIac };

    void option(quint8 verb, quint8 code, QByteArray* reply);
    void subnegotiation();
    static QByteArray command(quint8 verb, quint8 code);

    Parse m_parse = Parse::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    std::array<State, 256> m_local{};  // what we do (our WILL / WONT)
    std::array<State, 256> m_remote{}; // what the server does (our DO / DONT)
    bool m_comPortRefused = false;
    std::optional<quint32> m_confirmedBaud;
};

// A network serial server in RFC 2217 mode (ser2net's telnet(rfc2217), the device servers of the
// trade): each open sets the remote line to the link's speed, 8 data bits, no parity, one stop bit,
// and waits until the server confirms the speed, so the first frame goes out at the right rate.
class Rfc2217Port final : public NetworkPort
{
public:
    bool setsLineSpeed() const override { return true; }
    // How long open() waits for the server to agree to the option and confirm the speed.
    void setNegotiationTimeoutMs(int ms) { m_negotiationTimeoutMs = ms; }

protected:
    int startSession(int baud) override;
    void received(QByteArrayView bytes) override;
    QByteArray encode(QByteArrayView data) const override { return TelnetCodec::escape(data); }

private:
    TelnetCodec m_codec;
    int m_negotiationTimeoutMs = 3000;
};
