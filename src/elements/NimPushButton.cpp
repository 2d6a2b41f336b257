#include "elements/NimPushButton.h"

#include "elements/ActivationKey.h"
#include "elements/ButtonArguments.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kCaptionLimit = 99;

QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

} // namespace

NimPushButton::NimPushButton(NimStrStream& in, NimWind* parent)
    : NimPushButton(parent, kPush)
{
    ReadArguments(in);
}

NimPushButton::NimPushButton(NimWind* parent, int kind)
    : QPushButton(ParentWindow(parent))
    , NimControl(parent)
    , m_kind(kind)
{
    SetWindow(this);
    switch (kind) {
    case kPush:
        setFocusPolicy(Qt::StrongFocus);
        break;
    case kCheckBox:
    case kRadioButton:
        setCheckable(true);
        setAutoExclusive(kind == kRadioButton);
        setFocusPolicy(Qt::StrongFocus);
        break;
    default:
        setFocusPolicy(Qt::ClickFocus);
        break;
    }
    // Mouse and keyboard alike end in Qt's one click: a release over the pressed button, the
    // space bar, or Enter on the default button.
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
    if (parentWidget())
        show();
}

NimPushButton::~NimPushButton() = default;

void NimPushButton::ReadArguments(NimStrStream& in)
{
    auto [tag, rect, controlId, command, flags] = elements::ReadButtonHead(in);
    SetTag(tag);
    std::string caption = elements::ReadButtonCaption(in, kCaptionLimit);
    UnescapeHex(caption);

    SetControlID(controlId);
    SetCommand(command);
    SetText(caption);
    AddFlags(static_cast<std::uint32_t>(flags));
    // A button without a command could send nothing.
    setEnabled(command != 0);
    SetBounds(rect);
}

void NimPushButton::Clicked()
{
    BroadcastEvent(GetCommand(), 0);
}

void NimPushButton::keyPressEvent(QKeyEvent* event)
{
    // Enter acts on the focused button, whichever is the page's default.
    const bool taken = elements::TakeActivationKey(*event, elements::ActivationKeys::Enter, [this] {
        if (isEnabled())
            click();
    });
    if (!taken)
        QPushButton::keyPressEvent(event);
}

void NimPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}
