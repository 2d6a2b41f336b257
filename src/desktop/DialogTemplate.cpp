#include "desktop/DialogTemplate.h"

#include "desktop/FormReader.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr qreal kPointStep = 0.5;
constexpr qreal kSmallestPoints = 6.0;

int MulDiv(int value, int numerator, int denominator)
{
    return static_cast<int>(
        (static_cast<long long>(value) * numerator + denominator / 2) / denominator);
}

// A label of the template that names an icon resource shows that icon.
void DrawIcons(QDialog& dialog)
{
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        bool ok = false;
        const int iconId = label->property(DialogTemplate::kIconIdProperty).toInt(&ok);
        if (!ok)
            continue;
        const std::optional<QByteArray> bytes = platform::Resources::Icon(iconId);
        QPixmap picture;
        if (bytes && picture.loadFromData(*bytes))
            label->setPixmap(picture);
    }
}

} // namespace

int DialogTemplate::BaseUnitX(const QFont& font)
{
    // The average width of the letters, rounded, as dialog units were defined.
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, (width / 26 + 1) / 2);
}

int DialogTemplate::BaseUnitY(const QFont& font)
{
    return std::max(1, QFontMetrics(font).height());
}

bool DialogTemplate::Apply(int number, QDialog& dialog)
{
    QString path = platform::Resources::DialogTemplate(number);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString why;
    std::unique_ptr<QWidget> form = ReadForm(file, &why);
    if (!form) {
        qWarning("The dialog template %d cannot be read: %s", number, qPrintable(why));
        return false;
    }

    QFont font = form->font();
    int baseX = BaseUnitX(font);
    int baseY = BaseUnitY(font);
    // A template wider than the window it belongs to is set in smaller type until it fits:
    // dialog units follow the font, so the controls keep their proportions.
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int room = owner ? owner->width() : 0;
    while (room > 0 && MulDiv(form->width(), baseX, 4) > room
        && font.pointSizeF() - kPointStep >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - kPointStep);
        baseX = BaseUnitX(font);
        baseY = BaseUnitY(font);
    }
    auto convert = [&](QRect r) {
        return QRect(MulDiv(r.x(), baseX, 4), MulDiv(r.y(), baseY, 8), MulDiv(r.width(), baseX, 4),
            MulDiv(r.height(), baseY, 8));
    };

    dialog.setFont(font);
    // Like the message boxes, the wizard's dialogs carry its window's title.
    const QString wizardTitle = platform::MessageBox::OwnerTitle();
    dialog.setWindowTitle(wizardTitle.isEmpty() ? form->windowTitle() : wizardTitle);
    if (!form->windowIcon().isNull())
        dialog.setWindowIcon(form->windowIcon());
    const QList<QWidget*> controls
        = form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The template's tab order, which moving the controls would lose.
    QList<QWidget*> tabOrder;
    for (QWidget* w = form->nextInFocusChain(); w && w != form.get(); w = w->nextInFocusChain()) {
        if (controls.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            tabOrder << w;
    }
    for (QWidget* control : controls) {
        // A control the template hides stays hidden; moving it to another parent hides the
        // rest until they are shown again.
        bool hidden = control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->isHidden();
        QRect rect = convert(control->geometry());
        control->setParent(&dialog);
        control->setGeometry(rect);
        control->setVisible(!hidden);
    }
    DrawIcons(dialog);
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    dialog.setFixedSize(convert(QRect(QPoint(0, 0), form->size())).size());
    return true;
}
