/*
 * TelnetCodec is a byte-level Telnet state machine: greeting() marks the offered options as asked
 * for and emits the requests, feed() splits server bytes into data and commands across calls of
 * any size, option() answers negotiation, and subnegotiation() records the speed the server
 * confirms. Rfc2217Port::startSession starts a fresh codec, sends the greeting, sends the line
 * settings once the server agrees to COM-PORT-OPTION, and returns when the server confirms a
 * speed, refuses, drops the connection or the deadline passes. received() runs server bytes
 * through the same codec and sends its answers back.
 */
#include "link/Rfc2217Port.h"

#include <chrono>
#include <initializer_list>

namespace {

// Values carried by the SET-DATASIZE, SET-PARITY, SET-STOPSIZE and SET-CONTROL subnegotiations
// that lineSettings sends.
constexpr quint8 kDataBits = 8;
constexpr quint8 kParityNone = 1;
constexpr quint8 kOneStopBit = 1;
constexpr quint8 kNoFlowControl = 1;

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    for (quint8 v : values)
        out += char(v);
    return out;
}

bool wanted(quint8 code)
{
    return code == TelnetCodec::OptionBinary || code == TelnetCodec::OptionSuppressGoAhead;
}

} // namespace

QByteArray TelnetCodec::escape(QByteArrayView data)
{
    QByteArray out;
    // Room for about one doubled byte in sixteen, so most data needs no regrowth.
    out.reserve(data.size() + data.size() / 16);
    for (char c : data) {
        out += c;
        if (quint8(c) == IAC)
            out += c;
    }
    return out;
}

QByteArray TelnetCodec::command(quint8 verb, quint8 code)
{
    return bytes({IAC, verb, code});
}

QByteArray TelnetCodec::greeting()
{
    QByteArray out;
    // Both sides start as WantYes, so the server's DO and WILL for these are taken as
    // acknowledgements and answered with nothing.
    for (quint8 code : {OptionBinary, OptionSuppressGoAhead}) {
        m_local[code] = State::WantYes;
        m_remote[code] = State::WantYes;
        out += command(WILL, code) + command(DO, code);
    }
    // Only our side of COM-PORT-OPTION is asked for; the server's side stays No.
    m_local[OptionComPort] = State::WantYes;
    out += command(WILL, OptionComPort);
    return out;
}

QByteArray TelnetCodec::lineSettings(int baud)
{
    // The value is escaped, so a 0xFF byte in it goes out doubled and cannot end the
    // subnegotiation early.
    const auto sub = [](quint8 code, QByteArray value) {
        return bytes({IAC, SB, OptionComPort, code}) + escape(value) + bytes({IAC, SE});
    };
    const quint32 b = quint32(baud);
    // Example: 115200 is 0x0001C200 and goes out as 00 01 C2 00.
    const QByteArray rate = bytes({quint8(b >> 24), quint8(b >> 16), quint8(b >> 8), quint8(b)}); // network order
    return sub(SetBaudRate, rate) + sub(SetDataSize, QByteArray(1, char(kDataBits))) +
           sub(SetParity, QByteArray(1, char(kParityNone))) + sub(SetStopSize, QByteArray(1, char(kOneStopBit))) +
           sub(SetControl, QByteArray(1, char(kNoFlowControl)));
}

void TelnetCodec::feed(QByteArrayView bytes, QByteArray* data, QByteArray* reply)
{
    for (char c : bytes) {
        const quint8 b = quint8(c);
        // m_parse survives between calls, so an IAC at the end of one piece is finished by the
        // next.
        switch (m_parse) {
        case Parse::Data:
            if (b == IAC)
                m_parse = Parse::Iac;
            else
                *data += c;
            break;
        case Parse::Iac:
            if (b == IAC) {
                *data += c;
                m_parse = Parse::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                m_verb = b;
                m_parse = Parse::Option;
            } else if (b == SB) {
                m_sub.clear();
                m_parse = Parse::Sub;
            } else {
                // NOP, GA, a stray SE and the other two-byte commands carry nothing for us.
                m_parse = Parse::Data;
            }
            break;
        case Parse::Option:
            option(m_verb, b, reply);
            m_parse = Parse::Data;
            break;
        case Parse::Sub:
            if (b == IAC)
                m_parse = Parse::SubIac;
            else
                m_sub += c;
            break;
        case Parse::SubIac:
            if (b == SE) {
                subnegotiation();
                m_parse = Parse::Data;
            } else {
                // IAC IAC is a 0xFF inside the subnegotiation; anything else is kept as sent.
                m_sub += c;
                m_parse = Parse::Sub;
            }
            break;
        }
    }
}

