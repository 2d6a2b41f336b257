#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class DialogStaticDisplayer;
class QCloseEvent;
class QKeyEvent;
class QWidget;

/// The progress dialog of a modem session: a status line, an icon that shows the stage of the
/// call and animates while data moves, and a Cancel button that raises a flag. It is a window
/// of its own above the parent, so disabling the parent leaves Cancel usable; only its owner
/// closes it.
class StatusDialog : public QDialog {
public:
    /// The object without its controls; CreateDialog builds them from the template.
    StatusDialog(int templateId, QWidget* parent);
    /// Enables the parent again.
    ~StatusDialog() override;

    /// Builds the controls from the dialog template, labels the Cancel button (id 2) and shows
    /// the dialog above its parent. False when the template is missing or unreadable.
    [[nodiscard]] bool CreateDialog();
    /// Makes and keeps the displayer of that static control, replacing any earlier one; id 0
    /// gives none.
    DialogStaticDisplayer* CreateStatusDisplayer(int controlId);
    DialogStaticDisplayer* StatusDisplayer() const { return m_statusDisplayer.get(); }
    /// Shows a failure in the status line; a screen reader hears it as an alert.
    void ShowFailure(std::string_view text);
    /// What the status line shows is a failure: a screen reader hears it as an alert.
    void AnnounceFailure();
    /// The height of the title the dialog draws above its controls.
    [[nodiscard]] int TitleHeight() const { return m_titleHeight; }
    /// Shows icon resource iconId in the icon control and repaints it at once; a missing
    /// control or icon changes nothing.
    void SetIcon(int controlId, int iconId);

    /// The flag the Cancel button sets; not owned.
    virtual void SetCancelFlag(bool* flag);
    virtual void StartAnimation(int controlId, int firstIcon, int lastIcon);
    /// Ends the animation and, unless iconId is 0, shows that icon.
    virtual void StopAnimation(int iconId);
    /// The idle step: moves to the next icon when 2 seconds have passed since the last step.
    virtual void Animate();

    /// The process clock, in milliseconds, when Cancel was first pressed; nothing before.
    [[nodiscard]] std::optional<std::int64_t> CancelTime() const { return m_cancelTime; }

    [[nodiscard]] int TemplateId() const { return m_templateId; }
    [[nodiscard]] bool IsAnimating() const { return m_firstIcon != 0; }
    [[nodiscard]] int CurrentIcon() const { return m_currentIcon; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape stands for the Cancel button and leaves the window open.
    void reject() override;
    void accept() override;

private:
    [[nodiscard]] bool LoadTemplate();
    void PlaceOverParent();
    void WaitUntilOnScreen();
    void OnCancel();
    void DrawOwnFrame();
    void MakeStatusLive();

    int m_templateId;
    QPointer<QWidget> m_parent;
    std::unique_ptr<DialogStaticDisplayer> m_statusDisplayer;
    bool* m_cancelFlag = nullptr;
    int m_animationControl = 0;
    int m_firstIcon = 0;
    int m_lastIcon = 0;
    int m_currentIcon = 0;
    std::int64_t m_lastStep = 0;
    std::optional<std::int64_t> m_cancelTime;
    int m_titleHeight = 0;
};
