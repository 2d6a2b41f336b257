#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class Displayer;
class FieldTag;
class PimString;

/// The progress display of a call, as the session drives it: a status line, an icon that can
/// be animated, and a Cancel button that sets the flag it was given.
class SessionProgress {
public:
    virtual ~SessionProgress() = default;
    /// The status line; the display keeps it.
    virtual Displayer* CreateStatusDisplayer(int controlId) = 0;
    virtual void SetIcon(int controlId, int iconId) = 0;
    virtual void StartAnimation(int controlId, int firstIcon, int lastIcon) = 0;
    virtual void StopAnimation(int iconId) = 0;
    /// Shows the next picture of a running animation; the session calls it while it waits.
    virtual void Animate() = 0;
    virtual void Hide() = 0;
    /// The status line now shows a failure; a screen reader is told at once.
    virtual void AnnounceFailure() { }
    /// The process clock, in milliseconds, when the user pressed Cancel; nothing when the
    /// display does not know.
    virtual std::optional<std::int64_t> CancelTime() const { return std::nullopt; }
};

/// What the modem session asks of the wizard's window: the progress display, the diagnostic
/// log, and the changes the server's commands make to the pages.
class SessionWindow {
public:
    virtual ~SessionWindow() = default;

    /// Opens the progress display of that template over the window; Cancel sets cancelFlag.
    virtual std::unique_ptr<SessionProgress> OpenProgress(int templateId, bool* cancelFlag) = 0;
    /// While busy the window takes no input; afterwards it comes back to the front.
    virtual void SetBusy(bool busy) = 0;
    /// Where the call's log goes when no diagnostic file is asked for; may be null.
    virtual Displayer* LogDisplayer() = 0;
    /// Tells the user the diagnostic file is being written.
    virtual void Beep() = 0;

    virtual void SetPageValue(const FieldTag& tag, const PimString& value, int mode) = 0;
    virtual void ShowChild(const FieldTag& tag, bool show) = 0;
    virtual int BroadcastEvent(int code, std::intptr_t param) = 0;
    /// False when the window has no script interpreter to run text with.
    [[nodiscard]] virtual bool CanRunScript() const = 0;
    virtual void RunScriptText(std::string_view text) = 0;
    [[nodiscard]] virtual int CurrentPageIndex() const = 0;
    virtual void SetServerMovedPage(bool moved) = 0;
};
