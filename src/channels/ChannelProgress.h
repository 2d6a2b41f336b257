#pragma once

#include "progress/StatusDialog.h"

#include <QPointer>

#include <string>

class QWidget;

namespace channels {

/// The progress dialog while a channel waits on another program: the modem session's dialog,
/// with a status line, its send icons and Cancel. The owner's window takes no input meanwhile
/// and comes back active afterwards.
class ChannelProgress {
public:
    ChannelProgress(QWidget* owner, const std::string& status);
    ~ChannelProgress();
    ChannelProgress(const ChannelProgress&) = delete;
    ChannelProgress& operator=(const ChannelProgress&) = delete;

    /// Replaces the status line.
    void SetStatus(const std::string& status);
    const bool* CancelFlag() const { return &m_cancelled; }
    StatusDialog& Dialog() { return m_dialog; }

private:
    QPointer<QWidget> m_top;
    bool m_cancelled = false;
    StatusDialog m_dialog;
};

} // namespace channels
