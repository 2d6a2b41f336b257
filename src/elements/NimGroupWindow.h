#pragma once

#include "elements/ChoiceGroup.h"
#include "elements/NimBasicGroup.h"

class NimControl;
struct ElementLine;

/// A group that keeps one of its on/off members as the chosen one (GROUP) and records the
/// chosen member's value under its own tag. Switching a member on switches the chosen one off
/// and announces evGroupChanged with the new choice to the page.
///
/// Tab reaches the group rather than its members: the group hands the focus to its chosen
/// member, or to its first one when it has none; Tab and Shift+Tab on a member leave the group
/// and the arrow keys move the choice, as in a radio group.
class NimGroupWindow : public NimBasicGroup, public ChoiceGroup {
public:
    NimGroupWindow(const ElementLine& line, NimWind* parent);
    ~NimGroupWindow() override;

    /// The members stop being tab stops of their own; with kFlagFirstChildOn the first member
    /// is switched on.
    void EndGroup() override;
    /// The chosen member's value text; empty without a choice.
    std::string GetValueText(int capacity = kTextCapacity) const override;
    /// Chooses the member whose caption is the text, or else the member whose value after '^'
    /// it is; a text that names no member changes nothing.
    void SetValueText(std::string_view text) override;
    /// Takes evValueChanged, evFocusPrevious and evFocusNext (giving 1); passes on the rest.
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override;

    NimWind* CurrentChoice() const override;

    /// The arrow keys on a member: the focus and the choice go to the next (or previous)
    /// member that can take them, round the group. False when from is no member.
    bool StepChoice(NimWind* from, bool forward);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    NimControl* Choice() const;
    void SetChoice(NimControl* member);
    /// Gives the focus to the tab stop after (or before) the group among the controls of the
    /// parent's window; false when there is none other than the group.
    bool FocusPastGroup(bool forward);

    NimControl* m_currentChoice = nullptr;
    // The same member as an element, for telling whether it is still in the group.
    const NimWind* m_currentChoiceElement = nullptr;
    // Set while the group hands the focus to its choice. A member that passes it on at once
    // sends it on the way it came; a focus that comes back round to the group stays there.
    bool m_handingFocus = false;
    bool m_handingBackward = false;
};
