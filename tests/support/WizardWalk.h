#pragma once

#include "app/RegWind.h"
#include "elements/CHoverButton.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "record/FieldTag.h"

#include <QLineEdit>
#include <QTest>

#include <string>
#include <string_view>
#include <utility>

/// A customer's walk through the shipped wizard, as the end-to-end tests and `make demo` take
/// it. Each step returns what went wrong, or nothing when it went as planned.
namespace walk {

/// The element with the tag on the current page, as its class.
template <typename T> T* Current(RegWind* window, const char* tag)
{
    NimRegPage* page = window->CurrentPage();
    return page ? dynamic_cast<T*>(page->FindByTag(FieldTag(std::string_view(tag)))) : nullptr;
}

inline std::string Click(RegWind* window, const char* tag)
{
    auto* button = Current<CHoverButton>(window, tag);
    if (!button)
        return std::string("no button ") + tag + " on this page";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    return {};
}

inline std::string Type(RegWind* window, const char* tag, const char* text)
{
    auto* edit = Current<NimEdit>(window, tag);
    if (!edit)
        return std::string("no edit ") + tag + " on this page";
    edit->LineEdit()->clear();
    QTest::keyClicks(edit->LineEdit(), text);
    return {};
}

inline std::string Choose(RegWind* window, const char* tag, const char* item)
{
    auto* popup = Current<NimPopup>(window, tag);
    if (!popup)
        return std::string("no popup ") + tag + " on this page";
    popup->SetValueText(item);
    return {};
}

inline std::string FillPersonalDetails(RegWind* window)
{
    for (auto [tag, text] :
        { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" }, { "ADD1", "12 St James's Square" },
            { "CITY", "London" }, { "PHON", "020 7946 0958" }, { "ZIPC", "SW1Y 4JH" } }) {
        if (std::string error = Type(window, tag, text); !error.empty())
            return error;
    }
    std::string error = Choose(window, "CTRY", "United Kingdom");
    // The United States edition asks for the state from a list.
    if (error.empty() && Current<NimPopup>(window, "STAT"))
        error = Choose(window, "STAT", "Vermont");
    for (auto [tag, item] :
        { std::pair { "DAYS", "10" }, { "MNTH", "December" }, { "YEAR", "2026" } }) {
        if (error.empty())
            error = Choose(window, tag, item);
    }
    return error;
}

inline std::string ExpectPage(RegWind* window, int index)
{
    if (window->CurrentPageIndex() == index)
        return {};
    return "on page " + std::to_string(window->CurrentPageIndex()) + ", not "
        + std::to_string(index);
}

/// From the welcome page along the personal branch to the page that sends the registration,
/// whichever of the two applies.
inline std::string GoToSendingPage(RegWind* window)
{
    std::string error = Click(window, "-CBT");
    if (error.empty())
        error = ExpectPage(window, 1);
    if (error.empty())
        error = FillPersonalDetails(window);
    if (error.empty())
        error = Click(window, "-CBT");
    if (error.empty())
        error = ExpectPage(window, 3);
    if (error.empty())
        error = Click(window, "-CBT");
    // The send page with the internet method stands in for the plain one when a server is named.
    if (error.empty() && window->CurrentPageIndex() != 5)
        error = ExpectPage(window, 4);
    return error;
}

/// On the sending page, picks the internet method.
inline std::string ChooseInternet(RegWind* window)
{
    auto* internet = Current<PimToggleButton>(window, ";NET");
    if (!internet)
        return "the sending page does not offer the internet";
    QTest::mouseClick(internet, Qt::LeftButton, {}, QPoint(5, 5));
    return internet->GetValue() == 1 ? std::string() : "the internet method cannot be chosen";
}

} // namespace walk
