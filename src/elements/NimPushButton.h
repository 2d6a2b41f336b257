#pragma once

#include "elements/NimControl.h"

#include <QPushButton>

#include <cstdint>

struct ElementLine;

/// A standard push button (PUSHBUTTON): it sends its command when clicked or activated by the
/// keyboard, and is disabled when it has no command.
///
/// Subclasses that take leading arguments of their own (a popup's list name) construct the
/// widget with the protected constructor and then call TakeArguments(line) for the
/// push-button arguments:
///     NimPopup(const ElementLine& line, NimWind* parent) : NimPushButton(parent, kPlainNoTabStop)
///     { TakeArguments(line); }
class NimPushButton : public QPushButton, public NimControl {
public:
    /// What the widget is made as; the script's PUSHBUTTON is kPush.
    enum Kind {
        kPush = 0,
        kCheckBox = 1,
        kRadioButton = 2,
        /// A push button the Tab key passes over (popups).
        kPlainNoTabStop = 3,
    };

    /// Takes tag, rectangle, control identifier, command, flags and caption, and joins parent.
    NimPushButton(const ElementLine& line, NimWind* parent);
    ~NimPushButton() override;

    [[nodiscard]] int ButtonKind() const { return m_kind; }

protected:
    /// Makes the widget as a child of parent's window and joins parent without reading the
    /// stream; the element has no tag, rectangle or command until TakeArguments.
    explicit NimPushButton(NimWind* parent, int kind = kPush);

    /// Applies tag, rectangle, control identifier, command, flags and caption: the flags
    /// added, and the button disabled when the command is 0 (for every kind).
    void TakeArguments(const ElementLine& line);

    /// What Qt's click does (mouse, space bar, Enter on the default button): sends the command
    /// with BroadcastEvent(command, 0). A subclass may do something else instead.
    virtual void Clicked();

    /// The right button does nothing on a button.
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_kind = kPush;
};
