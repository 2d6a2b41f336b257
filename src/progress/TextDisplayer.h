#pragma once

#include "comms/Displayer.h"

#include <QPointer>

class QWidget;

/// Appends text to an edit control, which grows like a console. Without a target the text is
/// dropped. The edit control is a QPlainTextEdit, a QTextEdit, or a QLineEdit that shows only
/// the latest line.
class TextDisplayer : public Displayer {
public:
    TextDisplayer();
    ~TextDisplayer() override;

    /// Targets the edit control with that id inside the dialog; it takes precedence over the
    /// target window while both are set.
    virtual void SetTarget(QWidget* dialog, int controlId);
    virtual void SetTargetWindow(QWidget* window);
    virtual QWidget* TargetWindow() const;

    /// Empties the target.
    void Clear() override;
    /// Appends at the end of the target, wherever the user left the cursor, and keeps the end in
    /// view. Does nothing while disabled.
    void Output(const char* text, std::size_t length) override;

private:
    QWidget* Target() const;

    QPointer<QWidget> m_dialog;
    int m_controlId = 0;
    QPointer<QWidget> m_window;
    // A single-line target keeps a finished line on show until the next text replaces it.
    bool m_lineEnded = false;
};
