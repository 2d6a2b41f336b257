#include "elements/NimClearButton.h"

#include "elements/ActivationKey.h"
#include "elements/ButtonArguments.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kTextLimit = 99;

QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

} // namespace

NimClearButton::NimClearButton(NimStrStream& in, NimWind* parent)
    : QWidget(ParentWindow(parent))
    , NimControl(parent)
{
    auto [tag, rect, controlId, command, flags] = elements::ReadButtonHead(in);
    SetTag(tag);
    // The text is read so that the line is used up; the area shows none.
    std::string unused = elements::ReadButtonCaption(in, kTextLimit);
    UnescapeHex(unused);

    SetWindow(this);
    SetControlID(controlId);
    SetCommand(command);
    AddFlags(static_cast<std::uint32_t>(flags));
    // Invisible, but a keyboard reaches it as the mouse does; the focus ring shows where.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    SetBounds(rect);
    if (parentWidget())
        show();
}

NimClearButton::~NimClearButton() = default;

void NimClearButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void NimClearButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Command 0 is no command.
    if (rect().contains(event->position().toPoint()) && GetCommand() != 0)
        BroadcastEvent(GetCommand(), 0);
}

void NimClearButton::keyPressEvent(QKeyEvent* event)
{
    const bool taken
        = elements::TakeActivationKey(*event, elements::ActivationKeys::EnterOrSpace, [this] {
              if (GetCommand() != 0)
                  BroadcastEvent(GetCommand(), 0);
          });
    if (!taken)
        QWidget::keyPressEvent(event);
}
