/*
 * Tests MessageBox in two ways: with answers supplied in advance, where no box may reach the
 * screen, and with real boxes answered by a simulated person. Show blocks while a real box is up,
 * so a Person must exist before the call; its timer fires inside the box's event loop, copies what
 * is shown and acts on it. The recorder, the queued answers, the list of shown boxes and the
 * default caption are static state shared by all tests. The fixture therefore resets them after
 * each one.
 */
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::MessageBox;
using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;
using Icon = MessageBox::Icon;

// Tries the active modal widget first and then falls back to any visible message box among the
// top-level windows. Returns null when there is none, which Person takes as a reason to look again
// on the next tick.
QMessageBox* DisplayedBox()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return box;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A copy of what a box displayed, taken while it was open, so tests can check it after Show has
// returned and the box has closed.
struct Seen {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat textFormat = Qt::AutoText;
    bool staysOnTop = false;
    bool applicationModal = false;
};

// Stands in for the person in front of the screen: waits for a box, notes what it shows and
// acts on it. A box the action leaves open is closed after a while, so no test hangs.
class Person {
public:
    // Starts looking every 5 ms at once, but the ticks arrive only while an event loop runs, which
    // is what Show provides while its box is open.
    explicit Person(std::function<void(QMessageBox&)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(5);
    }

    bool sawBox() const { return m_sawBox; }
    bool leftItOpen() const { return m_leftOpen; }
    const Seen& seen() const { return m_seen; }

private:
    void Look()
    {
        QMessageBox* box = DisplayedBox();
        if (!box)
            return;
        // A box is acted on once; later ticks that find the same one only check how long it has
        // been open. For a new box the pointer differs, or is null if the old box was deleted.
        if (box != m_actedOn) {
            m_sawBox = true;
            // Copied before the action runs, as the action usually closes the box.
            m_seen = Seen { box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                box->textFormat(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                box->windowModality() == Qt::ApplicationModal };
            m_actedOn = box;
            m_actedAt.start();
            m_act(*box);
        } else if (m_actedAt.hasExpired(2000)) {
            // The action didn't close the box within two seconds. Ending it with -1, which is no
            // standard button, lets Show return, and the test can then report the failure through
            // leftItOpen().
            m_leftOpen = true;
            box->done(-1);
        }
    }

    std::function<void(QMessageBox&)> m_act;
    QTimer m_timer;
    // Becomes null by itself when the box is destroyed, so a later box that happens to get the
    // same address still counts as new.
    QPointer<QMessageBox> m_actedOn;
    QElapsedTimer m_actedAt;
    Seen m_seen;
    bool m_sawBox = false;
    bool m_leftOpen = false;
};

// Builds an action for Person that clicks the given button. If the box has no such button nothing
// happens, the box stays open, and Person's time limit brings the mistake to light.
std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton which)
{
    return [which](QMessageBox& box) {
        if (QAbstractButton* button = box.button(which))
            button->click();
    };
}

// Builds an action for Person that presses a key. The event goes straight to the box and not to
// whichever widget has the focus, so the result doesn't depend on focus.
std::function<void(QMessageBox&)> Press(Qt::Key key)
{
    return [key](QMessageBox& box) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
    };
}

class MessageBoxFixture : public testing::Test {
protected:
    // The default caption outlives a test, so the value found here is put back in TearDown.
    void SetUp() override { m_savedCaption = MessageBox::DefaultCaption(); }
    void TearDown() override
    {
        // Also drops any answers a test queued but didn't use, which would otherwise answer the
        // next test's first box.
        MessageBox::RemoveRecorder();
        MessageBox::ClearShown();
        MessageBox::SetDefaultCaption(m_savedCaption);
    }

private:
    std::string m_savedCaption;
};

// Boxes answered by the hook. Any box that reaches the screen fails the test.
class MessageBoxRecorderTest : public MessageBoxFixture {
protected:
    void TearDown() override
    {
        EXPECT_FALSE(m_watchdog.sawBox()) << "a box was displayed";
        MessageBoxFixture::TearDown();
    }

    // Already running when the test body starts. It closes any box at once, so a test that wrongly
    // displays one fails in TearDown instead of hanging.
    Person m_watchdog { [](QMessageBox& box) { box.done(-1); } };
};

