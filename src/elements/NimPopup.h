#pragma once

#include "elements/NimPushButton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class ColumnMenu;
struct ElementLine;
class NimStringList;

/// A button that drops a menu of the choices of a named list (POPUP) and shows the chosen
/// one as its caption. In the list "->" and a title open a sub-menu, "--" closes it, and
/// "-|" starts a new column with the item it marks. An item's identifier is its line in the
/// list plus 1, marks lines included; the value is the line of the last choice. A required
/// popup fails validation while it shows what it showed before any choice.
class NimPopup : public NimPushButton {
public:
    /// Choices from later lines of a list do nothing.
    static constexpr int kLastHandledChoice = 800;
    /// List lines and item texts are cut to 255 bytes.
    static constexpr int kLineCapacity = 256;
    /// The text that means no choice is cut to 127 bytes.
    static constexpr int kInitialTextCapacity = 128;

    /// Takes tag, rectangle, control identifier, command, flags and caption, joins parent,
    /// and builds the menu from a copy of the line's list, which it must have.
    NimPopup(const ElementLine& line, NimWind* parent);
    ~NimPopup() override;

    /// Builds the menu from the list; unless kFlagKeepPopupCaption, line 0 becomes the caption.
    virtual void FillFromList(const NimStringList& list);
    /// Drops the menu at the popup and takes the user's choice from it.
    void OpenMenu();

    /// Sets the caption only; the value stays. A text other than the one that means no choice
    /// counts as a choice made earlier, and so does line 0 before the popup was ever on show;
    /// a blank line never does.
    void SetValueText(std::string_view text) override;
    /// The value text; the caption shows it as ShownText does.
    void SetText(std::string_view text) override;
    std::string GetText(int capacity = kTextCapacity) const override;
    /// What the popup and its menu show for a line: the language selector's lines end in the
    /// code of their script, which the switch reads and the customer need not see.
    std::string ShownText(std::string_view line) const;
    /// Only the constraint's "required": a choice made since the popup was built or its list
    /// refilled, or a caption other than the text that means no choice.
    [[nodiscard]] bool Validate() const override;

    ColumnMenu* Menu() const { return m_menu; }
    const std::string& InitialText() const { return m_initialText; }
    [[nodiscard]] bool IsChoiceMade() const { return m_choiceMade; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    /// Space, Down and F4 open the menu, so the choices can be made without a mouse.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ChoiceMade(int id);
    /// Tells a screen reader the menu opened or closed.
    void AnnounceExpanded();

    ColumnMenu* m_menu = nullptr;
    // The caption may show a shortened line, so the value and the choices are kept apart.
    std::optional<std::string> m_fullText;
    std::unordered_map<int, std::string> m_itemValues;
    std::string m_initialText;
    // Line 0 may be a real choice, so what the popup shows cannot tell whether one was made.
    bool m_choiceMade = false;
    // What it shows before a choice is line 0 of its list, not the script's caption.
    bool m_firstLineShown = false;
    // Once seen, a refill with what it shows is the page's own, not a choice stored earlier.
    bool m_shown = false;
};
