/*
 * Tests the reminder window both as it looks and as it answers. The first test shows it without
 * running it and inspects its title, flags, texts, buttons and picture. The second runs it as a
 * modal dialog once for each way of answering, with RunWith sending the click or key from inside
 * the dialog's event loop.
 */
#include "scheduler/ReminderDialog.h"

#include "platform/Resources.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Run blocks until the dialog closes, so the action is queued beforehand and fires once the event
// loop is turning. The action has to close the dialog, or Run does not return. It is tried even
// when the window was never exposed, after recording the failure.
int RunWith(ReminderDialog& dialog, std::function<void()> action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        if (!QTest::qWaitForWindowExposed(&dialog))
            ADD_FAILURE() << "the dialog never showed";
        action();
    });
    return dialog.Run();
}

// Finds a button by its object name, such as id1 for number 1. The result is null when there is no
// such button, which the first test uses to show that there is no third.
QPushButton* Button(ReminderDialog& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
}

TEST(ReminderDialogTest, ShowsTheReminderTextAndThePicture)
{
    ReminderDialog dialog("Brevant Deluxe");
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Reminder");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    auto text = dialog.findChild<QLabel*>("id1000");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Brevant Deluxe");
    EXPECT_EQ(Button(dialog, 1)->text(), "&Register Now");
    EXPECT_TRUE(Button(dialog, 1)->isDefault());
    EXPECT_EQ(Button(dialog, 2)->text(), "Remind Me &Later");
    EXPECT_FALSE(Button(dialog, 3));

    ASSERT_EQ(dialog.BitmapWindows().size(), 1u);
    QLabel* picture = dialog.BitmapWindows()[0];
    // A child widget counts as visible only once its window is shown, hence the call to show
    // above.
    EXPECT_TRUE(picture->isVisible());
    QPixmap expected;
    ASSERT_TRUE(expected.loadFromData(*platform::Resources::Bitmap("129")));
    EXPECT_EQ(expected.size(), QSize(421, 116));
    // Compared as images, because pixmaps have no equality operator.
    EXPECT_EQ(picture->pixmap().toImage(), expected.toImage());
}

TEST(ReminderDialogTest, ButtonsAndKeysGiveTheirResults)
{
    struct Case {
        const char* what;
        std::function<void(ReminderDialog&)> act;
        int result;
    };
    const Case cases[] = {
        { "Register Now",
            [](ReminderDialog& d) { QTest::mouseClick(Button(d, 1), Qt::LeftButton); },
            QDialog::Accepted },
        { "Remind Me Later",
            [](ReminderDialog& d) { QTest::mouseClick(Button(d, 2), Qt::LeftButton); },
            QDialog::Rejected },
        { "Enter", [](ReminderDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
            QDialog::Accepted },
        { "Escape", [](ReminderDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
            QDialog::Rejected },
        { "Alt+L", [](ReminderDialog& d) { QTest::keyClick(&d, Qt::Key_L, Qt::AltModifier); },
            QDialog::Rejected },
        { "Tab then Space",
            [](ReminderDialog& d) {
                d.activateWindow();
                // Without an active window there is no focus widget to send the keys to. Tab moves
                // from Register Now to Remind Me Later, so Space then gives the rejecting answer.
                if (QTest::qWaitForWindowActive(&d)) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                }
            },
            QDialog::Rejected },
    };
    for (const Case& c : cases) {
        ReminderDialog dialog("Brevant");
        EXPECT_EQ(RunWith(dialog, [&] { c.act(dialog); }), c.result) << c.what;
    }
}

} // namespace
