/*
 * Plays a Hayes modem towards a program on a serial line. Byte is the way in: it collects a
 * command line until a carriage return, abandons a dial in progress, or passes data on to the host
 * while online. Line strips the AT and Commands works through the rest, with Dial choosing an
 * outcome that FinishDial later announces. The state moves from Command to Dialing and back, and
 * to Online on a connection; m_callUp is kept apart from it, because an escape returns to commands
 * while the call stays up. Dial and the third '+' only set the due times m_dialDue and
 * m_escapeDue, and FinishDial and EndEscape carry out what follows.
 */
#include "brevant-line/HayesModem.h"

#include "brevant-line/PeerOptions.h"

#include <cctype>
#include <utility>

namespace peers {

namespace {

constexpr std::size_t kMaxCommandLine = 200;
// A Hayes modem's guard timer is only as exact as its clock: it counts a silence as the guard
// time only once it is clearly longer than S12, here by a tenth.
constexpr double kGuardMargin = 1.1;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

HayesModem::HayesModem(Host& host, const PeerOptions& options)
    : m_host(host)
    , m_options(options)
{
}

bool HayesModem::AtRightSpeed() const
{
    // A modemSpeed of 0 accepts any line speed. At a wrong speed there is neither echo nor an
    // answer to a command.
    return m_options.modemSpeed == 0 || m_host.LineSpeed() == m_options.modemSpeed;
}

void HayesModem::Byte(std::uint8_t byte)
{
    const Time now = m_host.Now();
    // Online bytes branch off before m_lastInTime is updated, since OnlineByte needs the old value
    // to measure the silence before this byte.
    if (m_state == State::Online) {
        OnlineByte(byte, now);
        return;
    }
    m_lastInTime = now;
    if (m_state == State::Dialing) {
        // Any character abandons a dial in progress.
        m_dialDue.reset();
        m_state = State::Command;
        m_host.Record("modem dial abandoned");
        Reply("NO CARRIER", 3);
        return;
    }
    // The echo comes before the line is carried out, so "ATE0" and its carriage return are still
    // echoed in full.
    if (m_echo && AtRightSpeed())
        m_host.ToLine({ byte });
    if (byte == '\r') {
        const std::string line = std::exchange(m_commandLine, {});
        // Characters beyond the limit are dropped, and the shortened line still runs at the
        // carriage return. Line feeds are left out, so CR LF ends one line, not two.
        Line(line);
    } else if (byte != '\n' && m_commandLine.size() < kMaxCommandLine) {
        m_commandLine.push_back(static_cast<char>(byte));
    }
}

void HayesModem::OnlineByte(std::uint8_t byte, Time now)
{
    const Time guard = m_host.Scaled(m_options.guardMs);
    const Time silence = now - m_lastInTime;
    // "+++" is an escape only with the guard time of silence on both sides, and with its
    // three characters each within the guard time of the one before.
    const bool opens = m_pendingPlus == 0 && silence >= guard * kGuardMargin;
    // With a guard of 1000 ms the first '+' needs 1100 ms of silence before it, and the next two
    // must each follow within 1000 ms. A '+' that comes later than that neither continues nor
    // opens an escape and goes out as data.
    const bool continues = m_pendingPlus > 0 && m_pendingPlus < 3 && silence < guard;
    if (byte == '+' && (opens || continues) && !m_options.ignoreEscape) {
        ++m_pendingPlus;
        m_lastInTime = now;
        m_escapeDue.reset();
        if (m_pendingPlus == 3)
            m_escapeDue = now + guard * kGuardMargin;
        return;
    }
    // The held pluses turned out to be data, so they go out first to keep the order of the stream.
    // This is also how a byte arriving after "+++" but before the escape is due cancels it.
    for (; m_pendingPlus > 0; --m_pendingPlus)
        m_host.Online('+');
    m_escapeDue.reset();
    m_lastInTime = now;
    m_host.Online(byte);
}

void HayesModem::EndEscape()
{
    m_escapeDue.reset();
    // The three pluses are dropped here and never reach the far end. m_callUp stays as it is, so
    // that ATO can resume the call and ATH can end it.
    m_pendingPlus = 0;
    m_state = State::Command;
    m_host.Record("modem escape");
    Reply("OK", 0);
}

void HayesModem::CarrierLost()
{
    m_callUp = false;
    m_state = State::Command;
    m_pendingPlus = 0;
    m_escapeDue.reset();
    Reply("NO CARRIER", 3);
}

void HayesModem::Reply(const std::string& words, int code)
{
    // The reply is recorded even when quiet mode keeps it off the line. Verbal mode sends
    // "\r\nOK\r\n", numeric mode "0\r".
    m_host.Record("modem-reply " + words);
    if (m_quiet)
        return;
    const std::string text = m_verbal ? "\r\n" + words + "\r\n" : std::to_string(code) + "\r";
    m_host.ToLine(Bytes(text.begin(), text.end()));
}

void HayesModem::Line(const std::string& line)
{
    m_host.Record("modem " + Printable(line));
    const std::string upper = Upper(line);
    // The AT may stand anywhere in the line, so stray characters ahead of it do no harm; a line
    // without one gets no answer.
    const std::size_t at = upper.find("AT");
    if (at == std::string::npos)
        return;
    // At the wrong speed the modem hears only noise.
    if (!AtRightSpeed()) {
        m_host.Record("modem-wrong-speed " + std::to_string(m_host.LineSpeed()));
        return;
    }
    // Commands returns false when it has already replied or a dial is under way, which keeps a
    // second result off the line.
    if (Commands(upper.substr(at + 2)))
        Reply("OK", 0);
}

bool HayesModem::Commands(const std::string& commands)
{
    std::size_t i = 0;
    // Takes at most one digit, and the fallback when there is none, so "E" alone means "E0".
    auto digit = [&](int fallback) {
        if (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i])))
            return commands[i++] - '0';
        return fallback;
    };
    while (i < commands.size()) {
        const char c = commands[i++];
        switch (c) {
        case ' ':
            break;
        case 'E':
            m_echo = digit(0) != 0;
            break;
        case 'Q':
            m_quiet = digit(0) != 0;
            break;
        case 'V':
            m_verbal = digit(0) != 0;
            break;
        case 'Z':
            digit(0);
            m_echo = true;
            m_quiet = false;
            m_verbal = true;
            break;
        case 'H':
            digit(0);
            if (m_callUp) {
                m_callUp = false;
                m_host.CallEnded();
                m_host.Record("modem on-hook");
            }
            break;
        case 'O':
            digit(0);
            if (!m_callUp) {
                Reply("NO CARRIER", 3);
                return false;
            }
            m_state = State::Online;
            Reply("CONNECT", 1);
            return false;
        // Register settings are skipped without being stored: "S0=1S7=45" passes over both and
        // changes nothing.
        case 'S':
            while (i < commands.size()
                && (std::isdigit(static_cast<unsigned char>(commands[i])) || commands[i] == '='
                    || commands[i] == '?'))
                ++i;
            break;
        case 'X':
        case 'L':
        case 'M':
        case 'W':
            digit(0);
            break;
        case '&':
            if (i < commands.size())
                ++i;
            digit(0);
            break;
        case 'D':
            Dial(commands, i);
            return false;
        default:
            // Commands ahead of the unknown one keep their effect, while the rest of the line is
            // not read.
            Reply("ERROR", 4);
            return false;
        }
    }
    return true;
}

