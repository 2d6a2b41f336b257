/*
 * A widget that passes palette calls and painting on to its one CDIB and adds the repainting and
 * window sizing around them.
 */
#include "elements/CDibWnd.h"

#include <QPainter>

CDibWnd::CDibWnd(QWidget* parent)
    : QWidget(parent)
{
}

CDibWnd::~CDibWnd() = default;

int CDibWnd::RealizePalette(bool background)
{
    // CDIB reports 0 changed colours, so in practice only a background call repaints.
    int changed = m_dib.RealizePalette(this, background);
    if (changed > 0 || background)
        update();
    return changed;
}

void CDibWnd::SetBackgroundPalette(bool on)
{
    m_dib.SetBackgroundPalette(on);
}

void CDibWnd::PaintInto(QPainter& painter)
{
    m_dib.PaintScaled(painter, width(), height());
}

void CDibWnd::FitFrameToPicture()
{
    QWidget* frame = window();
    if (frame == this)
        return;
    frame->resize(m_dib.GetSize());
}

bool CDibWnd::RealizeIfTrue(bool on)
{
    if (on)
        RealizePalette(false);
    return on;
}

void CDibWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintInto(painter);
}
