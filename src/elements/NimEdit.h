#pragma once

#include "elements/NimWind.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

struct ElementLine;
class QLineEdit;
class QPlainTextEdit;

/// A text field (EDIT). Whether it takes one line or several follows from the height the
/// script gives it, so the element is a frame whose one child, a QLineEdit or a
/// QPlainTextEdit, does the editing and takes the focus for it. It selects its whole text
/// when it gains the focus and announces evEditLeft when it loses it.
class NimEdit : public QWidget, public NimWind {
public:
    /// An edit higher than this takes several lines.
    static constexpr int kSingleLineMaxHeight = 24;
    /// Set on the widget of an edit that starts a new tab group.
    static constexpr const char* kGroupStartProperty = "groupStart";

    /// Takes tag, rectangle and initial text ("_" alone is empty) and joins parent. The flags
    /// are the script's default flags; the line's group start marks the first edit of a page.
    NimEdit(const ElementLine& line, NimWind* parent);
    /// An edit made by the program: always one line with a sunken edge, a thin border unless
    /// kFlagNoBorder, the group start with kFlagGroupStart.
    NimEdit(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId,
        std::uint32_t flags);
    ~NimEdit() override;

    void SetBounds(const NimRect& rect) override;
    void SetText(std::string_view text) override;
    std::string GetText(int capacity = kTextCapacity) const override;
    void SelectText(int start, int end) override;
    void AddBorder() override;

    [[nodiscard]] bool IsMultiLine() const { return m_plainEdit != nullptr; }
    [[nodiscard]] bool IsGroupStart() const;
    /// The widget that edits the text: LineEdit() or PlainTextEdit().
    QWidget* Editor() const;
    /// None for a multi-line edit.
    QLineEdit* LineEdit() const { return m_lineEdit; }
    /// None for a single-line edit.
    QPlainTextEdit* PlainTextEdit() const { return m_plainEdit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId,
        bool multiLine, bool sunkenEdge, bool groupStart);
    void FocusGained();
    void FocusLost(Qt::FocusReason reason);
    void FocusLeft(Qt::FocusReason reason);

    QLineEdit* m_lineEdit = nullptr;
    QPlainTextEdit* m_plainEdit = nullptr;
};