TEST_F(MessageBoxRecorderTest, RecordsEachBoxWithTheCaptionItWouldShow)
{
    MessageBox::SetDefaultCaption("Brevant Setup");
    MessageBox::InstallRecorder();
    // With no argument to InstallRecorder the answer is Ok, even for a Yes/No box that has no such
    // button. The recorder keeps the text as the bytes it was given, here with \xe9 unchanged.
    EXPECT_EQ(MessageBox::Show("caf\xe9?", "Title", Buttons::YesNo, Icon::Question), Answer::Ok);
    EXPECT_EQ(MessageBox::Show("second", ""), Answer::Ok);

    const auto& shown = MessageBox::ShownBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "caf\xe9?");
    EXPECT_EQ(shown[0].caption, "Title");
    EXPECT_EQ(shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(shown[0].icon, Icon::Question);
    EXPECT_EQ(shown[1].text, "second");
    // The second call passed an empty caption, so the default one is recorded. It also left out
    // the buttons and the icon, which gives Ok and None.
    EXPECT_EQ(shown[1].caption, "Brevant Setup");
    EXPECT_EQ(shown[1].buttons, Buttons::Ok);
    EXPECT_EQ(shown[1].icon, Icon::None);

    MessageBox::ClearShown();
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

TEST_F(MessageBoxRecorderTest, EveryBoxCarriesTheWizardsTitle)
{
    MessageBox::SetDefaultCaption("Brevant Setup");
    MessageBox::InstallRecorder();
    QWidget wizard;
    wizard.setWindowTitle("Ledgerline 5.5 Registration");
    // The window is never shown; its title alone replaces both the caption passed in and the empty
    // one. Once the owner is cleared, the third box is back to its own "Required".
    MessageBox::SetOwnerWindow(&wizard);
    MessageBox::Show("one", "Required");
    MessageBox::Show("two", "");
    MessageBox::SetOwnerWindow(nullptr);
    MessageBox::Show("three", "Required");

    const auto& shown = MessageBox::ShownBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Ledgerline 5.5 Registration");
    EXPECT_EQ(shown[1].caption, "Ledgerline 5.5 Registration");
    EXPECT_EQ(shown[2].caption, "Required");
    MessageBox::ClearShown();
}

TEST_F(MessageBoxRecorderTest, QueuedAnswersComeFirstInOrderThenTheDefault)
{
    // Cancel is the answer for when the queue is empty. Boxes 1 and 2 use up Yes and Retry in the
    // order they were queued, and boxes 3 and 4 both fall back to Cancel.
    MessageBox::InstallRecorder(Answer::Cancel);
    MessageBox::SetNextAnswer(Answer::Yes);
    MessageBox::SetNextAnswer(Answer::Retry);
    EXPECT_EQ(MessageBox::Show("1", "", Buttons::YesNoCancel), Answer::Yes);
    EXPECT_EQ(MessageBox::Show("2", "", Buttons::RetryCancel), Answer::Retry);
    EXPECT_EQ(MessageBox::Show("3", "", Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(MessageBox::Show("4", "", Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(MessageBox::ShownBoxes().size(), 4u);
}

TEST_F(MessageBoxRecorderTest, AQueuedAnswerKeepsTheNextBoxOffTheScreenWithoutARecorder)
{
    // No recorder is installed here, yet the queued answer is enough to keep the box from being
    // displayed, and the box is still added to the shown list.
    MessageBox::SetNextAnswer(Answer::No);
    EXPECT_EQ(MessageBox::Show("Continue?", "Setup", Buttons::YesNo), Answer::No);
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].text, "Continue?");
}

// Real boxes on the offscreen platform, answered by a stand-in person.
class MessageBoxDisplayTest : public MessageBoxFixture { };

TEST_F(MessageBoxDisplayTest, EachButtonGivesItsAnswer)
{
    using SB = QMessageBox::StandardButton;
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        SB click;
        Answer expected;
    };
    // Each row gives the buttons and icon asked for, what Qt's box must then carry, the button to
    // click and the answer that must come back. Each button of each set is clicked in some row.
    const Case cases[] = {
        { Buttons::Ok, Icon::None, SB::Ok, QMessageBox::NoIcon, SB::Ok, Answer::Ok },
        { Buttons::OkCancel, Icon::Information, SB::Ok | SB::Cancel, QMessageBox::Information,
            SB::Ok, Answer::Ok },
        { Buttons::OkCancel, Icon::Warning, SB::Ok | SB::Cancel, QMessageBox::Warning, SB::Cancel,
            Answer::Cancel },
        { Buttons::YesNo, Icon::Question, SB::Yes | SB::No, QMessageBox::Question, SB::Yes,
            Answer::Yes },
        { Buttons::YesNo, Icon::Critical, SB::Yes | SB::No, QMessageBox::Critical, SB::No,
            Answer::No },
        { Buttons::YesNoCancel, Icon::Question, SB::Yes | SB::No | SB::Cancel,
            QMessageBox::Question, SB::Yes, Answer::Yes },
        { Buttons::YesNoCancel, Icon::Question, SB::Yes | SB::No | SB::Cancel,
            QMessageBox::Question, SB::No, Answer::No },
        { Buttons::YesNoCancel, Icon::Question, SB::Yes | SB::No | SB::Cancel,
            QMessageBox::Question, SB::Cancel, Answer::Cancel },
        { Buttons::RetryCancel, Icon::Warning, SB::Retry | SB::Cancel, QMessageBox::Warning,
            SB::Retry, Answer::Retry },
        { Buttons::RetryCancel, Icon::Warning, SB::Retry | SB::Cancel, QMessageBox::Warning,
            SB::Cancel, Answer::Cancel },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A new Person for each row starts with nothing seen. It has to be made before Show, which
        // doesn't return until the box is closed.
        Person person(Click(c.click));
        Answer answer = MessageBox::Show("Insert the disk", "Setup", c.buttons, c.icon);
        // Stops the test here, because without a box the copied values below would only be
        // defaults.
        ASSERT_TRUE(person.sawBox()) << i;
        EXPECT_FALSE(person.leftItOpen()) << i;
        EXPECT_EQ(answer, c.expected) << i;
        EXPECT_EQ(person.seen().buttons, c.expectedButtons) << i;
        EXPECT_EQ(person.seen().icon, c.expectedIcon) << i;
        EXPECT_EQ(person.seen().text, "Insert the disk") << i;
        EXPECT_EQ(person.seen().title, "Setup") << i;
        EXPECT_TRUE(person.seen().staysOnTop) << i;
        EXPECT_TRUE(person.seen().applicationModal) << i;
    }
}

TEST_F(MessageBoxDisplayTest, EnterTakesTheFirstButtonAndEscapeBacksOut)
{
    struct Case {
        Buttons buttons;
        Qt::Key key;
        Answer expected;
    };
    // Escape gives Cancel where there is a Cancel button. A Yes/No box has none, so Escape means
    // No, and a box with only Ok answers Ok to either key.
    const Case cases[] = {
        { Buttons::Ok, Qt::Key_Return, Answer::Ok },
        { Buttons::Ok, Qt::Key_Escape, Answer::Ok },
        { Buttons::OkCancel, Qt::Key_Return, Answer::Ok },
        { Buttons::OkCancel, Qt::Key_Escape, Answer::Cancel },
        { Buttons::YesNo, Qt::Key_Return, Answer::Yes },
        { Buttons::YesNo, Qt::Key_Escape, Answer::No },
        { Buttons::YesNoCancel, Qt::Key_Return, Answer::Yes },
        { Buttons::YesNoCancel, Qt::Key_Escape, Answer::Cancel },
        { Buttons::RetryCancel, Qt::Key_Return, Answer::Retry },
        { Buttons::RetryCancel, Qt::Key_Escape, Answer::Cancel },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Person person(Press(cases[i].key));
        Answer answer = MessageBox::Show("Proceed?", "Setup", cases[i].buttons);
        ASSERT_TRUE(person.sawBox()) << i;
        EXPECT_FALSE(person.leftItOpen()) << i;
        EXPECT_EQ(answer, cases[i].expected) << i;
    }
}

TEST_F(MessageBoxDisplayTest, ShowsAnsiTextAsPlainTextUnderTheDefaultCaption)
{
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so the title
    // check below tells the two conversions apart. For 0xe9 both give the same letter.
    MessageBox::SetDefaultCaption("Brevant \x80");
    Person person(Click(QMessageBox::Ok));
    MessageBox::Show("caf\xe9 <b>1 < 2</b>", "");
    ASSERT_TRUE(person.sawBox());
    EXPECT_EQ(person.seen().title, QStringLiteral("Brevant \u20ac"));
    EXPECT_EQ(person.seen().text, QStringLiteral("caf\u00e9 <b>1 < 2</b>"));
    // Plain text makes the tags in the message appear as typed instead of turning the words bold.
    EXPECT_EQ(person.seen().textFormat, Qt::PlainText);
}

TEST_F(MessageBoxDisplayTest, RemovingTheRecorderDropsQueuedAnswers)
{
    MessageBox::InstallRecorder();
    MessageBox::SetNextAnswer(Answer::Yes);
    MessageBox::RemoveRecorder();

    // The person clicks No while the dropped answer was Yes, so a leftover in the queue would show
    // up as the wrong answer.
    Person person(Click(QMessageBox::No));
    EXPECT_EQ(MessageBox::Show("Again?", "Setup", Buttons::YesNo), Answer::No);
    EXPECT_TRUE(person.sawBox());
    // A box that was really displayed isn't added to the list once the recorder is gone.
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

} // namespace
