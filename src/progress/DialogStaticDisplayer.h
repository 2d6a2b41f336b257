#pragma once

#include "comms/Displayer.h"

#include <QPointer>

#include <functional>
#include <string_view>

class QLabel;
class QWidget;

/// Shows the latest text in a static control of a dialog, such as a status line.
class DialogStaticDisplayer : public Displayer {
public:
    /// Set on the control while it shows a failure; the next text takes it away.
    static constexpr const char* kAlertProperty = "statusAlert";

    /// Control id 0 names no control; the displayer then does nothing.
    DialogStaticDisplayer(QWidget* dialog, int controlId);
    ~DialogStaticDisplayer() override;

    void Clear() override;
    /// Replaces the control's text.
    void Output(const char* text, std::size_t length) override;

    QWidget* Dialog() const;

    /// Test hook: sees every text any such displayer shows, for dialogs gone before a test
    /// can look at them; empty removes it.
    static void SetOutputObserver(std::function<void(std::string_view)> observer);
    [[nodiscard]] int ControlId() const { return m_controlId; }

private:
    QLabel* Control() const;

    // The dialog may be closed before its displayer goes.
    QPointer<QWidget> m_dialog;
    int m_controlId = 0;
};
