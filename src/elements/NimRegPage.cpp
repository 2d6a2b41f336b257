/*
 * Puts the script's title on a page built as a basic dialog and keeps its rules as owned copies,
 * in the order added.
 */
#include "elements/NimRegPage.h"

#include "script/ElementLine.h"
#include "script/NimStrStream.h"

NimRegPage::NimRegPage(const ElementLine& line, NimWind* parent)
    : NimBasicDialog(line, parent)
{
    if (!line.text.empty())
        SetText(line.text);
}

NimRegPage::~NimRegPage() = default;

void NimRegPage::AddRule(std::string_view text)
{
    m_rules.emplace_back(text);
}

const std::vector<std::string>& NimRegPage::GetRules() const
{
    return m_rules;
}
