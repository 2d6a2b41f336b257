#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace xframes {

/// An X server of the caller's own (Xvfb), with no window manager, for as long as it lives.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    /// Empty when the server did not start (no Xvfb installed).
    const QString& Name() const { return m_name; }

private:
    std::unique_ptr<QProcess> m_server;
    QString m_name;
};

/// What a watcher outside the program saw of its first window, times from exec.
struct FirstFrames {
    double mappedMs = 0;
    /// When the window first showed what it settled on.
    double paintedMs = 0;
    /// The program's resident memory then.
    double residentMb = 0;
    /// Whether the window showed what it settled on from the moment it was mapped (but for a
    /// focus ring or a caret that comes with the window's activation): no frame of stale
    /// pixels or of a page half drawn.
    bool firstFrameIsPage = false;
    /// How many different frames were seen before it settled.
    int framesBeforePage = 0;
};

/// Starts the program on the display and watches its first top-level window as a person would
/// see it: map, then every change of its pixels (damage), each grabbed; the window has settled
/// when it stays unchanged for a while. The program is killed when that is known. Empty, with
/// the reason in `why`, when it never mapped a window or the display cannot be watched.
std::optional<FirstFrames> Watch(const QString& display, const QString& program,
    const QStringList& arguments, QProcessEnvironment environment, QString* why);

} // namespace xframes
