/*
 * Puts the simulated line behind one descriptor, m_master, which is the master of a
 * pseudo-terminal, an accepted TCP connection or the plain end of a TLS bridge, so reading,
 * writing and waiting work alike on each. Open prepares the terminal in one step; for the network,
 * Listen comes first and then Accept, with UseTls before Accept if the connection is to be
 * encrypted. HangUp closes the line but keeps the listener, which lasts until the destructor. Read
 * and the writing methods return or report -1 or false once the line is gone, and 0 from Read or
 * WriteSome only means "try again later".
 */
#include "brevant-line/PtyMaster.h"

#include "brevant-line/TlsBridge.h"

#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace peers {

namespace {

// Pairs a termios speed code with its rate. The codes are symbolic constants that need not equal
// the rate, hence a table instead of a cast.
struct SpeedEntry {
    speed_t code;
    int bitsPerSecond;
};

constexpr SpeedEntry kSpeeds[] = { { B300, 300 }, { B1200, 1200 }, { B2400, 2400 }, { B4800, 4800 },
    { B9600, 9600 }, { B19200, 19200 }, { B38400, 38400 }, { B57600, 57600 }, { B115200, 115200 } };

} // namespace

PtyMaster::PtyMaster() = default;

// HangUp leaves the listener alone, so it is closed here. The TLS bridge is not owned and stays
// untouched.
PtyMaster::~PtyMaster()
{
    HangUp();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool PtyMaster::Listen(const std::string& host, int port)
{
    HangUp();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Takes a numeric IPv4 address only; a name such as "localhost" is refused. inet_pton does not
    // set errno for malformed text, so it is set by hand to keep the promise to the caller.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return false;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    // Lets a new run bind the same port while connections of an earlier one still linger in the
    // kernel.
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0) {
        // Saved because close may change errno, and the caller is to see why bind or listen
        // failed.
        const int error = errno;
        ::close(listener);
        errno = error;
        return false;
    }
    m_listener = listener;
    return true;
}

// Asks the kernel rather than remembering the request, so after Listen with port 0 this gives the
// port really taken. Empty when there is no listener.
std::string PtyMaster::ListenAddress() const
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    if (m_listener < 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

// Blocks without a time limit until a connection comes or standard input ends. Call it with the
// line closed, since m_master is overwritten without being closed.
bool PtyMaster::Accept()
{
    for (;;) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Looked at before the listener, so the end of the input wins over a connection already
        // waiting. What is read is thrown away, but it must be read, or poll would return at once
        // for the same bytes again.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[256];
            if (ReadInput(buffer, sizeof buffer) < 0)
                return false;
        }
        if (fds[0].revents & POLLIN) {
            sockaddr_in peer {};
            socklen_t size = sizeof peer;
            // Non-blocking, because WriteSome counts on EAGAIN instead of waiting when the
            // connection is full.
            const int connection = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &size,
                SOCK_NONBLOCK | SOCK_CLOEXEC);
            // The client may have gone between poll and accept4, so a failure here just goes back
            // to waiting.
            if (connection < 0)
                continue;
            char host[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
            // With TLS the line becomes the descriptor that Start returns. The accepted socket is
            // closed here only when Start fails.
            if (m_tls) {
                const int plain = m_tls->Start(connection);
                if (plain < 0) {
                    ::close(connection);
                    return false;
                }
                m_master = plain;
            } else {
                m_master = connection;
            }
            m_slavePath = "tcp:" + std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
            return true;
        }
    }
}

bool PtyMaster::Open()
{
    HangUp();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    // Both calls must succeed before the slave can be opened.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        const int error = errno;
        ::close(master);
        errno = error;
        return false;
    }
    const char* name = ::ptsname(master);
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (slave < 0) {
        const int error = errno;
        ::close(master);
        errno = error;
        return false;
    }
    // Raw from the start, so nothing sent before the program configures its side is echoed
    // or translated.
    termios tio {};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B2400);
    ::cfsetospeed(&tio, B2400);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The members are set only now that the pair is ready, so a failure above leaves the line
    // closed. The name is copied because ptsname returns a buffer that a later call may overwrite.
    m_master = master;
    m_slave = slave;
    m_slavePath = name;
    return true;
}

