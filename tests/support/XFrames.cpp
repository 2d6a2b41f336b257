/*
 * Measures how a program's first window comes to show its finished page on an X display. Watch()
 * subscribes to window events, starts the program and lets a Watcher collect a picture of the
 * window at each reported change until it goes quiet. Judge() then takes the last picture as the
 * settled page and looks for the earliest one that nearly equals it. PrivateDisplay supplies an
 * Xvfb server to run this on. The subscription has to precede the program's start, or the window's
 * creation could be missed.
 */
#include "XFrames.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

namespace xframes {

namespace {

using Clock = std::chrono::steady_clock;

// A window unchanged this long has settled; a caret's first blink comes later (half a second).
constexpr int kSettleMs = 400;
// A frame shows the settled page when all but this share of its pixels are the page's: room
// for a focus ring or a caret that comes with the window's activation, none for stale pixels,
// a missing picture or a page half drawn.
constexpr double kFocusShare = 0.0025;
// The first limit runs from the program's start until a window maps, the second from that mapping,
// so a window that keeps changing does not hold the watch open.
constexpr int kMapDeadlineMs = 30000;
constexpr int kSettleDeadlineMs = 15000;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line's value is in kB: "VmRSS: 20480 kB" gives 20.0. An empty read marks the end of the
    // file; a process that is gone gives 0.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// One distinct picture of the window, with its time since the program's start and the program's
// memory then.
struct Frame {
    double ms = 0;
    QByteArray pixels;
    double residentMb = 0;
};

// How many of the pixels differ, the padding byte aside.
qsizetype Differing(const QByteArray& a, const QByteArray& b)
{
    // Pictures of different sizes count as wholly different: at four bytes a pixel, the larger
    // one's pixel count.
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    qsizetype count = 0;
    for (qsizetype i = 0; i + 3 < a.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++count;
    }
    return count;
}

// xcb_connect returns an object even when it fails, so the caller must test it with
// xcb_connection_has_error; it is disconnected either way.
struct Connection {
    explicit Connection(const QString& display)
        : c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* c;
};

// The window's pixels as they stand on the server now.
std::optional<QByteArray> Grab(xcb_connection_t* c, xcb_window_t window)
{
    // The reply is null if the window has gone. Replies belong to the caller and are freed here,
    // so the pixels are copied out first.
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return std::nullopt;
    xcb_get_image_reply_t* image = xcb_get_image_reply(c,
        xcb_get_image(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr);
    std::free(geometry);
    if (!image)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(xcb_get_image_data(image));
    QByteArray pixels(data, xcb_get_image_data_length(image));
    std::free(image);
    return pixels;
}

// Waits for the next event at most until the deadline; null when none came.
xcb_generic_event_t* NextEvent(xcb_connection_t* c, Clock::time_point deadline)
{
    for (;;) {
        // Asked before polling the socket, as xcb may already hold events it read earlier, for
        // which the socket would not wake. The caller frees the event.
        if (xcb_generic_event_t* event = xcb_poll_for_event(c))
            return event;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                  .count();
        if (left <= 0 || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
        ::poll(&fd, 1, int(left));
    }
}

class Watcher {
public:
    Watcher(xcb_connection_t* c, std::uint8_t damageEvent)
        : m_c(c)
        , m_damageEvent(damageEvent)
    {
    }

    // Follows the events until the window has settled; false when it never mapped.
    bool Follow(QProcess& program, Clock::time_point start)
    {
        // An unset settleBy doubles as the sign that no window has mapped yet. Mapped at 800 ms,
        // the window has until 15800 in all and settles at 1200; an event at 1100 moves only the
        // settling time, to 1500.
        auto deadline = start + std::chrono::milliseconds(kMapDeadlineMs);
        auto settleBy = Clock::time_point::max();
        while (xcb_generic_event_t* event = NextEvent(m_c, std::min(deadline, settleBy))) {
            Take(event, program.processId(), start);
            std::free(event);
            if (m_window && settleBy == Clock::time_point::max())
                deadline = Clock::now() + std::chrono::milliseconds(kSettleDeadlineMs);
            if (m_window)
                settleBy = Clock::now() + std::chrono::milliseconds(kSettleMs);
        }
        // Also false when no picture could be taken, so Judge() is not given an empty list.
        return m_window != 0 && !m_frames.empty();
    }

    const std::vector<Frame>& Frames() const { return m_frames; }
    double MappedMs() const { return m_mappedMs; }

private:
    void Take(xcb_generic_event_t* event, qint64 pid, Clock::time_point start)
    {
        // The top bit only marks events sent by another client.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Damage is tracked from creation, before the window maps, so early painting is
            // reported. The flush is needed because the loop may wait next, with the requests
            // still in the buffer.
            const xcb_damage_damage_t damage = xcb_generate_id(m_c);
            xcb_damage_create(m_c, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            m_damages[created->window] = damage;
            xcb_flush(m_c);
        } else if (type == XCB_MAP_NOTIFY && !m_window) {
            // The first child of the root to map is the one watched; later ones are ignored.
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            m_window = mapped->window;
            m_mappedMs = MsSince(start);
            Record(pid, start);
        } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            // At this report level the server stays silent until the damage is cleared. Clearing
            // before the picture is taken means a change made meanwhile raises a new report.
            xcb_damage_subtract(m_c, damaged->damage, XCB_NONE, XCB_NONE);
            if (m_window && damaged->drawable == m_window)
                Record(pid, start);
        }
    }

    void Record(qint64 pid, Clock::time_point start)
    {
        // Time and memory are read before the grab, whose round trips would add to them. A picture
        // equal to the last is dropped, so a frame keeps its earliest time.
        const double ms = MsSince(start);
        const double resident = ResidentMb(pid);
        std::optional<QByteArray> pixels = Grab(m_c, m_window);
        if (pixels && (m_frames.empty() || m_frames.back().pixels != *pixels))
            m_frames.push_back({ ms, *pixels, resident });
    }

    xcb_connection_t* m_c;
    std::uint8_t m_damageEvent;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
    xcb_window_t m_window = 0;
    double m_mappedMs = 0;
    std::vector<Frame> m_frames;
};

FirstFrames Judge(const std::vector<Frame>& frames, double mappedMs)
{
    FirstFrames seen;
    seen.mappedMs = mappedMs;
    const QByteArray& settled = frames.back().pixels;
    // For a 1280x1024 window, 1310720 pixels allow 3276 to differ.
    const auto room = qsizetype(double(settled.size() / 4) * kFocusShare);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The last frame equals itself, so some frame matches and the loop sets the results.
        if (Differing(frames[i].pixels, settled) <= room) {
            seen.paintedMs = frames[i].ms;
            seen.residentMb = frames[i].residentMb;
            seen.framesBeforePage = int(i);
            break;
        }
    }
    seen.firstFrameIsPage = seen.framesBeforePage == 0;
    return seen;
}

} // namespace

PrivateDisplay::PrivateDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    m_server = std::make_unique<QProcess>();
    // The server writes the number it chose once it takes connections.
    m_server->start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-noreset") });
    // The number may arrive in pieces, so it is gathered up to the newline: "7" becomes ":7".
    // Without one the name is left as it was.
    QByteArray number;
    while (!number.contains('\n') && m_server->waitForReadyRead(10000))
        number += m_server->readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return;
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

PrivateDisplay::~PrivateDisplay()
{
    // There is no server when Xvfb was not found.
    if (m_server) {
        m_server->terminate();
        m_server->waitForFinished(5000);
    }
}

std::optional<FirstFrames> Watch(const QString& display, const QString& program,
    const QStringList& arguments, QProcessEnvironment environment, QString* why)
{
    Connection connection(display);
    xcb_connection_t* c = connection.c;
    if (xcb_connection_has_error(c)) {
        *why = QStringLiteral("cannot connect to the display %1").arg(display);
        return std::nullopt;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        *why = QStringLiteral("the display has no DAMAGE extension");
        return std::nullopt;
    }
    // DAMAGE expects the version exchange before its other requests; the reply itself is not
    // needed.
    std::free(xcb_damage_query_version_reply(c,
        xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    // The environment is a copy, so the caller's stays unchanged.
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the launch, so the times include starting the process.
    const Clock::time_point start = Clock::now();
    process.start(program, arguments);
    // Extension events are numbered from a base the server assigns.
    Watcher watcher(c, damage->first_event);
    const bool seen = process.waitForStarted(kMapDeadlineMs) && watcher.Follow(process, start);
    process.kill();
    process.waitForFinished(5000);
    if (!seen) {
        *why = QStringLiteral("%1 mapped no window").arg(program);
        return std::nullopt;
    }
    return Judge(watcher.Frames(), watcher.MappedMs());
}

} // namespace xframes
