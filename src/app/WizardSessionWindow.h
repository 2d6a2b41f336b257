/*
 * Puts a RegWind behind the SessionWindow interface, so that a session reaches the dialog, pages,
 * events and scripts by virtual calls alone.
 */
#pragma once

#include "session/SessionWindow.h"

class RegWind;

/// The wizard's window as the modem session sees it, with the progress dialog over it.
class WizardSessionWindow : public SessionWindow {
public:
    explicit WizardSessionWindow(RegWind& window);

    std::unique_ptr<SessionProgress> OpenProgress(int templateId, bool* cancelFlag) override;
    void SetBusy(bool busy) override;
    Displayer* LogDisplayer() override;
    void Beep() override;

    void SetPageValue(const FieldTag& tag, const PimString& value, int mode) override;
    void ShowChild(const FieldTag& tag, bool show) override;
    int BroadcastEvent(int code, std::intptr_t param) override;
    [[nodiscard]] bool CanRunScript() const override;
    void RunScriptText(std::string_view text) override;
    [[nodiscard]] int CurrentPageIndex() const override;
    void SetServerMovedPage(bool moved) override;

private:
    // Held by reference and not owned: the window must outlive this object, which stays bound to
    // it for life.
    RegWind& m_window;
};