void HayesModem::Dial(const std::string& commands, std::size_t& i)
{
    std::string number;
    // The rest of the line belongs to the dial, and only its digits count: "DT9,555" looks up
    // "9555".
    for (; i < commands.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(commands[i])))
            number.push_back(commands[i]);
    }
    const auto found = m_options.dialOutcomes.find(number);
    m_dialOutcome
        = found != m_options.dialOutcomes.end() ? found->second : m_options.defaultOutcome;
    m_host.Record("dial " + number + " " + m_dialOutcome);
    m_state = State::Dialing;
    m_dialDue = m_host.Now() + m_host.Scaled(m_options.dialDelayMs);
}

void HayesModem::FinishDial()
{
    m_dialDue.reset();
    m_state = State::Command;
    const std::string outcome = m_dialOutcome;
    if (outcome == "CONNECT") {
        const int code = m_options.connectText == "CONNECT 2400" ? 10 : 1;
        // The result goes out before the host hears of the connection, so it stands ahead of
        // whatever the call then sends.
        Reply(m_options.connectText, code);
        m_state = State::Online;
        m_callUp = true;
        // Silence for an escape is counted from the moment of connection, not from the last byte
        // of the dial command.
        m_lastInTime = m_host.Now();
        m_host.CallConnected();
    } else if (outcome == "BUSY") {
        Reply("BUSY", 7);
    } else if (outcome == "NOCARRIER") {
        Reply("NO CARRIER", 3);
    } else if (outcome == "NOANSWER") {
        Reply("NO ANSWER", 8);
    } else if (outcome == "NODIALTONE") {
        Reply("NO DIALTONE", 6);
    } else if (outcome == "ERROR") {
        Reply("ERROR", 4);
    } else {
        // An outcome with no known name sends no result, yet the modem is back in the command
        // state.
        m_host.Record("modem silent");
    }
}

} // namespace peers
