/*
 * Drives a terminal device through one non-blocking descriptor, which doubles as the open state:
 * -1 means closed. Open stores the descriptor only once the required setup has succeeded, and the
 * calls that use the line check it first. Failures go two ways: Fail records the error and leaves
 * the port as it is, while FailLine also closes it, after which reads return 0 and writes fail
 * with EBADF.
 */
#include "platform/SystemSerialPort.h"

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct SpeedEntry {
    int bitsPerSecond;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    { 300, B300 },
    { 1200, B1200 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
};

// A code outside the table gives 0, so Settings still succeeds on a line that runs at an unlisted
// rate.
int BitsPerSecond(speed_t code)
{
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.code == code)
            return entry.bitsPerSecond;
    }
    return 0;
}

// Errors that mean the device itself is gone. When a write returns one of these, Write closes the
// port; after other errors it stays open for another try.
bool IsLineLoss(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE || error == EBADF;
}

} // namespace

std::shared_ptr<SerialPort> SerialPort::Create()
{
    return Service<SerialPorts>::Get().Make();
}

SerialPorts& SerialPorts::Real()
{
    class System final : public SerialPorts {
    public:
        std::shared_ptr<SerialPort> Make() override { return std::make_shared<SystemSerialPort>(); }
    };
    static System ports;
    return ports;
}

SystemSerialPort::~SystemSerialPort()
{
    Close();
}

bool SystemSerialPort::Open(std::string_view path)
{
    // An open port is released first, so a failed reopening leaves the port closed and Path naming
    // the new device.
    Close();
    m_path.assign(path);
    // O_NOCTTY keeps the line from becoming the controlling terminal, whose hang-up would signal
    // the program. O_NONBLOCK keeps open from waiting for a carrier, and O_CLOEXEC keeps the port
    // from being inherited by programs started later.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        Fail(ENOTTY);
        return false;
    }
    // Not shared: the advisory lock keeps out another program of ours, TIOCEXCL everyone else.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        // A lock held elsewhere is reported as EWOULDBLOCK, whose text would not tell the user
        // that the port is in use; EBUSY does.
        Fail(error == EWOULDBLOCK ? EBUSY : error);
        return false;
    }
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    // The device keeps the rate it had: its output speed is taken here and written back below for
    // both directions. SetSpeed changes it later.
    const speed_t speed = ::cfgetospeed(&tio);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the carrier line, so a device that does not raise it still works. HUPCL drops
    // the modem lines at the last close.
    tio.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // With VMIN at 0 an idle line could read as 0 bytes, which Read takes for a hang-up. At 1, a
    // non-blocking read without data fails with EAGAIN instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    // A pseudo-terminal has no DTR; a real port gets it raised.
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &dtr);
    // The port counts as open from here. The failure paths above close the local descriptor
    // themselves, since Close knows only m_fd.
    m_fd = fd;
    m_lastError = 0;
    return true;
}

void SystemSerialPort::Close()
{
    if (m_fd < 0)
        return;
    // Exclusive mode outlives this descriptor while anyone else holds the line open.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

bool SystemSerialPort::IsOpen() const
{
    return m_fd >= 0;
}

int SystemSerialPort::BytesWaiting()
{
    if (m_fd < 0)
        return 0;
    int count = 0;
    if (::ioctl(m_fd, FIONREAD, &count) != 0) {
        FailLine(errno);
        return kLineFailure;
    }
    // Queued bytes are reported before the line state is looked at, so that input which came ahead
    // of a hang-up can still be read.
    if (count > 0)
        return count;
    // The input queue of a hung-up line reads empty: only the poll tells the two apart.
    pollfd entry { m_fd, POLLIN, 0 };
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        FailLine(EIO);
        return kLineFailure;
    }
    return 0;
}

int SystemSerialPort::Read(std::uint8_t* buffer, int maximum)
{
    if (m_fd < 0 || maximum <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, static_cast<std::size_t>(maximum));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0) {
            // A terminal that reads end of file has hung up.
            FailLine(EIO);
            return kLineFailure;
        }
        if (errno == EINTR)
            continue;
        // Nothing has arrived yet, which is the normal idle case and not a failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        FailLine(errno);
        return kLineFailure;
    }
}

