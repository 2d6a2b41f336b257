/*
 * Checks the progress dialog built from a template: its layout, its Cancel button, its icon
 * animation, the title and border it draws itself, and what a screen reader is told. The dialog
 * never closes itself: a press on Cancel, Escape or the close box raises the caller's flag and
 * changes the status line, and the window stays until its owner destroys it. Most tests create it
 * over a shown parent window and look its controls up by number. Animation is driven by calls to
 * Animate against a held clock, so no test waits for an icon to change.
 */
#include "progress/StatusDialog.h"

#include "comms/QStringPrinter.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "progress/DialogControl.h"
#include "progress/DialogStaticDisplayer.h"
#include "record/FieldTag.h"
#include "script/NimStringTable.h"
#include "support/ScreenReaderBus.h"
#include "support/TestTime.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using platform::Clock;

constexpr int kTemplate = 2011;
// A loaded string table labels the button with its string of this same number.
constexpr int kCancel = 2;
constexpr int kStatus = 2012;
constexpr int kIcon = 2013;

// Kept in a static because the accessibility handler is a plain function pointer: its lambda can
// capture nothing and needs a place to write to.
std::vector<std::pair<QAccessible::Event, QString>>& HeardEvents()
{
    static std::vector<std::pair<QAccessible::Event, QString>> heard;
    return heard;
}

class StatusDialogTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;

    void SetUp() override
    {
        m_parent.resize(640, 460);
        m_parent.show();
    }
    // String tables live in one shared manager. Left there, the label "Stop" would turn up in
    // later tests that expect "Cancel".
    void TearDown() override
    {
        m_clock.Set(std::nullopt);
        ClearStringTables();
    }

    // The caller owns the dialog although it has a Qt parent. It must go before m_parent does, and
    // it does so as a local of the test body.
    std::unique_ptr<StatusDialog> Create()
    {
        auto dialog = std::make_unique<StatusDialog>(kTemplate, &m_parent);
        EXPECT_TRUE(dialog->CreateDialog());
        return dialog;
    }

    static QPushButton* Cancel(StatusDialog& d)
    {
        // Null when the control is missing or of another class, so the layout test asserts on all
        // three controls before it uses them.
        return qobject_cast<QPushButton*>(FindDialogControl(&d, kCancel));
    }
    static QLabel* Label(StatusDialog& d, int id)
    {
        return qobject_cast<QLabel*>(FindDialogControl(&d, id));
    }
    // The label carries the number of its icon as a property; without that property this gives 0.
    static int ShownIcon(StatusDialog& d) { return Label(d, kIcon)->property("iconId").toInt(); }

    QWidget m_parent;
};

