#pragma once

#include "elements/NimBasicDialog.h"

#include <string>
#include <string_view>
#include <vector>

struct ElementLine;

/// A wizard page: a full-size child dialog of the registration window holding the elements
/// of one step, with the rules that choose where it leads.
class NimRegPage : public NimBasicDialog {
public:
    /// Takes tag, rectangle, the unused number and the title line; a title beginning with
    /// '_' leaves the page without window text, so the window keeps its own title.
    NimRegPage(const ElementLine& line, NimWind* parent);
    ~NimRegPage() override;

    virtual void AddRule(std::string_view text);
    virtual const std::vector<std::string>& GetRules() const;

    /// Set until the registration window has filled the page from the record once.
    [[nodiscard]] bool IsFirstVisit() const { return m_firstVisit; }
    void SetFirstVisit(bool firstVisit) { m_firstVisit = firstVisit; }

private:
    bool m_firstVisit = true;
    std::vector<std::string> m_rules;
};
