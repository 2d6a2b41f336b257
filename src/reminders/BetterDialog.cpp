#include "reminders/BetterDialog.h"

#include "desktop/BringToFront.h"
#include "desktop/DialogTemplate.h"
#include "platform/Resources.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QShowEvent>

namespace {

constexpr const char* kControlIdProperty = "controlId";

// The control id of a template control: its "controlId" property, or the number in an
// "id<N>" name; 0 for none.
int ControlId(const QWidget* widget)
{
    // The property wins over the name whenever it converts to a number, even to 0. Without it,
    // "id6002" gives 6002.
    bool ok = false;
    int id = widget->property(kControlIdProperty).toInt(&ok);
    if (ok)
        return id;
    static const QRegularExpression kIdName(QStringLiteral("^id(\\d+)$"));
    auto match = kIdName.match(widget->objectName());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString ControlText(const QWidget* widget)
{
    if (auto label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

} // namespace

BetterDialog::BetterDialog(QWidget* parent)
    : QDialog(parent)
{
}

BetterDialog::~BetterDialog() = default;

bool BetterDialog::LoadTemplate(int number)
{
    if (!DialogTemplate::Apply(number, *this))
        return false;
    // Only buttons that exist now are wired, so this has to follow the template.
    ConnectButtons();
    return true;
}

void BetterDialog::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        int id = ControlId(button);
        if (id == 0)
            continue;
        // OnCommand is virtual, so a subclass sees the click first.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

void BetterDialog::OnInitDialog()
{
    // Set before the work, so that a step which leads back to EnsureInitialized does not start it
    // again.
    m_initialized = true;
    // A plain top-level window rather than a dialog, which window managers keep off the
    // task bar.
    if (m_showInTaskBar)
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    // Runs before the pictures are made, so it touches only the template's own controls.
    ApplyHollowLook();
    ReplaceBitmapPlaceholders();
    if (!m_icon.isNull())
        setWindowIcon(m_icon);
}

void BetterDialog::ApplyHollowLook()
{
    // Buttons and texts leave the dialog's background showing through.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child))
            continue;
        child->setAutoFillBackground(false);
        QPalette palette = child->palette();
        palette.setBrush(QPalette::Window, Qt::NoBrush);
        child->setPalette(palette);
    }
}

void BetterDialog::ReplaceBitmapPlaceholders()
{
    const QString prefix = QString::fromLatin1(kBitmapPrefix);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Pictures made by an earlier call are not placeholders.
        if (child->objectName() == QLatin1String("BMap"))
            continue;
        QString text = ControlText(child);
        if (!text.startsWith(prefix))
            continue;
        // The placeholder is hidden, not deleted, so Control() can still find it by its id.
        child->hide();
        auto picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("BMap"));
        // The name "BMap" holds no number, so the id has to come from the property.
        picture->setProperty(kControlIdProperty, kBitmapControlId);
        picture->setGeometry(child->geometry());
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Out of reach of mouse and keys, as a disabled window is, without the greyed
        // drawing a disabled picture would get.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setFocusPolicy(Qt::NoFocus);
        QPixmap pixmap;
        // A placeholder "BMP_Logo" asks for the bitmap "Logo". When there is none, the picture
        // stays blank but is still listed.
        if (auto bytes = platform::Resources::Bitmap(text.mid(prefix.size()).toStdString()))
            pixmap.loadFromData(*bytes);
        picture->setPixmap(pixmap);
        picture->stackUnder(child);
        picture->show();
        // The dialog owns the label as its parent; the list holds plain pointers.
        m_bitmapWindows.push_back(picture);
    }
}

void BetterDialog::OnOK()
{
    // Must not call accept(), which is overridden to come back here and would recurse without end.
    // OnCancel and reject() are tied in the same way.
    done(QDialog::Accepted);
}

void BetterDialog::OnCancel()
{
    done(QDialog::Rejected);
}

void BetterDialog::EndWithFour()
{
    // The result is 4, distinct from Accepted (1) and Rejected (0).
    done(kCommandFour);
}

void BetterDialog::OnCommand(int id)
{
    switch (id) {
    case kIdOk:
        OnOK();
        break;
    case kIdCancel:
        OnCancel();
        break;
    case kCommandFour:
        EndWithFour();
        break;
    default:
        break;
    }
}

void BetterDialog::accept()
{
    OnOK();
}

void BetterDialog::reject()
{
    OnCancel();
}

// Ask for a nonzero id: widgets without one count as 0, so 0 would return the first of those.
QWidget* BetterDialog::Control(int id) const
{
    for (QWidget* child : findChildren<QWidget*>()) {
        if (ControlId(child) == id)
            return child;
    }
    return nullptr;
}

void BetterDialog::EnsureInitialized()
{
    if (!m_initialized)
        OnInitDialog();
}

void BetterDialog::setVisible(bool visible)
{
    // Setup has to come before the window appears, since changing window flags hides a window
    // already shown.
    if (visible)
        EnsureInitialized();
    QDialog::setVisible(visible);
}

void BetterDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bringToFront && !event->spontaneous()) {
        platform::BringToFront(*this);
    }
}

int BetterDialog::RunModal()
{
    // exec() would also get here through setVisible; the flag keeps it to one run.
    EnsureInitialized();
    return exec();
}
