#pragma once

#include "elements/NimControl.h"

#include <QComboBox>

#include <cstdint>
#include <string>
#include <string_view>

struct ElementLine;
class NimStringList;

/// A combo box filled from a named list (COMBO): a drop-down list, or with
/// kFlagEditableCombo a field the user may also type in. Its value is the index of the
/// selected item; a choice by the user announces evChoiceMade with it. A required combo
/// fails validation while it still shows its first item or nothing.
class NimCombo : public QComboBox, public NimControl {
public:
    /// Items are cut to 255 bytes.
    static constexpr int kItemCapacity = 256;

    /// Takes tag, rectangle, control identifier, command, flags and the unused text, adds the
    /// default flags to the script's, joins parent, and fills itself from the line's list (none
    /// leaves it empty).
    NimCombo(const ElementLine& line, NimWind* parent);
    /// A drop-down list made by the program, empty until it is filled.
    NimCombo(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId);
    ~NimCombo() override;

    /// Replaces the items with a copy of the list's and selects the first; none empties the
    /// combo. Unless kFlagBoolean, the first item becomes the text that means no choice.
    virtual void FillFromList(const NimStringList* list);

    /// Selects the item with that text (compared without regard to case) and leaves the
    /// stored value alone; an editable combo shows a text that no item has.
    void SetValueText(std::string_view text) override;
    [[nodiscard]] bool Validate() const override;
    /// Clamps the index to the items (-1 when there are none) and selects it.
    std::int32_t SetValue(std::int32_t value) override;
    /// Reads the current selection first, so a combo without one selects its first item.
    [[nodiscard]] std::int32_t GetValue(std::string* text = nullptr) const override;

    const std::string& InitialText() const { return m_initialText; }

private:
    void Build(const FieldTag& tag, const NimRect& rect, int controlId, bool editable);
    void ChoiceMade(int index);

    std::string m_initialText;
    // Set while GetValue stores the selection, so a handler of the announcement that reads
    // the value again does not store it again.
    mutable bool m_takingSelection = false;
};
