#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "desktop/FileDialogs.h"
#include "elements/CHoverButton.h"
#include "elements/Constraint.h"
#include "elements/FocusRing.h"
#include "elements/NimEdit.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "script/NimStringTable.h"
#include "support/TestDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::Current;

QWidget* Focused()
{
    return QApplication::focusWidget();
}

NimWind* ElementOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* element = dynamic_cast<NimWind*>(w))
            return element;
    }
    return nullptr;
}

std::string TagOf(QWidget* widget)
{
    NimWind* element = ElementOf(widget);
    return element ? element->GetTag().ToString() : std::string();
}

// The keyboard only: every step is a key pressed where the focus is, as a person would.
class KeyboardAccessTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    testsupport::SaveAsAnswer m_saveAs;

    void SetUp() override
    {
        ShippedWizard::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        m_saveAs.Set({});
        ShippedWizard::TearDown();
    }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focused = Focused();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }

    /// Tab until the control with the tag has the focus; false after a whole round or more.
    static bool TabTo(const std::string& tag)
    {
        for (int i = 0; i < 60; ++i) {
            if (TagOf(Focused()) == tag)
                return true;
            QTest::keyClick(Focused(), Qt::Key_Tab);
        }
        return false;
    }

    static void TypeInto(const std::string& tag, const char* text)
    {
        ASSERT_TRUE(TabTo(tag)) << tag;
        QTest::keyClicks(Focused(), text);
    }

    /// Opens the focused popup with the space bar and, in its menu, types the letters and
    /// presses Enter.
    static void ChooseByLetters(const std::string& tag, const QString& letters)
    {
        ASSERT_TRUE(TabTo(tag)) << tag;
        bool typed = false;
        QTimer::singleShot(0, [&] {
            for (QChar c : letters) {
                if (QWidget* menu = QApplication::activePopupWidget())
                    QTest::keyClick(menu, c.toLatin1());
            }
            if (QWidget* menu = QApplication::activePopupWidget()) {
                QTest::keyClick(menu, Qt::Key_Return);
                typed = true;
            }
            // A letter that chose nothing leaves the menu open; it must not wait for ever.
            for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                typed = false;
            }
        });
        Key(Qt::Key_Space);
        ASSERT_TRUE(typed) << tag << ": no menu opened";
    }

    void SwitchToFrench()
    {
        ChooseByLetters("-Lng", "F");
        // The switch is posted, as the platform posts it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->windowTitle().startsWith("Enregistrement"))
            << window->windowTitle().toStdString();
    }

    /// Page 0 to the thank-you page by the e-mail file route, from the keyboard alone.
    /// country: the letters that choose the United Kingdom in the language's list.
    void RegisterByKeyboard(const QString& country, const char* countryName, const char* mister)
    {
        const QString path = QDir::current().filePath("registration.txt");
        m_saveAs.Set([path](const QString&) { return path; });

        // The welcome page opens on its first control, the choice Personal or Company.
        ASSERT_EQ(TagOf(Focused()), "rbtp");
        ASSERT_TRUE(TabTo("-CBT"));
        Key(Qt::Key_Space);
        ASSERT_EQ(window->CurrentPageIndex(), 1);

        // Enter in a text field is Continue; the required first name is refused and marked.
        ASSERT_EQ(TagOf(Focused()), "-SL1");
        Key(Qt::Key_Space); // Mr.
        ASSERT_TRUE(TabTo("LNAM"));
        Key(Qt::Key_Return);
        EXPECT_EQ(window->CurrentPageIndex(), 1);
        EXPECT_EQ(TagOf(Focused()), "FNAM");
        auto* ring = window->CurrentPage()->findChild<elements::FocusRing*>();
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(ring->ShowsRefusal());
        EXPECT_TRUE(ring->geometry().contains(Focused()->geometry().translated(
            Focused()->mapTo(window->CurrentPage(), QPoint(0, 0)) - Focused()->pos())));

        QTest::keyClicks(Focused(), "Ada");
        TypeInto("LNAM", "Lovelace");
        TypeInto("ADD1", "12 St James's Square");
        TypeInto("CITY", "London");
        TypeInto("ZIPC", "SW1Y 4JH");
        TypeInto("PHON", "020 7946 0958");
        ChooseByLetters("CTRY", country);
        if (Current<NimPopup>(window, "STAT"))
            ChooseByLetters("STAT", "V");
        ChooseByLetters("DAYS", "1");
        ChooseByLetters("MNTH", "J");
        ChooseByLetters("YEAR", "2");
        TypeInto("EMAL", "ada@example.org");
        Key(Qt::Key_Return);
        ASSERT_EQ(window->CurrentPageIndex(), 3) << platform::MessageBox::ShownBoxes().back().text;

        // The survey: a check mark by the space bar, then on by the navigation button.
        ASSERT_TRUE(TabTo("INF3"));
        Key(Qt::Key_Space);
        ASSERT_TRUE(TabTo("-CBT"));
        Key(Qt::Key_Return);
        ASSERT_EQ(window->CurrentPageIndex(), 4);

        // The method group opens on its choice; the arrow keys move it to e-mail.
        ASSERT_EQ(TagOf(Focused()), ";MDR");
        Key(Qt::Key_Down);
        ASSERT_EQ(TagOf(Focused()), ";EMR");
        ASSERT_TRUE(TabTo("-CBT"));
        Key(Qt::Key_Space);
        ASSERT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("FNAM:Ada\r\n"));
        EXPECT_TRUE(text.contains("LNAM:Lovelace\r\n"));
        EXPECT_TRUE(text.contains(QByteArray("CTRY:") + countryName + "\r\n"));
        EXPECT_TRUE(text.contains("MNTH:"));
        EXPECT_TRUE(text.contains("INF3:1\r\n"));
        EXPECT_FALSE(text.contains("INF2:1"));
        EXPECT_TRUE(text.contains(QByteArray("SALU:") + mister + "\r\n"));

        ASSERT_EQ(TagOf(Focused()), "-OBT");
    }

    /// Puts each page on show in turn, as the window shows it, without the checks of moving
    /// forward; the page's own first focus is set by it.
    void ShowPage(int index)
    {
        for (int k = 0; k < window->PageCount(); ++k)
            window->Page(k)->Show(k == index);
        window->Page(index)->RestoreDefaultButton();
    }

    /// The tab stops met by pressing Tab from the page's first focus until it comes round.
    static std::vector<QWidget*> TabRound()
    {
        std::vector<QWidget*> met;
        QWidget* first = Focused();
        if (!first)
            return met;
        met.push_back(first);
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            if (Focused() == first)
                break;
            met.push_back(Focused());
        }
        return met;
    }

    static std::string Describe(QWidget* stop)
    {
        NimWind* element = ElementOf(stop);
        // The parts of a compound control (the country dialer) by the name they are read by.
        NimWind* parent = element ? element->GetParent() : nullptr;
        if (parent && !dynamic_cast<NimRegPage*>(parent) && !dynamic_cast<NimGroupWindow*>(parent))
            return parent->GetTag().ToString() + "/" + stop->accessibleName().toStdString();
        return TagOf(stop);
    }

    std::vector<std::vector<std::string>> TabOrders()
    {
        std::vector<std::vector<std::string>> orders;
        for (int i = 0; i < window->PageCount(); ++i) {
            ShowPage(i);
            std::vector<std::string> order;
            for (QWidget* stop : TabRound())
                order.push_back(Describe(stop));
            // Shift+Tab goes back the same way.
            std::vector<std::string> back;
            for (std::size_t k = 0; k < order.size(); ++k) {
                QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
                back.insert(back.begin(), Describe(Focused()));
            }
            EXPECT_EQ(back, order) << "page " << i;
            orders.push_back(order);
        }
        return orders;
    }
};

