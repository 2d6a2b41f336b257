#pragma once

#include "elements/BitmapPair.h"
#include "elements/NimControl.h"

#include <QAbstractButton>

class NimStrStream;

/// A bitmap navigation button (HOVERBUTTON) that shows its pressed picture exactly while the
/// pointer is over it and sends its command when the left button is released over it. The
/// Tab key passes over it, and a keyboard click sends nothing.
class CHoverButton : public QAbstractButton, public NimControl {
public:
    /// Reads tag, rectangle, control identifier, command and bitmap word, and joins parent;
    /// the bitmap word is also the window text.
    CHoverButton(NimStrStream& in, NimWind* parent);
    ~CHoverButton() override;

    bool IsHovering() const { return m_hovering; }

    const elements::BitmapPair& Bitmaps() const { return m_bitmaps; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StartHover();
    void EndHover();

    elements::BitmapPair m_bitmaps;
    bool m_hovering = false;
};
