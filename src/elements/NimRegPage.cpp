#include "elements/NimRegPage.h"

#include "script/NimStrStream.h"

NimRegPage::NimRegPage(NimStrStream& in, NimWind* parent)
    : NimBasicDialog(in, parent)
{
    // The title starts at its first visible character; an empty one is written "_", since
    // skipping white space would otherwise take the next line for it.
    SkipWhite(in);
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