TEST_F(KeyboardAccessTest, AWholeRegistrationFromTheKeyboardAlone)
{
    RegisterByKeyboard("UU", "United Kingdom", "Mr."); // United States, then United Kingdom
}

TEST_F(KeyboardAccessTest, AWholeRegistrationFromTheKeyboardAloneInFrench)
{
    if (std::string_view(BREVANT_EDITION) != "intl")
        GTEST_SKIP() << "only the international edition ships a second language";
    SwitchToFrench();
    RegisterByKeyboard("R", "Royaume-Uni", "M.");
}

// Alt and the first letter of what a navigation button shows, in the page's language.
TEST_F(KeyboardAccessTest, AltAndTheFirstLetterPressANavigationButton)
{
    const auto press = QAccessibleActionInterface::pressAction();
    auto* next = Current<CHoverButton>(window, "-CBT");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->accessibleDescription(), "Alt+C");
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(next)->actionInterface()->keyBindingsForAction(press),
        QStringList { "Alt+C" });
    Key(Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    Key(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(window->CurrentPageIndex(), 0);
    if (std::string_view(BREVANT_EDITION) != "intl")
        return;
    SwitchToFrench();
    Key(Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_EQ(Current<CHoverButton>(window, "-PBT")->accessibleDescription(), "Alt+R");
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(window->CurrentPageIndex(), 0);
}

/// Clicks the page where the picture draws the label of the control with the tag, through
/// whatever widget lies there, as the pointer would.
void ClickLabelOf(QWidget* page, NimWind* element)
{
    ASSERT_NE(element, nullptr);
    QWidget* control = element->Window();
    const QRect area = control->property("labelArea").toRect();
    ASSERT_FALSE(area.isEmpty()) << element->GetTag().ToString() << " has no label area";
    ASSERT_FALSE(area.intersects(QRect(control->mapTo(page, QPoint(0, 0)), control->size())));
    const QPoint at = area.center();
    QWidget* under = page->childAt(at);
    QWidget* target = under ? under : page;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(page, at));
}

// The label a toggle shows beside its box is as good as the box, for the mouse.
TEST_F(KeyboardAccessTest, ClickingAToggleLabelActsOnTheToggle)
{
    auto* personal = Current<PimToggleButton>(window, "rbtp");
    auto* company = Current<PimToggleButton>(window, "rbtc");
    ASSERT_EQ(personal->GetValue(), 1);
    ClickLabelOf(window->Page(0), company);
    EXPECT_EQ(company->GetValue(), 1);
    EXPECT_EQ(personal->GetValue(), 0);
    EXPECT_EQ(Focused(), company);

    // A check box flips with each click on its label; a field's label gives it the focus.
    const auto on = [&](int page, const char* tag) {
        return window->Page(page)->FindByTag(FieldTag(std::string_view(tag)));
    };
    ShowPage(3);
    auto* news = dynamic_cast<PimToggleButton*>(on(3, "INF1"));
    ASSERT_NE(news, nullptr);
    for (int expected : { 1, 0 }) {
        ClickLabelOf(window->Page(3), news);
        EXPECT_EQ(news->GetValue(), expected);
    }
    ShowPage(1);
    ClickLabelOf(window->Page(1), on(1, "FNAM"));
    EXPECT_EQ(TagOf(Focused()), "FNAM");
}

double Luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
        + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Measured as drawn: each side of the ring against the same pixels without it, on the page
// and on the bar of the buttons.
TEST_F(KeyboardAccessTest, TheFocusRingStandsOutThreeToOneFromWhatItIsDrawnOn)
{
    ASSERT_TRUE(TabTo("-CBT"));
    Key(Qt::Key_Space);
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    for (const char* tag : { "FNAM", "CTRY", "-CBT" }) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(TabTo(tag));
        elements::FocusRing* ring = nullptr;
        for (auto* found : window->CurrentPage()->findChildren<elements::FocusRing*>())
            ring = found->isVisible() && found->Target() == Focused() ? found : ring;
        ASSERT_NE(ring, nullptr);
        const QImage with = window->grab().toImage();
        ring->hide();
        const QImage without = window->grab().toImage();
        ring->show();
        const QRect place(ring->mapTo(window, QPoint(0, 0)), ring->size());
        const QPoint middle = place.center();
        double worst = 100;
        for (QPoint at :
            { QPoint(place.left() + 1, middle.y()), QPoint(place.right() - 1, middle.y()),
                QPoint(middle.x(), place.top() + 1), QPoint(middle.x(), place.bottom() - 1) })
            worst = std::min(worst, Contrast(with.pixel(at), without.pixel(at)));
        EXPECT_GE(worst, 3.0);
        std::cout << "[contrast] " << BREVANT_EDITION << " focus ring round " << tag << ": "
                  << worst << ":1\n";
    }
}

