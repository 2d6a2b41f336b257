/*
 * Finds a dialog's control by number in two passes over its descendants, first by dynamic property
 * and then by object name, so id 7 falls back to a widget named "id7".
 */
#include "progress/DialogControl.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kControlIdProperty = "controlId";

bool HasControlIdProperty(const QWidget* widget, int id)
{
    const QVariant value = widget->property(kControlIdProperty);
    if (!value.isValid())
        return false;
    bool ok = false;
    const int stored = value.toInt(&ok);
    // toInt gives 0 for text that is no number; without ok such a property would match id 0.
    return ok && stored == id;
}

} // namespace

QWidget* FindDialogControl(QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    const QList<QWidget*> descendants = dialog->findChildren<QWidget*>();
    // An explicit id wins over a name anywhere in the dialog, so templates can rename freely.
    for (QWidget* widget : descendants) {
        if (HasControlIdProperty(widget, id))
            return widget;
    }
    const QString name = QStringLiteral("id%1").arg(id);
    for (QWidget* widget : descendants) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}