// The descriptors are set to -1 so that a second call does nothing, rather than closing a number
// the system has since given to something else. The path of the last line is kept.
void PtyMaster::HangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
}

// maximum must be above 0: a read of no bytes returns 0, which here counts as the line's end. A
// negative timeout waits without limit.
int PtyMaster::Read(std::uint8_t* buffer, int maximum, int timeoutMs)
{
    if (m_master < 0)
        return -1;
    pollfd entry { m_master, POLLIN, 0 };
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    const ssize_t n = ::read(m_master, buffer, static_cast<std::size_t>(maximum));
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return -1;
}

// A result of 0 means the line is full for the moment or a signal came in between; it is not an
// error.
int PtyMaster::WriteSome(const std::uint8_t* bytes, int count)
{
    if (m_master < 0)
        return -1;
    const ssize_t n = ::write(m_master, bytes, static_cast<std::size_t>(count));
    if (n >= 0)
        return static_cast<int>(n);
    return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

// Repeats WriteSome from where it stopped: if 6 of 10 bytes are taken, the next turn offers the
// last 4. It has no time limit, so it lasts as long as the other side reads nothing.
bool PtyMaster::WriteAll(const std::uint8_t* bytes, int count)
{
    int done = 0;
    while (done < count) {
        const int n = WriteSome(bytes + done, count - done);
        if (n < 0)
            return false;
        done += n;
        if (n == 0) {
            // Waits up to 50 ms for room instead of spinning. The result can be ignored, since the
            // next WriteSome finds out how the line stands.
            pollfd entry { m_master, POLLOUT, 0 };
            ::poll(&entry, 1, 50);
        }
    }
    return true;
}

bool PtyMaster::WriteAll(const std::string& text)
{
    return WriteAll(
        reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
}

int PtyMaster::SlaveSpeed() const
{
    termios tio {};
    // A network connection has no speed of its own.
    if (m_master < 0 || m_slave < 0 || ::tcgetattr(m_master, &tio) != 0)
        return 0;
    // Asked on the master, which shares its terminal settings with the slave. Only the output
    // speed is looked at, and one outside the table gives 0, like an unknown speed.
    const speed_t code = ::cfgetospeed(&tio);
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.code == code)
            return entry.bitsPerSecond;
    }
    return 0;
}

// Room for output has no flag of its own: when wantWrite ends the wait, Ready may come back with
// nothing set, just as after a timeout, and the caller simply tries to write.
PtyMaster::Ready PtyMaster::Wait(int timeoutMs, bool wantWrite, bool watchInput, int other) const
{
    pollfd fds[3];
    // Descriptors are packed without gaps, so their places vary: with the line closed, the input
    // is at 0 and the other one at 1. An index of -1 marks one that is not watched.
    nfds_t count = 0;
    int lineIndex = -1;
    int inputIndex = -1;
    int otherIndex = -1;
    if (m_master >= 0) {
        lineIndex = static_cast<int>(count);
        fds[count++] = { m_master, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0 };
    }
    if (watchInput) {
        inputIndex = static_cast<int>(count);
        fds[count++] = { STDIN_FILENO, POLLIN, 0 };
    }
    if (other >= 0) {
        otherIndex = static_cast<int>(count);
        fds[count++] = { other, POLLIN, 0 };
    }
    Ready ready;
    const int n = ::poll(fds, count, timeoutMs);
    if (n < 0) {
        // A signal is no failure; it looks like a timeout to the caller.
        ready.failed = errno != EINTR;
        return ready;
    }
    // A hang-up or error counts as input, so that the caller goes on to read and learns there that
    // the line is gone.
    ready.line = lineIndex >= 0 && (fds[lineIndex].revents & (POLLIN | POLLHUP | POLLERR));
    ready.input = inputIndex >= 0 && (fds[inputIndex].revents & (POLLIN | POLLHUP | POLLERR));
    ready.other = otherIndex >= 0 && (fds[otherIndex].revents & (POLLIN | POLLHUP | POLLERR));
    return ready;
}

int PtyMaster::ReadInput(char* buffer, int size)
{
    const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<std::size_t>(size));
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return 0;
    return -1;
}

} // namespace peers
