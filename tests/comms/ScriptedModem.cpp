/*
 * Plays a modem on the master side of a pseudo-terminal, so that a program can open the slave path
 * like a serial port. A thread polls the master and passes each byte to Handle, which tracks the
 * dialling and online states and gives finished lines to Command, where the outcome is looked up
 * by number. One mutex guards the descriptors, the log and the outcomes; Write, Handle and Command
 * take no lock themselves and rely on their caller to hold it.
 */
#include "comms/ScriptedModem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace commstest {

namespace {

std::string Upper(std::string text)
{
    // The cast is needed because toupper is undefined for negative values, which a plain char may
    // hold.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

ScriptedModem::ScriptedModem()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return;
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return;
    }
    // Holding the slave open keeps the line up while the program opens and closes its side,
    // and makes it raw before anyone writes.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave >= 0) {
        termios tio {};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    // Set only once the terminal is ready, and before the thread starts, because the thread reads
    // it.
    m_master = master;
    m_slavePath = name;
    m_thread = std::thread([this] { Run(); });
}

ScriptedModem::~ScriptedModem()
{
    // The thread has to end before the descriptors close. It notices the flag within about 10 ms,
    // the limit of its poll.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    HangUp();
}

// The number must be written as Command looks it up: upper case, without a leading T or P.
void ScriptedModem::SetOutcome(const std::string& number, Outcome outcome)
{
    std::lock_guard lock(m_mutex);
    m_outcomes[number] = std::move(outcome);
}

std::string ScriptedModem::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool ScriptedModem::WaitForReceived(std::string_view text, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Received().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more look after the deadline catches text that came during the last sleep.
    return Received().find(text) != std::string::npos;
}

bool ScriptedModem::Send(std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_master < 0)
        return false;
    Write(bytes);
    return true;
}

// May be called again, as the destructor does: the -1 marks what is already closed.
void ScriptedModem::HangUp()
{
    std::lock_guard lock(m_mutex);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

void ScriptedModem::Write(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            // A write may take only part of the bytes, so the loop goes on from there; other
            // errors than an interrupted or full write drop the rest.
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

void ScriptedModem::Run()
{
    while (!m_stop) {
        int fd = -1;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that the poll runs without the lock and does not hold up the test's calls.
            fd = m_master;
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd entry { fd, POLLIN, 0 };
        if (::poll(&entry, 1, 10) <= 0 || !(entry.revents & POLLIN))
            continue;
        char buffer[256];
        std::lock_guard lock(m_mutex);
        // HangUp may have closed the master between the poll and this lock.
        if (m_master < 0)
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i)
            Handle(buffer[i]);
    }
}

void ScriptedModem::Handle(char byte)
{
    m_received.push_back(byte);
    if (m_online) {
        // Any other byte starts the count again, so "++a+" does not leave the online state.
        m_plusCount = byte == '+' ? m_plusCount + 1 : 0;
        if (m_plusCount == 3) {
            m_online = false;
            m_plusCount = 0;
            if (!m_silent)
                Write("\r\nOK\r\n");
        }
        return;
    }
    if (m_dialling) {
        // Any character abandons a dial in progress.
        m_dialling = false;
        Write("\r\nNO CARRIER\r\n");
        return;
    }
    if (byte == '\r') {
        const std::string line = Upper(m_line);
        m_line.clear();
        Command(line);
    } else if (byte != '\n') {
        m_line.push_back(byte);
    }
}

void ScriptedModem::Command(const std::string& line)
{
    if (line.rfind("AT", 0) != 0 || m_silent)
        return;
    if (line.rfind("ATD", 0) != 0) {
        Write("\r\nOK\r\n");
        return;
    }
    // "ATDT5550001" leaves "T5550001" here and is looked up as "5550001".
    std::string number = line.substr(3);
    if (!number.empty() && (number[0] == 'T' || number[0] == 'P'))
        number.erase(0, 1);
    const auto found = m_outcomes.find(number);
    const Outcome outcome
        = found != m_outcomes.end() ? found->second : Outcome { "NO CARRIER", {} };
    if (outcome.reply.empty()) {
        m_dialling = true;
        return;
    }
    Write("\r\n" + outcome.reply + "\r\n" + outcome.trailing);
    // Tested as a prefix, so "CONNECT 2400" goes online too.
    m_online = outcome.reply.rfind("CONNECT", 0) == 0;
}

} // namespace commstest