TEST_F(KeyboardAccessTest, EscapeStillRunsTheCancelCommand)
{
    platform::MessageBox::ClearShown();
    bool asked = false;
    // The Quit dialog is modal; it is closed as Register Now would close it.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    Key(Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_EQ(window->CurrentPageIndex(), 0);
}

const std::vector<std::vector<std::string>> kIntlOrder = {
    { "rbtp", "-Lng", "-QBT", "-LBT", "-CBT" },
    { "-SL1", "FNAM", "LNAM", "ADD1", "ADD2", "CITY", "STAT", "ZIPC", "CTRY", "PHON", "FAXX",
        "EMAL", "DAYS", "MNTH", "YEAR", "-QBT", "-PBT", "-CBT" },
    { "COMP", "-SL1", "FNAM", "LNAM", "ADD1", "ADD2", "CITY", "STAT", "ZIPC", "CTRY", "PHON",
        "FAXX", "EMAL", "DAYS", "MNTH", "YEAR", "-QBT", "-PBT", "-CBT" },
    // The survey's two columns, each down, then the two boxes under them.
    { "OCCU", "INDU", "INCM", "POPR", "HPUR", "INF1", "INF2", "INF3", "INF4", "INF5", "INF6",
        "INF7", "INF8", "NOFY", "SURV", "-QBT", "-PBT", "-CBT" },
    { ";MDR", "_CAL/Country", "_CAL/City", "_CAL/Access number", "_CAL/Number to dial", "-QBT",
        "-PBT", "-CBT" },
    // The internet comes first and is chosen, so the dial controls are off.
    { ";NET", "-QBT", "-PBT", "-CBT" },
    { "-OBT" },
};

