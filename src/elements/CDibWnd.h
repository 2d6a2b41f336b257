#pragma once

#include "elements/CDIB.h"

#include <QWidget>

class QPainter;

/// A window that paints one picture, at its own size, from its top-left corner.
class CDibWnd : public QWidget {
public:
    explicit CDibWnd(QWidget* parent = nullptr);
    ~CDibWnd() override;

    /// Repaints the whole window when colours changed or when realizing in the background.
    virtual int RealizePalette(bool background);
    virtual void SetBackgroundPalette(bool on);
    virtual void PaintInto(QPainter& painter);
    /// Gives the top-level window around this one a client area of the picture's size,
    /// without moving or activating it; nothing when this window is the top-level one.
    virtual void FitFrameToPicture();
    [[nodiscard]] virtual bool RealizeIfTrue(bool on);

    CDIB& Dib() { return m_dib; }
    const CDIB& Dib() const { return m_dib; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDIB m_dib;
};
