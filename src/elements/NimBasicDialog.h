#pragma once

#include "elements/NimWind.h"

#include <QDialog>
#include <QPointer>

class CHoverButton;
class QAbstractButton;
struct ElementLine;

/// A dialog used as a child widget of the registration window: the base of the pages. Its
/// controls form one ring in reading order that Tab, Shift+Tab and the arrow keys step
/// round, and Enter that no control takes runs the page's default command.
class NimBasicDialog : public QDialog, public NimWind {
public:
    /// Takes tag, rectangle and the unused number, and joins parent.
    NimBasicDialog(const ElementLine& line, NimWind* parent);
    ~NimBasicDialog() override;

    /// Makes the button the page's default button, unless it has no control identifier.
    virtual void MakeDefaultButton(NimWind* button);
    /// Run each time the page is shown: the default button again, and the focus to the first
    /// tab stop.
    virtual void RestoreDefaultButton();

    /// What Enter in a text field does: presses the default button, or else sends the
    /// command of Continue (the navigation button of that name, else the rightmost one).
    /// False when the page has neither.
    [[nodiscard]] bool RunDefaultCommand();
    /// The button RunDefaultCommand would press; none when the page has none.
    QWidget* DefaultCommandButton() const;

    NimWind* DefaultButton() const { return m_defaultButtonWindow ? m_defaultButton : nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyDefaultButton();
    QAbstractButton* DefaultButtonOnShow() const;
    /// The navigation button of that name, else the rightmost one.
    CHoverButton* ContinueButton() const;

    NimWind* m_defaultButton = nullptr;
    // Tells whether the button element is still there: elements may be destroyed singly.
    QPointer<QWidget> m_defaultButtonWindow;
    // The control whose label the left button went down on.
    QPointer<QWidget> m_pressedLabel;
};