const std::vector<std::vector<std::string>> kUsOrder = {
    { "rbtp", "-QBT", "-LBT", "-CBT" },
    { "-SL1", "FNAM", "LNAM", "ADD1", "ADD2", "CITY", "STAT", "ZIPC", "CTRY", "PHON", "FAXX",
        "EMAL", "DAYS", "MNTH", "YEAR", "-QBT", "-PBT", "-CBT" },
    { "COMP", "-SL1", "FNAM", "LNAM", "ADD1", "ADD2", "CITY", "STAT", "ZIPC", "CTRY", "PHON",
        "FAXX", "EMAL", "DAYS", "MNTH", "YEAR", "-QBT", "-PBT", "-CBT" },
    // The survey's two columns, each down, then the two boxes under them.
    { "OCCU", "INDU", "INCM", "POPR", "HPUR", "INF1", "INF2", "INF3", "INF4", "INF5", "INF6",
        "INF7", "INF8", "NOFY", "SURV", "-QBT", "-PBT", "-CBT" },
    { ";MDR", "LOCA", "dlpr", "-QBT", "-PBT", "-CBT" },
    { ";NET", "-QBT", "-PBT", "-CBT" },
    { "-OBT" },
};

TEST_F(KeyboardAccessTest, TabVisitsEveryControlOfEveryPageInReadingOrder)
{
    const auto& expected = std::string_view(BREVANT_EDITION) == "intl" ? kIntlOrder : kUsOrder;
    EXPECT_EQ(TabOrders(), expected);
}

// ---------------------------------------------------------------------------------------
// What a screen reader is told

struct Walked {
    QAccessibleInterface* iface;
    QWidget* widget;
};

