#pragma once

#include <QDialog>
#include <QIcon>

#include <vector>

class QLabel;

/// A dialog from a template whose buttons and texts show the dialog's own background, whose
/// "BMP_<name>" controls become pictures of the bitmap resource <name>, and whose buttons
/// report their control id as a command.
class BetterDialog : public QDialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kCommandFour = 4;
    static constexpr int kBitmapControlId = 333;
    static constexpr const char* kBitmapPrefix = "BMP_";

    explicit BetterDialog(QWidget* parent = nullptr);
    ~BetterDialog() override;

    /// Loads the template; false when it is missing.
    [[nodiscard]] bool LoadTemplate(int number);

    /// Runs once before the dialog is shown (and before a test answers for it).
    virtual void OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    /// A button with a control id was pressed.
    virtual void OnCommand(int id);

    void SetBringToFront(bool bring) { m_bringToFront = bring; }
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    void SetShowInTaskBar(bool show) { m_showInTaskBar = show; }
    virtual void EndWithFour();
    virtual void ReplaceBitmapPlaceholders();

    /// The pictures made for "BMP_" controls, in the order they were made.
    const std::vector<QLabel*>& BitmapWindows() const { return m_bitmapWindows; }

    /// Runs OnInitDialog, then the dialog modally; its result.
    [[nodiscard]] int RunModal();

protected:
    void reject() override;
    void accept() override;
    /// Showing the dialog first runs OnInitDialog, once.
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;

    /// Runs OnInitDialog unless it already ran.
    void EnsureInitialized();
    /// The template control with the id, or null.
    QWidget* Control(int id) const;

private:
    void ConnectButtons();
    void ApplyHollowLook();

    std::vector<QLabel*> m_bitmapWindows;
    bool m_bringToFront = false;
    bool m_showInTaskBar = false;
    bool m_initialized = false;
    QIcon m_icon;
};