TEST_F(StatusDialogTest, BuildsTheTemplateInTheFontsDialogUnits)
{
    auto dialog = Create();
    ASSERT_NE(Cancel(*dialog), nullptr);
    ASSERT_NE(Label(*dialog, kStatus), nullptr);
    ASSERT_NE(Label(*dialog, kIcon), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The parent has no title in this test, so the dialog has none either.
    EXPECT_EQ(dialog->windowTitle(), "");
    EXPECT_EQ(Cancel(*dialog)->text(), "Cancel");
    EXPECT_EQ(Label(*dialog, kStatus)->text(), "Status");
    EXPECT_EQ(ShownIcon(*dialog), 2021);
    // The number alone would not show that a picture was loaded.
    EXPECT_FALSE(Label(*dialog, kIcon)->pixmap().isNull());

    // Laid out in the template's proportions: the button centred, the text right of the icon.
    const QRect button = Cancel(*dialog)->geometry();
    // Two pixels of slack cover the rounding from dialog units to whole pixels.
    EXPECT_NEAR(button.center().x(), dialog->width() / 2, 2);
    EXPECT_GT(Label(*dialog, kStatus)->x(), Label(*dialog, kIcon)->geometry().right());
    EXPECT_GT(button.y(), Label(*dialog, kStatus)->geometry().bottom());
    // The session's longest status line fits the status control at the template font.
    const QFontMetrics metrics(Label(*dialog, kStatus)->font());
    EXPECT_LE(
        metrics.horizontalAdvance("Sending your information"), Label(*dialog, kStatus)->width());
    EXPECT_GE(button.height(), metrics.height());
}

TEST_F(StatusDialogTest, AMissingTemplateBuildsNothing)
{
    StatusDialog dialog(9999, nullptr);
    EXPECT_FALSE(dialog.CreateDialog());
    EXPECT_EQ(FindDialogControl(&dialog, kCancel), nullptr);
}

TEST_F(StatusDialogTest, CancelIsLabelledFromTheTableAndOnlyRaisesTheFlag)
{
    // String 2 becomes the button's label and string 1 the status text after a press, in place of
    // the built-in "Cancel" and "Cancelled".
    auto table = std::make_unique<NimStringTable>(FieldTag("STAT"), FieldTag("ENGL"));
    table->Add(2, "Stop");
    table->Add(1, "Stopped by you");
    StringTableMgr::Instance().Append(std::move(table));
    // The session disables the wizard behind the dialog; Cancel must still be heard.
    m_parent.setEnabled(false);
    auto dialog = Create();
    DialogStaticDisplayer* status = dialog->CreateStatusDisplayer(kStatus);
    ASSERT_NE(status, nullptr);
    // As the session writes it: each text in place of the last.
    status->SetClearFirst(true);
    status->SetClearFirst(true);
    bool cancelled = false;
    dialog->SetCancelFlag(&cancelled);

    EXPECT_EQ(Cancel(*dialog)->text(), "Stop");
    EXPECT_TRUE(Cancel(*dialog)->isEnabled());
    QTest::mouseClick(Cancel(*dialog), Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Label(*dialog, kStatus)->text(), "Stopped by you");
    EXPECT_TRUE(dialog->isVisible());

    // Destroying the dialog enables the parent again, even though it was the test that disabled
    // it.
    dialog.reset();
    EXPECT_TRUE(m_parent.isEnabled());
}

TEST_F(StatusDialogTest, OnlyTheOwnerClosesIt)
{
    auto dialog = Create();
    dialog->CreateStatusDisplayer(kStatus)->SetClearFirst(true);
    bool cancelled = false;
    dialog->SetCancelFlag(&cancelled);

    // Enter must not count as a press, whether it goes to the dialog or straight to the button; a
    // dialog's default button would normally take it.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QTest::keyClick(Cancel(*dialog), Qt::Key_Enter);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Label(*dialog, kStatus)->text(), "Status");

    // Escape and the close box stand for Cancel.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Label(*dialog, kStatus)->text(), "Cancelled");
    // Lowered by hand, so that the close box has to raise it again by itself.
    cancelled = false;
    dialog->close();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(StatusDialogTest, AnimationStepsAtMostEveryTwoSecondsAndWraps)
{
    m_clock.Set(100'000);
    auto dialog = Create();
    // Before an animation is started, Animate leaves the template's icon alone.
    dialog->Animate();
    EXPECT_EQ(ShownIcon(*dialog), 2021);

    // The first icon shows at once, and the two seconds count from here.
    dialog->StartAnimation(kIcon, 2017, 2018);
    EXPECT_TRUE(dialog->IsAnimating());
    EXPECT_EQ(ShownIcon(*dialog), 2017);
    struct Step {
        std::int64_t advance;
        int icon;
    };
    // 1'999 ms is too early and one more makes the step. Two waits of 1'000 add up to the next,
    // which wraps to 2017. After 5'000 there is still just one step, to 2018, where two would have
    // ended on 2017 again. The count then restarts from that late step, so 0 changes nothing and
    // 2'000 does.
    const Step steps[] = {
        { 1'999, 2017 },
        { 1, 2018 },
        { 1'000, 2018 },
        { 1'000, 2017 },
        { 5'000, 2018 },
        { 0, 2018 },
        { 2'000, 2017 },
    };
    for (const Step& step : steps) {
        m_clock.Advance(step.advance);
        dialog->Animate();
        EXPECT_EQ(ShownIcon(*dialog), step.icon) << "after " << step.advance;
        EXPECT_EQ(dialog->CurrentIcon(), step.icon);
    }

    // Icon 0 stops the animation and keeps the picture showing; another number, as below, is shown
    // in its place.
    dialog->StopAnimation(0);
    EXPECT_FALSE(dialog->IsAnimating());
    // Time enough for five steps, so an animation still running would have moved.
    m_clock.Advance(10'000);
    dialog->Animate();
    EXPECT_EQ(ShownIcon(*dialog), 2017);
    dialog->StopAnimation(2014);
    EXPECT_EQ(ShownIcon(*dialog), 2014);
}

TEST_F(StatusDialogTest, AMissingIconOrControlLeavesTheDialogAsItWas)
{
    auto dialog = Create();
    // An unknown icon keeps the old one, and an unknown control leaves the real icon untouched.
    dialog->SetIcon(kIcon, 9999);
    EXPECT_EQ(ShownIcon(*dialog), 2021);
    dialog->SetIcon(4242, 2014);
    EXPECT_EQ(ShownIcon(*dialog), 2021);
    EXPECT_EQ(dialog->CreateStatusDisplayer(0), nullptr);
}

TEST_F(StatusDialogTest, EveryStageHasItsArtwork)
{
    for (int id : { 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2035 }) {
        SCOPED_TRACE(id);
        const auto bytes = platform::Resources::Icon(id);
        // Asserted because the bytes are used next; the first icon missing ends the test.
        ASSERT_TRUE(bytes.has_value());
        const QImage image = QImage::fromData(*bytes);
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

// Without a window manager a window has no frame: the dialog draws its own title and border,
// and is known by that title.
TEST_F(StatusDialogTest, DrawsItsOwnTitleAndBorderAndIsNamedByIt)
{
    // Set before the dialog is created, which takes its title from the parent.
    m_parent.setWindowTitle(QStringLiteral("Ledgerline 5.5 Registration"));
    auto dialog = Create();
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowTitle(), "Ledgerline 5.5 Registration");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(dialog.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), "Ledgerline 5.5 Registration");

    const int title = dialog->TitleHeight();
    // The bar has to be taller than one line of text, or the title would not fit with a margin.
    EXPECT_GT(title, QFontMetrics(dialog->font()).height());
    // The controls have to start below the bar, or the title would be painted behind them.
    for (QWidget* control :
        { static_cast<QWidget*>(Cancel(*dialog)), static_cast<QWidget*>(Label(*dialog, kStatus)),
            static_cast<QWidget*>(Label(*dialog, kIcon)) })
        EXPECT_GE(control->y(), title) << "a control under the title";
    const QImage shown = dialog->grab().toImage();
    const QPalette& colours = dialog->palette();
    // The mask drops the alpha byte, so only red, green and blue are compared with the palette.
    const auto at = [&](int x, int y) { return shown.pixel(x, y) & 0xFFFFFF; };
    const auto colour
        = [&](QPalette::ColorRole role) { return colours.color(role).rgb() & 0xFFFFFF; };
    // The top and left edges carry the border. Three pixels in is past the border but short of the
    // title text: halfway down the bar it shows the highlight, and two pixels below the bar the
    // plain window.
    EXPECT_EQ(at(shown.width() / 2, 0), colour(QPalette::Shadow));
    EXPECT_EQ(at(0, shown.height() / 2), colour(QPalette::Shadow));
    EXPECT_EQ(at(3, title / 2), colour(QPalette::Highlight));
    EXPECT_EQ(at(3, title + 2), colour(QPalette::Window));
}

TEST_F(StatusDialogTest, TheStatusLineIsReadAsAStatusAndAFailureAsAnAlert)
{
    auto dialog = Create();
    DialogStaticDisplayer* status = dialog->CreateStatusDisplayer(kStatus);
    ASSERT_NE(status, nullptr);
    // As the session writes it: each text in place of the last.
    status->SetClearFirst(true);
    // Taken once and kept: the same interface must report the new role and text after every write.
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(Label(*dialog, kStatus));
    ASSERT_NE(line, nullptr);
    status->WriteString("Dialing Call", true);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
    EXPECT_EQ(line->text(QAccessible::Name), "Dialing Call");
    // Writes the text and makes the line an alert in one call; the role lasts until the next text
    // is written.
    dialog->ShowFailure("Connection failed");
    EXPECT_EQ(line->role(), QAccessible::AlertMessage);
    EXPECT_EQ(line->text(QAccessible::Name), "Connection failed");
    // The next text is a status again.
    status->WriteString("Hanging up", true);
    EXPECT_EQ(line->role(), QAccessible::StatusBar);
}

// Qt tells only a screen reader that listens; on a private X server and bus one does.
TEST_F(StatusDialogTest, AScreenReaderHearsEveryStatusAndTheFailureAsAnAlert)
{
    if (!testsupport::ScreenReaderListens())
        GTEST_SKIP() << "no screen reader's bus: run under tests/app/screen/a11y-bus-run.sh";
    auto dialog = Create();
    DialogStaticDisplayer* status = dialog->CreateStatusDisplayer(kStatus);
    status->SetClearFirst(true);
    // Drops what was heard while the dialog was being built, along with anything left from an
    // earlier run.
    HeardEvents().clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        // Events from objects other than labels are passed over. The text is read as the event
        // arrives, so each entry holds what the line showed at that moment.
        if (auto* shown = qobject_cast<QLabel*>(event->object()))
            HeardEvents().push_back({ event->type(), shown->text().trimmed() });
    });
    status->WriteString("Dialing Call", true);
    status->WriteString("Connected", true);
    dialog->ShowFailure("Connection failed");
    // Removed before the comparison, so that no later event is added to the list.
    QAccessible::installUpdateHandler(nullptr);
    // An ordinary status is heard once. The failure is heard three times: as a changed name, as
    // the alert, and as a changed name again. The order counts, since the lists are compared entry
    // by entry.
    const std::vector<std::pair<QAccessible::Event, QString>> expected = {
        { QAccessible::NameChanged, "Dialing Call" },
        { QAccessible::NameChanged, "Connected" },
        { QAccessible::NameChanged, "Connection failed" },
        { QAccessible::Alert, "Connection failed" },
        { QAccessible::NameChanged, "Connection failed" },
    };
    EXPECT_EQ(HeardEvents(), expected);
}

} // namespace