void Walk(QAccessibleInterface* iface, std::vector<Walked>& out, int depth = 0)
{
    if (!iface || depth > 12)
        return;
    out.push_back({ iface, qobject_cast<QWidget*>(iface->object()) });
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), out, depth + 1);
}

bool IsInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

class AccessibilityWalkTest : public KeyboardAccessTest {
protected:
    /// Walks every page of the window as it is on show and checks what it exposes; gives per
    /// page the controls named and reachable by Tab out of all.
    void WalkEveryPage(const std::string& language)
    {
        for (int i = 0; i < window->PageCount(); ++i) {
            ShowPage(i);
            NimRegPage* page = window->Page(i);
            std::vector<Walked> walked;
            Walk(QAccessible::queryAccessibleInterface(window), walked);
            const std::vector<QWidget*> round = TabRound();
            const std::set<QWidget*> reachable(round.begin(), round.end());

            int interactive = 0;
            int named = 0;
            int byTab = 0;
            bool pageSeen = false;
            for (const Walked& w : walked) {
                const QAccessible::State state = w.iface->state();
                SCOPED_TRACE(language + " page " + std::to_string(i) + " " + TagOf(w.widget));
                EXPECT_FALSE(state.invisible) << "a hidden control is exposed";
                if (w.widget && !w.widget->isWindow()) {
                    EXPECT_TRUE(w.widget->isVisible());
                }
                if (w.widget == page) {
                    pageSeen = true;
                    EXPECT_FALSE(w.iface->text(QAccessible::Name).isEmpty());
                }
                for (int k = 0; k < window->PageCount(); ++k)
                    EXPECT_TRUE(k == i || w.widget != window->Page(k)) << "another page is exposed";
                // A panel that takes the focus is read by the heading over it.
                if (w.iface->role() == QAccessible::Grouping && w.iface->state().focusable) {
                    EXPECT_FALSE(w.iface->text(QAccessible::Name).isEmpty()) << "unnamed panel";
                }
                if (!IsInteractive(w.iface->role()))
                    continue;
                ++interactive;
                CheckControl(w);
                if (!w.iface->text(QAccessible::Name).isEmpty())
                    ++named;
                // A member of a group is reached by Tab onto the group, then the arrow keys.
                auto* element = dynamic_cast<NimWind*>(w.widget);
                auto* group
                    = element ? dynamic_cast<NimGroupWindow*>(element->GetParent()) : nullptr;
                bool groupReached = false;
                for (QWidget* stop : round)
                    groupReached = groupReached || (group && group->isAncestorOf(stop));
                // A control switched off (the dialer while another method is chosen) is
                // rightly passed over by Tab.
                if (reachable.count(w.widget) || groupReached || w.iface->state().disabled)
                    ++byTab;
            }
            EXPECT_TRUE(pageSeen);
            EXPECT_EQ(byTab, interactive);
            EXPECT_EQ(named, interactive);
            std::cout << "[counts] " << BREVANT_EDITION << " " << language << " page " << i
                      << ": reachable by Tab (group members by arrows) " << byTab << "/"
                      << interactive << ", named " << named << "/" << interactive << "\n";
        }
    }

    template <typename T> T* OnPage(int page, const char* tag)
    {
        auto* found
            = dynamic_cast<T*>(window->Page(page)->FindByTag(FieldTag(std::string_view(tag))));
        EXPECT_NE(found, nullptr) << tag;
        return found;
    }

