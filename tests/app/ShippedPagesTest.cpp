/*
 * Drives the wizard built from the edition's own resources, with real clicks and typing where it
 * can, and checks page order, field rules, refusals, language switching and on-screen geometry.
 * The fixture builds a new wizard before a test body runs, with message boxes recorded and the
 * sending channels replaced by ones that note the call and give a preset answer. Tests move with
 * Click, Type and Choose, then read the page index, the recorded boxes or the noted record. Code
 * that opens a blocking menu or dialog first queues a zero timer, whose callback inspects and
 * closes it from inside.
 */
#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/TestElements.h"
#include "app/WizardHost.h"
#include "elements/CHoverButton.h"
#include "elements/ColumnMenu.h"
#include "elements/Constraint.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "reminders/CancelRegMgr.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "support/TempEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ShippedPagesTest = testsupport::ShippedWizard<testsupport::ChannelHost>;
using testsupport::Choose;
using testsupport::Click;
using testsupport::Current;
using testsupport::FillPersonalDetails;
using testsupport::Type;

TEST_F(ShippedPagesTest, EveryPageRendersToAPictureForReview)
{
    // One folder per edition, so the pictures of one build do not overwrite those of another.
    QString folder = QStringLiteral(BREVANT_PAGES_OUTPUT "/") + BREVANT_EDITION;
    ASSERT_TRUE(QDir().mkpath(folder));
    // Indexes 0 to 6, the last being kThanksPage; the branch tests below rely on these numbers.
    ASSERT_EQ(window->PageCount(), 7);
    for (int i = 0; i < window->PageCount(); ++i) {
        // Each page is put on show as it is, without the checks of moving forward.
        for (int k = 0; k < window->PageCount(); ++k)
            window->Page(k)->Show(k == i);
        QImage image = window->grab().toImage();
        // The picture is in device pixels, so this holds at a scale factor of 1; at 2 the same
        // window would give 1280 by 920.
        EXPECT_EQ(image.size(), QSize(640, 460));
        EXPECT_TRUE(image.save(QString("%1/page%2.png").arg(folder).arg(i)));
    }
}

// Walks 0, 1, 3, 4, then back 3, 1, forward again to 4, and on to 6. Page 2 belongs to the company
// branch and page 5 to the internet method, so neither may turn up here.
TEST_F(ShippedPagesTest, ForwardThroughThePersonalBranchAndRegister)
{
    Click(window, "-CBT"); // Personal is on: the rule leads to the personal page
    ASSERT_EQ(window->CurrentPageIndex(), 1);

    // A required field blocks going forward, with its message, but not going back.
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    // Must stop the test when it fails, since back() on an empty list is undefined.
    ASSERT_FALSE(platform::MessageBox::ShownBoxes().empty());
    EXPECT_EQ(
        platform::MessageBox::ShownBoxes().back().text, "The selected field must be filled in");
    Click(window, "-PBT");
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    Click(window, "-CBT");

    FillPersonalDetails(window);
    Click(window, "-CBT"); // past the company page
    // The message after << is built only on failure; the refusal recorded above keeps back() valid
    // here.
    ASSERT_EQ(window->CurrentPageIndex(), 3) << platform::MessageBox::ShownBoxes().back().text;
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 4);
    Click(window, "-PBT"); // the marketing page leads back by the rule
    EXPECT_EQ(window->CurrentPageIndex(), 3);
    Click(window, "-PBT");
    // Going back from 3 has to find the branch that was taken, so it lands on 1 and not on the
    // neighbouring page 2.
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_EQ(Current<NimEdit>(window, "FNAM")->GetText(), "Ada");
    Click(window, "-CBT");
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 4);

    // The cast succeeds because ChannelHost creates a ChannelWindow, although the fixture holds it
    // as a RegWind.
    auto* channels = dynamic_cast<testsupport::ChannelWindow*>(window);
    // The default answer is false, a failed session, so this must be set before the click that
    // registers.
    channels->answer = true;
    Click(window, "-CBT"); // register by the chosen method: the modem by default
    // Comparing the whole list also proves that no other channel was tried and that the modem ran
    // once.
    EXPECT_EQ(channels->calls, std::vector<std::string> { "modem" });
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    // The window copied the record when the session ran, so the test sees what was handed to the
    // channel, not what the fields hold now.
    EXPECT_EQ(channels->modemRecord.GetString(FieldTag(std::string_view("LNAM"))), "Lovelace");
    EXPECT_EQ(
        channels->modemRecord.GetString(FieldTag(std::string_view("CTRY"))), "United Kingdom");
}