bool SystemSerialPort::WaitReadable(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd entry { m_fd, POLLIN, 0 };
    int ready = 0;
    do {
        // A negative time-out would make poll wait without end, so it counts as 0. A hang-up also
        // makes poll return a positive number, so true does not promise input.
        ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool SystemSerialPort::Write(const std::uint8_t* bytes, int count, int timeoutMs)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return false;
    }
    using Steady = std::chrono::steady_clock;
    // One deadline covers the whole buffer: with 500 ms allowed and 200 ms used, the next poll
    // waits at most 300 ms. The steady clock keeps changes of the system time out of this.
    const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < count) {
        // Each pass writes before it looks at the clock, so even a time-out of 0 sends what the
        // system takes at once.
        const ssize_t n = ::write(m_fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (IsLineLoss(errno))
                FailLine(errno);
            else
                Fail(errno);
            return false;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait. Part of the
        // bytes may already be with the system by then.
        if (left.count() <= 0) {
            Fail(ETIMEDOUT);
            return false;
        }
        pollfd entry { m_fd, POLLOUT, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            Fail(errno);
            return false;
        }
        if (ready > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            FailLine(EIO);
            return false;
        }
    }
    return true;
}

bool SystemSerialPort::SetSpeed(int bitsPerSecond)
{
    if (m_fd < 0)
        return false;
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.bitsPerSecond != bitsPerSecond)
            continue;
        termios tio {};
        // The current settings are read first, so that only the speed changes when they are
        // written back.
        if (::tcgetattr(m_fd, &tio) != 0 || ::cfsetispeed(&tio, entry.code) != 0
            || ::cfsetospeed(&tio, entry.code) != 0 || ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
            Fail(errno);
            return false;
        }
        return true;
    }
    // A rate missing from the table ends here with the line untouched.
    Fail(EINVAL);
    return false;
}

std::optional<SerialPort::LineSettings> SystemSerialPort::Settings() const
{
    termios tio {};
    if (m_fd < 0 || ::tcgetattr(m_fd, &tio) != 0)
        return std::nullopt;
    // The two DSR fields keep their default of false, as nothing read below sets them.
    LineSettings settings;
    settings.bitsPerSecond = BitsPerSecond(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
        break;
    }
    settings.parityCheck = (tio.c_iflag & INPCK) != 0;
    settings.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    const bool hardwareFlow = (tio.c_cflag & CRTSCTS) != 0;
    settings.ctsOutputFlow = hardwareFlow;
    settings.xonXoffOutput = (tio.c_iflag & IXON) != 0;
    settings.xonXoffInput = (tio.c_iflag & IXOFF) != 0;
    // Without modem lines the port holds DTR and RTS as configured: on.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMGET, &lines);
    settings.dtrControl = (lines & TIOCM_DTR) ? 1 : 0;
    // Hardware flow control takes precedence over the momentary state of the line: with CRTSCTS
    // set the result is 2, even while RTS is low.
    settings.rtsControl = hardwareFlow ? 2 : ((lines & TIOCM_RTS) ? 1 : 0);
    return settings;
}

std::optional<SerialPort::ModemLines> SystemSerialPort::ReadModemLines() const
{
    int lines = 0;
    // A failed query gives no value at all, so that callers can tell a port without modem lines
    // from one whose lines are all low.
    if (m_fd < 0 || ::ioctl(m_fd, TIOCMGET, &lines) != 0)
        return std::nullopt;
    ModemLines state;
    state.clearToSend = (lines & TIOCM_CTS) != 0;
    state.dataSetReady = (lines & TIOCM_DSR) != 0;
    state.ring = (lines & TIOCM_RNG) != 0;
    state.carrierDetect = (lines & TIOCM_CAR) != 0;
    return state;
}

bool SystemSerialPort::SetDtr(bool on)
{
    int dtr = TIOCM_DTR;
    return m_fd >= 0 && ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &dtr) == 0;
}

bool SystemSerialPort::ClearError()
{
    // The system latches no line errors for a terminal; an open port has none to clear.
    return m_fd >= 0;
}

std::string SystemSerialPort::LastErrorText() const
{
    return std::generic_category().message(m_lastError);
}

void SystemSerialPort::Fail(int error)
{
    m_lastError = error;
}

void SystemSerialPort::FailLine(int error)
{
    m_lastError = error;
    // Close leaves m_lastError alone, so the reason outlives the connection.
    Close();
}

} // namespace platform
