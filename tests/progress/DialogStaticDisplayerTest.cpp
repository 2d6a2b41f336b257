/*
 * Checks the displayer that writes into a label of a dialog, found by its control number. Each
 * output takes the place of the last, strings keep a minimum interval, and a control or dialog
 * that is not there turns every call into nothing. The clock is held and pauses are scaled to zero
 * where the interval is measured, so the wait can be read off the clock without being sat through.
 */
#include "progress/DialogStaticDisplayer.h"

#include "comms/QStringPrinter.h"

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "support/TestTime.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Clock;
using platform::Pause;

// The progress dialog's layout: a status line 2012 beside an icon 2013.
struct StatusDialog {
    // The displayer finds a control by its object name, "id" followed by the number, so these
    // names must match the numbers passed to it.
    StatusDialog()
        : dialog(std::make_unique<QWidget>())
        , status(new QLabel("Status", dialog.get()))
        , icon(new QLabel("icon", dialog.get()))
    {
        status->setObjectName("id2012");
        icon->setObjectName("id2013");
    }

    std::unique_ptr<QWidget> dialog;
    // Both labels are children of the dialog and are deleted with it, so neither pointer may be
    // used after dialog is reset.
    QLabel* status;
    QLabel* icon;
};

class DialogStaticDisplayerTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;
    testsupport::ScaledPauses m_pauses;

    void TearDown() override
    {
        m_clock.Set(std::nullopt);
        m_pauses.SetFactor(1.0);
    }
};

TEST_F(DialogStaticDisplayerTest, ShowsOnlyTheLatestTextOnTheStatusLine)
{
    m_clock.Set(20'000);
    m_pauses.SetFactor(0.0);
    StatusDialog ui;
    DialogStaticDisplayer status(ui.dialog.get(), 2012);
    status.SetClearFirst(true);
    status.SetMinInterval(15);

    status.WriteString("Checking for modem", true);
    EXPECT_EQ(ui.status->text(), "Checking for modem");
    // Bytes are in the Western code page: 0x80 is the euro sign, 0xE9 an accented e.
    status.WriteString("Caf\xE9 \x80", true);
    EXPECT_EQ(ui.status->text(), QString::fromUtf8("Café €"));
    status.Clear();
    EXPECT_EQ(ui.status->text(), "");
    // The label beside it must stay as it was: only the control asked for is written to.
    EXPECT_EQ(ui.icon->text(), "icon");
    // The first text goes out at 20'000 and the second waits out the interval. 15 counts tenths of
    // a second, so that adds 1'500; Clear adds nothing.
    EXPECT_EQ(status.LastWriteTime(), 21'500);
}

TEST_F(DialogStaticDisplayerTest, EveryOutputReplacesTheText)
{
    StatusDialog ui;
    DialogStaticDisplayer status(ui.dialog.get(), 2012);
    // Clear-first is off here, yet b still replaces a, whereas an edit control would append it.
    status.WriteChar('a');
    status.WriteChar('b');
    EXPECT_EQ(ui.status->text(), "b");
    // Without clear-first the line end is itself an output and replaces the text.
    status.WriteString("Dialling", true);
    EXPECT_EQ(ui.status->text(), "\r\n");
}

TEST_F(DialogStaticDisplayerTest, WithoutItsControlDoesNothing)
{
    struct Case {
        const char* name;
        int controlId;
        std::function<void(StatusDialog&)> arrange;
    };
    // The second case does have a label named id0, so it shows that 0 is turned down as a number
    // and not merely left unfound. The third finds a control, but a line edit is not a label.
    const Case cases[] = {
        { "no such control", 2020, [](StatusDialog&) {} },
        { "id 0 names none", 0, [](StatusDialog& ui) { ui.status->setObjectName("id0"); } },
        { "not a static control", 2030,
            [](StatusDialog& ui) {
                (new QLineEdit("edit", ui.dialog.get()))->setObjectName("id2030");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusDialog ui;
        c.arrange(ui);
        DialogStaticDisplayer status(ui.dialog.get(), c.controlId);
        status.WriteString("Connecting", true);
        status.Clear();
        EXPECT_EQ(ui.status->text(), "Status");
        EXPECT_EQ(ui.icon->text(), "icon");
        // Only the last case creates a line edit; the others skip this check.
        if (auto* edit = ui.dialog->findChild<QLineEdit*>()) {
            EXPECT_EQ(edit->text(), "edit");
        }
    }

    // There is nothing to compare without a dialog: the calls only have to return.
    DialogStaticDisplayer noDialog(nullptr, 2012);
    noDialog.WriteString("Connecting", true);
    noDialog.Clear();

    // The dialog may go before its displayer.
    StatusDialog closed;
    DialogStaticDisplayer orphan(closed.dialog.get(), 2012);
    // Deletes the labels too, so what follows asks the displayer alone. It must notice that its
    // dialog is gone and answer null.
    closed.dialog.reset();
    EXPECT_EQ(orphan.Dialog(), nullptr);
    orphan.WriteString("Cancelled", true);
    orphan.Clear();
}

} // namespace
