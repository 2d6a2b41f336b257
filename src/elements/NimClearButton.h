#pragma once

#include "elements/NimControl.h"

#include <QWidget>

struct ElementLine;

/// An invisible click area over the page picture (CLEARBUTTON): a release of the left button
/// over it sends its command. It draws nothing and takes no keyboard input.
class NimClearButton : public QWidget, public NimControl {
public:
    /// Takes tag, rectangle, control identifier, command, flags and a text that is not used,
    /// and joins parent.
    NimClearButton(const ElementLine& line, NimWind* parent);
    ~NimClearButton() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
