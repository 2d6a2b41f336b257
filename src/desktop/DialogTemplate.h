#pragma once

class QDialog;
class QFont;

/// Builds a dialog from its template, a Qt Designer form in ":/DIALOG/<n>.ui". Positions and
/// sizes in the form are dialog units, converted with the metrics of the form's font as the
/// templates were laid out: a quarter of its average character width across, an eighth of
/// its height down.
class DialogTemplate {
public:
    /// The property by which a template's label names the icon resource it shows.
    static constexpr const char* kIconIdProperty = "iconId";

    /// Moves the form's controls into dialog, draws the icons its labels name and takes its
    /// title (the wizard's window title where there is one), font and size. A dialog
    /// with a parent is set in smaller type where it would be wider than the parent's window.
    /// False when the template is missing or cannot be read; dialog is then left as it was.
    [[nodiscard]] static bool Apply(int number, QDialog& dialog);

    /// Horizontal and vertical pixels per four and per eight dialog units of the font.
    [[nodiscard]] static int BaseUnitX(const QFont& font);
    [[nodiscard]] static int BaseUnitY(const QFont& font);
};
