#pragma once

#include "platform/MessageBox.h"

#include <QString>

namespace platform {

/// The message box on the screen: a QMessageBox above every other window.
class MessageBoxDialog {
public:
    /// Shows the box modally and returns the button chosen; closing it counts as the
    /// button that declines.
    static MessageBox::Answer Show(const QString& text, const QString& caption,
        MessageBox::Buttons buttons, MessageBox::Icon icon);
};

} // namespace platform