// The mirror of the personal branch: the same Continue on page 0 now leads to 2, and Back from the
// shared page 3 must return to 2 rather than 1.
TEST_F(ShippedPagesTest, TheCompanyBranchAndBackAgain)
{
    auto* company = Current<PimToggleButton>(window, "rbtc");
    ASSERT_NE(company, nullptr);
    QTest::mouseClick(company, Qt::LeftButton, {}, QPoint(5, 5));
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 2);
    Click(window, "-PBT");
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    // Going forward a second time without touching the toggle shows that the choice survived the
    // trip back.
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 2);
    Type(window, "COMP", "Verimont Software");
    FillPersonalDetails(window);
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3) << platform::MessageBox::ShownBoxes().back().text;
    Click(window, "-PBT"); // the hidden copy of the group remembers "Company"
    EXPECT_EQ(window->CurrentPageIndex(), 2);
}

// What one named constraint must hold. Flags are compared as a whole value, so an additional bit
// in the script fails the test.
struct ShippedRule {
    const char* name;
    std::uint32_t flags;
    std::int32_t minimum;
    std::int32_t maximum;
};

// The field rules every shipped script of the edition carries, the French one included.
void ExpectShippedRules()
{
    // A string_view compares the characters; comparing the two literals directly would compare
    // addresses.
    const bool us = std::string_view(BREVANT_EDITION) == "us";
    // The editions differ in four rows: the us one sets the flag on CITY, STAT and ZIPC, and
    // allows 50 characters for STAT and 70 for CTRY where the other allows 18 and 35. Rules are
    // looked up by name, so one that a script adds beyond this table is not noticed.
    const ShippedRule rules[] = { { "REQD", 1, 0, 32767 }, { "FNAM", 1, 0, 32 },
        { "LNAM", 1, 0, 32 }, { "COMP", 1, 0, 40 }, { "ADD1", 1, 0, 45 }, { "ADD2", 0, 0, 45 },
        { "CITY", us ? 1u : 0u, 0, 35 }, { "STAT", us ? 1u : 0u, 0, us ? 50 : 18 },
        { "ZIPC", us ? 1u : 0u, 0, 18 }, { "CTRY", 1, 0, us ? 70 : 35 }, { "PHON", 1, 0, 20 },
        { "FAXX", 0, 0, 20 }, { "EMAL", 0, 0, 64 }, { "DAYS", 1, 0, 32767 },
        { "MNTH", 1, 0, 32767 }, { "YEAR", 1, 0, 32767 } };
    for (const ShippedRule& rule : rules) {
        SCOPED_TRACE(rule.name);
        const Constraint* found = FindConstraint(rule.name);
        // Leaves this helper only: the remaining rules go unchecked, but the calling test carries
        // on after its call.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetFlags(), rule.flags);
        EXPECT_EQ(found->GetMinimum(), rule.minimum);
        EXPECT_EQ(found->GetMaximum(), rule.maximum);
    }
}

TEST_F(ShippedPagesTest, TheFieldRulesAreTheProductsTable)
{
    ExpectShippedRules();
    if (std::string_view(BREVANT_EDITION) != "intl")
        return;
    // Without a postcode, or with one of 13 characters, the customer goes on.
    Click(window, "-CBT");
    FillPersonalDetails(window);
    // Has to follow FillPersonalDetails, so that the value typed here is the one that stands when
    // the page is left.
    Type(window, "ZIPC", "");
    // 14 characters, within the 18 this edition allows for STAT.
    Type(window, "STAT", "Greater London");
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3) << platform::MessageBox::ShownBoxes().back().text;
    Click(window, "-PBT");
    // 13 characters against a maximum of 18.
    Type(window, "ZIPC", "1234567890123");
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3) << platform::MessageBox::ShownBoxes().back().text;

    // Two steps back, 3 to 1 to 0, because the language popup is on the first page.
    Click(window, "-PBT");
    Click(window, "-PBT");
    // The literal is split after \xE7 because a hex escape takes in all hex digits that follow,
    // and the "a" of "ais" is one.
    Choose(window, "-Lng",
        "Fran\xE7"
        "ais FR");
    // The choice is announced by hand, with 2 for French; the switch back to English in the last
    // test sends 1.
    window->HandleEvent(Current<NimPopup>(window, "-Lng"), evChoiceMade, 2);
    // Lets whatever the switch has queued run before the title and the rules are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(window->windowTitle(), QString::fromUtf8("Enregistrement de Ledgerline 5.5"));
    ExpectShippedRules();
}

