#pragma once

class NimWind;

/// A group that keeps one of its members as the chosen one.
class ChoiceGroup {
public:
    virtual ~ChoiceGroup() = default;

    /// The chosen member, or none before anything was chosen.
    virtual NimWind* CurrentChoice() const = 0;
};
