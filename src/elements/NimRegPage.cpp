#include "elements/NimRegPage.h"

#include "script/NimStrStream.h"

NimRegPage::NimRegPage(NimStrStream& in, NimWind* parent)
    : NimBasicDialog(in, parent)
{
    // Only blanks before the title: a line without one must not take the next line for it.
    while (in.Peek() == ' ' || in.Peek() == '\t')
        in.Get();
    // ReadLine has already removed the one carriage return a title may end with.
    std::string title;
    ReadLine(in, title, kTitleLimit);
    if (!title.empty() && title.front() != '_')
        SetText(title);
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