// The record's code page is fixed: a name it cannot carry is refused, never sent as '?'.
TEST_F(ShippedPagesTest, ALetterTheRecordCannotCarryHoldsThePageEveryWay)
{
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    FillPersonalDetails(window);
    auto* first = Current<NimEdit>(window, "FNAM");
    // Set on the line edit as Unicode, since the Type helper takes a plain char string. Both the
    // Cyrillic letters and the Polish L with stroke lie outside the record's code page.
    first->LineEdit()->setText(QString::fromUtf8("\u0418\u0432\u0430\u043d \u0141ukasz"));
    auto* channels = dynamic_cast<testsupport::ChannelWindow*>(window);
    // A session would report success, so staying on page 1 below is due to the refusal and not to
    // a failed channel.
    channels->answer = true;

    // One way of leaving the page; the name only labels a failure in the trace.
    struct Leave {
        const char* name;
        std::function<void()> act;
    };
    // The last two send their event numbers straight to the window, as no button on this page is
    // clicked for them.
    const Leave ways[] = { { "Continue", [&] { Click(window, "-CBT"); } },
        { "Back", [&] { Click(window, "-PBT"); } },
        { "Register", [&] { window->HandleEvent(nullptr, 810, 0); } },
        { "Finish", [&] { window->HandleEvent(nullptr, 2999, 0); } } };
    for (const Leave& way : ways) {
        SCOPED_TRACE(way.name);
        // Cleared on each pass, so that the size of 1 below counts this way's box alone.
        platform::MessageBox::ClearShown();
        // The refusal selects the whole text; without this, the selection from the previous pass
        // would satisfy the check.
        first->LineEdit()->deselect();
        way.act();
        EXPECT_EQ(window->CurrentPageIndex(), 1);
        ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
        const auto& box = platform::MessageBox::ShownBoxes().back();
        EXPECT_NE(box.text.find("\"First name\" field holds characters that cannot be sent"),
            std::string::npos)
            << box.text;
        EXPECT_EQ(box.caption, window->windowTitle().toStdString()) << "the wizard's own title";
        EXPECT_EQ(first->LineEdit()->selectedText(), first->LineEdit()->text());
    }
    EXPECT_TRUE(channels->calls.empty());
    EXPECT_TRUE(window->isVisible());

    // Letters of the code page beyond Latin-1 go through as they are.
    first->LineEdit()->setText(QString::fromUtf8("\u017dofie \u0152uvre"));
    platform::MessageBox::ClearShown();
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3);
    // In Windows-1252 the capital Z with caron is byte 8E and the OE ligature 8C. No split is
    // needed here, because "o" and "u" are not hex digits.
    EXPECT_EQ(
        window->UserFields().GetString(FieldTag(std::string_view("FNAM"))), "\x8Eofie \x8Cuvre");
}

// Checks, while the popup's menu is open, that it and each of its sub-menus lie on the
// screen's available area; gives how many items could be reached.
int ReachableItems(NimPopup& popup, const QRect& area)
{
    int reached = 0;
    // Queued before OpenMenu, which must not return until the menu is hidden: the callback runs
    // inside that call and uses this function's locals by reference.
    QTimer::singleShot(0, [&] {
        ColumnMenu* menu = popup.Menu();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(area.contains(menu->geometry())) << popup.GetListName();
        for (int entry = 0; entry < menu->EntryCount(); ++entry) {
            // Entry rectangles are in the menu's own coordinates, while the area is in screen
            // coordinates.
            const QRect onScreen(
                menu->mapToGlobal(menu->EntryRect(entry).topLeft()), menu->EntryRect(entry).size());
            // An entry off the screen is not counted, nor are the items of its sub-menu, so the
            // caller's total then comes out too high and its comparison fails.
            if (!area.contains(onScreen))
                continue;
            ColumnMenu* sub = menu->SubMenu(entry);
            if (!sub) {
                ++reached;
                continue;
            }
            // Hovering opens the sub-menu without choosing anything, so the popup keeps its value.
            QTest::mouseMove(menu, menu->EntryRect(entry).center());
            EXPECT_EQ(menu->OpenSubMenu(), sub);
            EXPECT_TRUE(area.contains(sub->geometry()))
                << menu->EntryText(entry).toStdString() << " at " << sub->geometry().y() << "+"
                << sub->geometry().height();
            for (int item = 0; item < sub->EntryCount(); ++item) {
                const QRect r(
                    sub->mapToGlobal(sub->EntryRect(item).topLeft()), sub->EntryRect(item).size());
                reached += area.contains(r) ? 1 : 0;
            }
        }
        // Ends OpenMenu; without it the test would hang there.
        menu->hide();
    });
    popup.OpenMenu();
    return reached;
}

