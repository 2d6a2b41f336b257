/*
 * The selection lives in two places: Qt's current index and the value stored by NimControl.
 * SetValue moves both, SetValueText moves only the index, and GetValue stores the index when it
 * finds the two apart. A user's choice comes in through Qt's activated signal, is stored and then
 * broadcast. Validate compares the current text with the one remembered when the combo was filled.
 */
#include "elements/NimCombo.h"

#include "elements/Constraint.h"
#include "elements/SelectionMessage.h"
#include "platform/Ansi.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"

#include <algorithm>

namespace {

constexpr std::string_view kSelectionText = "A selection must be made from the %s list";

} // namespace

NimCombo::NimCombo(const ElementLine& line, NimWind* parent)
    : QComboBox(ParentWindow(parent))
    , NimControl(parent)
{
    SetCommand(line.command);
    SetFlags(static_cast<std::uint32_t>(line.flags) | line.defaultFlags);
    // The flags must be set by now: this call reads the editable flag, and FillFromList reads the
    // boolean one.
    Build(line.tag, line.rect, line.controlId, GetFlags() & kFlagEditableCombo);
    FillFromList(line.list);
}

NimCombo::NimCombo(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId)
    : QComboBox(ParentWindow(parent))
    , NimControl(parent)
{
    Build(tag, rect, controlId, false);
}

NimCombo::~NimCombo() = default;

void NimCombo::Build(const FieldTag& tag, const NimRect& rect, int controlId, bool editable)
{
    if (editable) {
        setEditable(true);
        // The typed text is the value as it stands: it is neither completed from the items
        // nor added to them.
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
    }
    // Only the user's choices: the program's own selections announce nothing here.
    connect(this, &QComboBox::activated, this, [this](int index) { ChoiceMade(index); });

    PlaceWindow(this, tag, rect, controlId);
}

void NimCombo::FillFromList(const NimStringList* list)
{
    // Emptied before the null test, so a null list leaves no items; the list name and the initial
    // text then stay as they were.
    clear();
    if (!list)
        return;
    SetListName(list->GetName());
    for (const std::string& line : list->Items()) {
        std::string_view item(line);
        item = item.substr(0, kItemCapacity - 1);
        addItem(platform::FromAnsi(item));
    }
    // The first item has to be selected before the text is read below, since that text becomes the
    // one that means no choice.
    SetValue(0);
    if (!(GetFlags() & kFlagBoolean))
        m_initialText = GetText(kTextCapacity);
}

void NimCombo::SetValueText(std::string_view text)
{
    const QString wanted = platform::FromAnsi(text);
    // This match ignores case and gives -1 when no item fits; a drop-down list then keeps its
    // selection.
    const int index = findText(wanted, Qt::MatchFixedString);
    if (index >= 0)
        setCurrentIndex(index);
    else if (isEditable())
        setEditText(wanted);
}

bool NimCombo::Validate() const
{
    const Constraint* constraint = GetConstraint();
    if (!constraint || !(constraint->GetFlags() & Constraint::kFlagRequired))
        return true;
    const std::string value = GetValueText(kNumberCapacity);
    // If the first item is "Choose one", that text and an empty one both fail, and any other text
    // passes.
    if (!value.empty() && value != m_initialText)
        return true;
    elements::ShowSelectionRequired(kSelectionText, GetListName());
    return false;
}

std::int32_t NimCombo::SetValue(std::int32_t value)
{
    const int last = count() - 1;
    // With 5 items, 9 becomes 4 and -2 becomes 0. The empty combo is handled apart because
    // std::clamp requires a lower bound no greater than the upper one.
    const std::int32_t index = last < 0 ? -1 : std::clamp(value, 0, last);
    setCurrentIndex(index);
    return NimControl::SetValue(index);
}

std::int32_t NimCombo::GetValue(std::string* text) const
{
    // A refill moves the selection without storing it; reading the value takes it.
    if (!m_takingSelection && currentIndex() != NimControl::GetValue()) {
        m_takingSelection = true;
        // Combos are never made const; only the selection is stored here.
        const_cast<NimCombo*>(this)->SetValue(currentIndex());
        m_takingSelection = false;
    }
    return NimControl::GetValue(text);
}

void NimCombo::ChoiceMade(int index)
{
    // Stored before the broadcast, so a handler of evChoiceMade that asks for the value gets the
    // new choice.
    SetValue(index);
    BroadcastEvent(evChoiceMade, index);
}