// Answers in the manner of RFC 1143: acknowledge what we asked for, refuse what we do not offer,
// and answer a state we are already in not at all, so two ends never loop.
void TelnetCodec::option(quint8 verb, quint8 code, QByteArray* reply)
{
    // Codes never negotiated start value-initialised, which is State::No.
    State& local = m_local[code];
    State& remote = m_remote[code];
    switch (verb) {
    case DO:
        // WantYes: the server acknowledges our WILL, so nothing is sent back; Yes gets no answer
        // either, which keeps the two ends from looping.
        if (local == State::WantYes) {
            local = State::Yes;
        } else if (local == State::No) {
            const bool offer = wanted(code) || code == OptionComPort;
            local = offer ? State::Yes : State::No;
            *reply += command(offer ? WILL : WONT, code);
        }
        break;
    case DONT:
        // A DONT for COM-PORT-OPTION after we asked for it or had it agreed is a refusal, which
        // makes startSession give up.
        if (code == OptionComPort && local != State::No)
            m_comPortRefused = true;
        if (local == State::Yes)
            *reply += command(WONT, code);
        local = State::No;
        break;
    case WILL:
        if (remote == State::WantYes) {
            remote = State::Yes;
        } else if (remote == State::No) {
            // The server's echo and the like are refused: the line carries bytes, not a terminal.
            remote = wanted(code) ? State::Yes : State::No;
            *reply += command(wanted(code) ? DO : DONT, code);
        }
        break;
    case WONT:
        if (remote == State::Yes)
            *reply += command(DONT, code);
        remote = State::No;
        break;
    }
}

void TelnetCodec::subnegotiation()
{
    // The buffer holds the option code, then the command code, then its value, already unescaped.
    if (m_sub.size() < 2 || quint8(m_sub.at(0)) != OptionComPort)
        return;
    const quint8 code = quint8(m_sub.at(1));
    // The server's answer to SET-BAUDRATE, code 101, carries four bytes in network order: 00 01 C2
    // 00 gives 115200. A shorter answer is ignored.
    if (code == ServerReplyOffset + SetBaudRate && m_sub.size() >= 6) {
        const auto byte = [this](int i) { return quint32(quint8(m_sub.at(i))); };
        m_confirmedBaud = byte(2) << 24 | byte(3) << 16 | byte(4) << 8 | byte(5);
    }
    // The other answers and the server's line and modem state notifications change nothing here.
}

int Rfc2217Port::startSession(int baud)
{
    using SteadyClock = std::chrono::steady_clock;
    // Options agreed on an earlier connection would otherwise make the greeting's answers look
    // unasked for.
    m_codec = TelnetCodec(); // a new connection starts with no options agreed
    sendRaw(m_codec.greeting());
    const SteadyClock::time_point deadline =
        SteadyClock::now() + std::chrono::milliseconds(m_negotiationTimeoutMs);
    bool settingsSent = false;
    for (;;) {
        if (dropped())
            return CommError::ConnectionDropped;
        if (m_codec.comPortRefused())
            return CommError::ServerSilent;
        // The settings follow the server's agreement to the option, as RFC 2217 asks.
        if (m_codec.comPortAgreed() && !settingsSent) {
            sendRaw(TelnetCodec::lineSettings(baud));
            settingsSent = true;
        }
        if (const std::optional<quint32> confirmed = m_codec.confirmedBaud())
            return *confirmed == quint32(baud) ? CommError::None : CommError::BaudUnsupported;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        // The deadline bounds the whole loop, however many pieces the server sends.
        if (left <= 0)
            return CommError::ServerSilent;
        collect(int(left));
    }
}

void Rfc2217Port::received(QByteArrayView bytes)
{
    QByteArray reply;
    m_codec.feed(bytes, &m_input, &reply);
    // Only the newest kInputCapBytes bytes are kept; the oldest are dropped.
    if (m_input.size() > kInputCapBytes)
        m_input.remove(0, m_input.size() - kInputCapBytes);
    if (!reply.isEmpty())
        sendRaw(reply);
}
