#include "elements/CHoverButton.h"

#include "elements/ActivationKey.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CHoverButton::CHoverButton(const ElementLine& line, NimWind* parent)
    : QAbstractButton(ParentWindow(parent))
    , NimControl(parent)
{
    SetTag(line.tag);
    SetWindow(this);
    SetControlID(line.controlId);
    SetCommand(line.command);
    SetText(line.word);
    m_word = line.word;
    m_bitmaps = elements::BitmapPair(line.word);
    setFocusPolicy(Qt::StrongFocus);
    // The space bar ends in Qt's click; the mouse never does (its release sends the command).
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (GetCommand() != 0)
            BroadcastEvent(GetCommand(), 0);
    });
    // Every movement over the button is seen, as the platform asks a button for its cursor.
    setMouseTracking(true);
    SetBounds(line.rect);
    if (parentWidget())
        show();
}

CHoverButton::~CHoverButton() = default;

void CHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_bitmaps.Paint(painter, isDown(), rect());
}

void CHoverButton::enterEvent(QEnterEvent* event)
{
    StartHover();
    QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event)
{
    EndHover();
    QAbstractButton::leaveEvent(event);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt keeps sending the moves here and reports no leave, so the
    // pointer's position decides.
    if (rect().contains(event->position().toPoint()))
        StartHover();
    else
        EndHover();
    QAbstractButton::mouseMoveEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    bool wasPressed = isDown();
    EndHover();
    event->accept();
    // No default processing: the command is sent here, and Qt's click would be a second one.
    if (wasPressed && rect().contains(event->position().toPoint()) && GetCommand() != 0)
        BroadcastEvent(GetCommand(), 0);
}

void CHoverButton::keyPressEvent(QKeyEvent* event)
{
    const bool taken = elements::TakeActivationKey(*event, elements::ActivationKeys::Enter, [this] {
        if (GetCommand() != 0)
            BroadcastEvent(GetCommand(), 0);
    });
    if (!taken)
        QAbstractButton::keyPressEvent(event);
}

void CHoverButton::StartHover()
{
    if (m_hovering)
        return;
    setDown(true);
    m_hovering = true;
}

void CHoverButton::EndHover()
{
    setDown(false);
    m_hovering = false;
}