    static void CheckControl(const Walked& w)
    {
        const QString name = w.iface->text(QAccessible::Name);
        NimWind* element = ElementOf(w.widget);
        ASSERT_NE(element, nullptr);
        const QString tag = QString::fromStdString(element->GetTag().ToString());
        EXPECT_FALSE(name.isEmpty()) << "no name";
        // Never an internal code: a tag, a method code, a bitmap word or a recorded "1".
        EXPECT_NE(name, tag);
        EXPECT_FALSE(name.startsWith(';')) << name.toStdString();
        EXPECT_NE(name, "1");
        EXPECT_FALSE(QRegularExpression("^[A-Z]{3,8}$").match(name).hasMatch())
            << name.toStdString();
        EXPECT_TRUE(w.iface->state().focusable);
        if (w.iface->role() != QAccessible::EditableText) {
            const QStringList actions = w.iface->actionInterface()->actionNames();
            const bool activates = actions.contains(QAccessibleActionInterface::pressAction())
                || actions.contains(QAccessibleActionInterface::toggleAction());
            EXPECT_TRUE(activates) << actions.join(',').toStdString();
        }

        if (auto* toggle = dynamic_cast<PimToggleButton*>(w.widget)) {
            const bool inGroup = dynamic_cast<NimGroupWindow*>(toggle->GetParent()) != nullptr;
            EXPECT_EQ(w.iface->role(), inGroup ? QAccessible::RadioButton : QAccessible::CheckBox);
            EXPECT_TRUE(w.iface->state().checkable);
            EXPECT_EQ(bool(w.iface->state().checked), toggle->GetValue() != 0);
            EXPECT_FALSE(w.iface->state().pressed);
        } else if (auto* popup = dynamic_cast<NimPopup*>(w.widget)) {
            EXPECT_EQ(w.iface->role(), QAccessible::ComboBox);
            EXPECT_EQ(w.iface->text(QAccessible::Value), popup->text());
        } else if (dynamic_cast<CHoverButton*>(w.widget)) {
            EXPECT_EQ(w.iface->role(), QAccessible::Button);
            EXPECT_FALSE(w.iface->state().pressed);
        }
        const Constraint* constraint = element->GetConstraint();
        const bool required = constraint && (constraint->GetFlags() & Constraint::kFlagRequired);
        // In the script's own words, as the constraint's message box says it.
        const QString requiredText
            = platform::FromAnsi(LookupString("Required", 2, "CNST")).trimmed();
        EXPECT_EQ(w.iface->text(QAccessible::Description) == requiredText, required)
            << name.toStdString() << " / " << w.iface->text(QAccessible::Description).toStdString()
            << " / " << w.widget->accessibleDescription().toStdString();
    }
};

TEST_F(AccessibilityWalkTest, EveryShippedPageNamesItsControlsAsTheyAreShown)
{
    WalkEveryPage("English");
    // The names are what the pictures say.
    EXPECT_EQ(OnPage<NimEdit>(1, "FNAM")->LineEdit()->accessibleName(), "First name");
    EXPECT_EQ(OnPage<CHoverButton>(1, "-CBT")->accessibleName(), "Continue");
    EXPECT_EQ(window->Page(1)->accessibleName(), "About you");
    if (std::string_view(BREVANT_EDITION) != "intl")
        return;
    ShowPage(window->CurrentPageIndex());
    SwitchToFrench();
    WalkEveryPage("French");
    EXPECT_EQ(OnPage<NimEdit>(1, "FNAM")->LineEdit()->accessibleName(), "Prénom");
    EXPECT_EQ(OnPage<CHoverButton>(1, "-CBT")->accessibleName(), "Continuer");
}

TEST_F(AccessibilityWalkTest, ThePageIsReadByItsTitleWhenItChanges)
{
    // Qt tells the screen reader of the page before its first control (a focus event on the
    // page); offscreen no reader listens, so the test reads what the page would tell it.
    ASSERT_TRUE(TabTo("-CBT"));
    Key(Qt::Key_Space);
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(QAccessible::Name), "About you");
    EXPECT_EQ(page->text(QAccessible::Description),
        "Tell us who you are. Verimont never passes your details on.");
    EXPECT_TRUE(window->CurrentPage()->isAncestorOf(Focused()));
    // The window holds only the page on show.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    int pages = 0;
    for (int i = 0; i < root->childCount(); ++i)
        pages += dynamic_cast<NimRegPage*>(root->child(i)->object()) ? 1 : 0;
    EXPECT_EQ(pages, 1);
}

} // namespace
