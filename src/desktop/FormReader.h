#pragma once

#include <QString>

#include <memory>

class QIODevice;
class QWidget;

/// Builds the widgets of a Qt Designer form (.ui) as the dialog templates use them: a top
/// widget and its controls (labels, buttons, check and radio buttons, line edits, group
/// boxes, frames), each with its properties, dynamic ones included, and the form's tab order.
/// Layouts, connections, custom widgets and resources are not part of a template. Null, with
/// why, when the form cannot be read or names a widget class it does not know.
std::unique_ptr<QWidget> ReadForm(QIODevice& device, QString* why);