// Long lists (states and provinces, countries) fit whatever screen the wizard is on; the
// screen is the offscreen platform's, sized by the test's configuration.
TEST_F(ShippedPagesTest, EveryChoiceMenuFitsTheScreen)
{
    const QRect area = window->screen()->availableGeometry();
    // When the configuration names a size, it must be the one in force: "800x600" requires an
    // available area of exactly 800 by 600. Otherwise the test could pass on a roomier screen than
    // intended.
    if (const QByteArray size = qgetenv("BREVANT_TEST_SCREEN"); !size.isEmpty()) {
        ASSERT_EQ(QString("%1x%2").arg(area.width()).arg(area.height()), QString(size));
    }
    window->show();
    Click(window, "-CBT");
    for (const char* tag : { "STAT", "CTRY", "DAYS", "MNTH", "YEAR" }) {
        auto* popup = Current<NimPopup>(window, tag);
        // A tag that is not a popup on this edition's page is passed over.
        if (!popup)
            continue;
        SCOPED_TRACE(tag);
        int items = 0;
        // A sub-menu counts for its items and not for itself: two plain entries and one sub-menu
        // of ten make 12, the same way ReachableItems counts.
        for (int entry = 0; entry < popup->Menu()->EntryCount(); ++entry) {
            ColumnMenu* sub = popup->Menu()->SubMenu(entry);
            items += sub ? sub->EntryCount() : 1;
        }
        EXPECT_EQ(ReachableItems(*popup, area), items);
    }
}

// The window has no caption bar and one size: a window manager may not stretch it, and any
// point that is not a control moves it.
TEST_F(ShippedPagesTest, TheWindowKeepsItsSizeAndMovesByItsPicture)
{
    window->show();
    EXPECT_EQ(window->minimumSize(), QSize(640, 460));
    EXPECT_EQ(window->maximumSize(), QSize(640, 460));
    // The native window exists only once the widget has been shown; its limits are the ones a
    // window manager gets to see.
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->minimumSize(), window->windowHandle()->maximumSize());

    Click(window, "-CBT");
    // A point of the page's picture with no control over it, then a control.
    const QPoint free(300, 380);
    QWidget* picture = window->childAt(free);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(window->CurrentPage()->Window()->isAncestorOf(picture)
        || picture == window->CurrentPage()->Window());
    ASSERT_EQ(qobject_cast<QAbstractButton*>(picture), nullptr);
    const QPoint start = window->pos();
    // The mouse helpers take positions local to the widget they are given, so the window's point
    // is converted first.
    const QPoint at = picture->mapFrom(window, free);
    QTest::mousePress(picture, Qt::LeftButton, {}, at);
    QTest::mouseMove(picture, at + QPoint(40, 30));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, at + QPoint(40, 30));
    EXPECT_EQ(window->pos(), start + QPoint(40, 30));

    QLineEdit* name = Current<NimEdit>(window, "FNAM")->LineEdit();
    // The same drag of 40 by 30, from (5, 5) to (45, 35), now over an edit field; the window must
    // stay where the first drag left it.
    QTest::mousePress(name, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(name, QPoint(45, 35));
    QTest::mouseRelease(name, Qt::LeftButton, {}, QPoint(45, 35));
    EXPECT_EQ(window->pos(), start + QPoint(40, 30));
}

// Boxes come up over the wizard and carry its title, not the program's name.
TEST_F(ShippedPagesTest, MessageBoxesSitOnTheWizardUnderItsTitle)
{
    window->show();
    // Moves the wizard off its initial place, so that a box centred on it can be told from one
    // placed elsewhere.
    window->move(40, 30);
    // The fixture's recorder stands in for real boxes; this test needs one on the screen to
    // measure.
    platform::MessageBox::RemoveRecorder();
    QString title;
    QPoint centre;
    // Show blocks while the box is open, so the title and position are read from within and the
    // box is closed here to let Show return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        centre = box->frameGeometry().center();
        box->close();
    });
    platform::MessageBox::Show("There is no line available.", {});
    EXPECT_EQ(title, window->windowTitle());
    // Two pixels of slack, summed over both axes, for the rounding of the integer centres.
    EXPECT_LE((centre - window->frameGeometry().center()).manhattanLength(), 2);
}

