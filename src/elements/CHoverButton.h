#pragma once

#include "elements/BitmapPair.h"
#include "elements/NimControl.h"

#include <QAbstractButton>

#include <string>

struct ElementLine;

/// A bitmap navigation button (HOVERBUTTON) that shows its pressed picture exactly while the
/// pointer is over it and sends its command when the left button is released over it. It is
/// a tab stop like any button: Space, or Enter, sends the command as well.
class CHoverButton : public QAbstractButton, public NimControl {
public:
    /// Takes tag, rectangle, control identifier, command and bitmap word, and joins parent;
    /// the bitmap word is also the window text.
    CHoverButton(const ElementLine& line, NimWind* parent);
    ~CHoverButton() override;

    [[nodiscard]] bool IsHovering() const { return m_hovering; }
    /// The bitmap word the script gave, which names the pictures and the button's text.
    const std::string& BitmapWord() const { return m_word; }

    const elements::BitmapPair& Bitmaps() const { return m_bitmaps; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartHover();
    void EndHover();

    elements::BitmapPair m_bitmaps;
    bool m_hovering = false;
    std::string m_word;
};
