/*
 * Applies numbered dialog templates to bare QDialogs and reads the result back from the child
 * labels and the window title. Every case gets its own dialog, so nothing carries over from one
 * number to the next. The title cases also set MessageBox's owner window, which is shared static
 * state, before Apply and clear it again straight after.
 */
#include "desktop/DialogTemplate.h"

#include "platform/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using platform::MessageBox;

// The labels of the dialog that name an icon, and whether each shows one.
std::vector<bool> IconsDrawn(const QDialog& dialog)
{
    std::vector<bool> drawn;
    // The search goes through nested children too, and labels without the icon property are
    // skipped, so plain text labels add no entry.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->property(DialogTemplate::kIconIdProperty).isValid())
            drawn.push_back(!label->pixmap().isNull());
    }
    return drawn;
}

TEST(DialogTemplate, DrawsTheIconsItsTemplatePlaces)
{
    // The progress dialog and the cancel dialog both place icon 2021 left of their text.
    for (int number : { 2011, 2100 }) {
        SCOPED_TRACE(number);
        QDialog dialog;
        ASSERT_TRUE(DialogTemplate::Apply(number, dialog));
        EXPECT_EQ(IconsDrawn(dialog), std::vector<bool> { true });
    }
}

TEST(DialogTemplate, TakesTheWizardsTitleWhenThereIsAWizard)
{
    struct Case {
        int number;
        const char* wizard;
        const char* title;
    };
    const Case cases[] = {
        { 2100, nullptr, "Cancel Registration?" },
        { 2100, "Ledgerline 5.5 Registration", "Ledgerline 5.5 Registration" },
        { 2011, "Ledgerline 5.5 Registration", "Ledgerline 5.5 Registration" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget wizard;
        if (c.wizard != nullptr) {
            wizard.setWindowTitle(c.wizard);
            MessageBox::SetOwnerWindow(&wizard);
        }
        QDialog dialog;
        ASSERT_TRUE(DialogTemplate::Apply(c.number, dialog));
        // Cleared while wizard still exists, so that no later case or test picks up this one's
        // title.
        MessageBox::SetOwnerWindow(nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
    }
}

} // namespace