// The Quit and Later dialog lies within the wizard's width and shows its whole question.
TEST_F(ShippedPagesTest, TheQuitDialogFitsInsideTheWizard)
{
    window->show();
    QRect dialogFrame;
    bool questionFits = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogFrame = dialog->frameGeometry();
        if (auto* question = dialog->findChild<QLabel*>("id6002")) {
            // The rectangle the wrapped text needs at the label's present width; too long a
            // question grows beyond the label's height. If the label is not found, questionFits
            // stays false and the test fails.
            const QRect needed = question->fontMetrics().boundingRect(question->contentsRect(),
                Qt::TextWordWrap | question->alignment(), question->text());
            questionFits = question->contentsRect().contains(needed);
        }
        // The caption is measured with its "&", slightly wider than it is drawn, so the check errs
        // on the strict side. The click is queued rather than made at once, so the loop ends
        // before the dialog closes.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                << button->text().toStdString();
            // The buttons carry mnemonics ("&Register Now").
            if (QString(button->text()).remove('&') == "Register Now")
                QTimer::singleShot(0, button, &QAbstractButton::click);
        }
    });
    // Opens the dialog and comes back after the queued click, so the values captured above are set
    // by the time they are checked.
    window->HandleEvent(nullptr, 811, 0);
    EXPECT_LE(dialogFrame.width(), window->width());
    EXPECT_TRUE(questionFits);
    // Choosing to register after all must not leave the program quitting.
    EXPECT_FALSE(window->QuitPosted());
}

TEST_F(ShippedPagesTest, LanguageSwitchThereAndBackKeepsTheEntries)
{
    if (std::string_view(BREVANT_EDITION) != "intl")
        GTEST_SKIP() << "only the international edition ships a second language";
    // Leaves an entry on page 1 before the switch, to be found again after each change of
    // language.
    Click(window, "-CBT");
    Type(window, "FNAM", "Ada");
    Click(window, "-PBT");

    auto* selector = Current<NimPopup>(window, "-Lng");
    ASSERT_NE(selector, nullptr);
    Choose(window, "-Lng",
        "Fran\xE7"
        "ais FR");
    window->HandleEvent(selector, evChoiceMade, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Enregistrement de Ledgerline 5.5"));
    EXPECT_EQ(Current<NimPopup>(window, "-Lng")->GetValueText(),
        "Fran\xE7"
        "ais FR");
    // The customer sees the language's name, not the code the switch reads.
    EXPECT_EQ(Current<NimPopup>(window, "-Lng")->text(), QString::fromUtf8("Fran\u00e7ais"));
    // Qt's own boxes and dialogs speak French too.
    EXPECT_EQ(QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::Cancel)
                  .button(QMessageBox::Cancel)
                  ->text(),
        "Annuler");
    // Asks for Qt's own text directly, which comes out in French only while a translation for it
    // is installed.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Enregistrer sous");
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_EQ(Current<NimEdit>(window, "FNAM")->GetText(), "Ada");
    // A required field says so in French, without the blank the table keeps after a number.
    EXPECT_EQ(Current<NimEdit>(window, "FNAM")->accessibleDescription(), "Obligatoire");
    // The refusal of a letter the record cannot carry is French too.
    platform::MessageBox::ClearShown();
    FillPersonalDetails(window);
    Current<NimEdit>(window, "FNAM")
        ->LineEdit()
        ->setText(QString::fromUtf8("\u0418\u0432\u0430\u043d"));
    Click(window, "-CBT");
    ASSERT_FALSE(platform::MessageBox::ShownBoxes().empty());
    // The recorded text is in ANSI bytes and the expected text in UTF-8, so both are turned into
    // QString before they are compared.
    EXPECT_TRUE(platform::FromAnsi(platform::MessageBox::ShownBoxes().back().text)
                    .contains(QString::fromUtf8("ne peuvent pas être envoyés")))
        << platform::MessageBox::ShownBoxes().back().text;
    // Back refuses a letter the record cannot carry just as Continue does, so the name must be
    // mended before the page can be left.
    Current<NimEdit>(window, "FNAM")->LineEdit()->setText("Ada");
    Click(window, "-PBT");

    Choose(window, "-Lng", "English EN");
    window->HandleEvent(Current<NimPopup>(window, "-Lng"), evChoiceMade, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), "Ledgerline 5.5 Registration");
    EXPECT_EQ(window->PageCount(), 7);
    // Shows that Qt's French texts are taken out again, not merely covered for the wizard's own
    // pages.
    EXPECT_EQ(QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::Cancel)
                  .button(QMessageBox::Cancel)
                  ->text(),
        "Cancel");
    Click(window, "-CBT");
    EXPECT_EQ(Current<NimEdit>(window, "FNAM")->GetText(), "Ada");
}

} // namespace
