#pragma once

class QWidget;

/// The control of a dialog that carries the given id: the first descendant whose dynamic
/// property "controlId" equals it, or else the first one named "id<N>" (e.g. "id2012").
/// Null when the dialog is null or has no such control.
QWidget* FindDialogControl(QWidget* dialog, int id);
