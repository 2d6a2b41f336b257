/*
 * Checks how a control is found by number, either from its controlId property or from an object
 * name made of id and the number, at any depth below the dialog.
 */
#include "progress/DialogControl.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QLabel* AddLabel(QWidget* parent, const char* objectName, QVariant controlId = {})
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    if (controlId.isValid())
        label->setProperty("controlId", controlId);
    return label;
}

TEST(DialogControl, FindsByPropertyOrNameAtAnyDepth)
{
    QWidget dialog;
    auto* group = new QWidget(&dialog);
    QLabel* named = AddLabel(&dialog, "id2012");
    QLabel* nested = AddLabel(group, "status", 2013);
    QLabel* textId = AddLabel(&dialog, "icon", QStringLiteral("2021"));
    // What follows id has to be a number to its end, so this name does not stand for 7.
    AddLabel(&dialog, "id7x");

    EXPECT_EQ(FindDialogControl(&dialog, 2012), named);
    EXPECT_EQ(FindDialogControl(&dialog, 2013), nested);
    EXPECT_EQ(FindDialogControl(&dialog, 2021), textId);
    EXPECT_EQ(FindDialogControl(&dialog, 7), nullptr);
    EXPECT_EQ(FindDialogControl(&dialog, 2014), nullptr);
    EXPECT_EQ(FindDialogControl(nullptr, 2012), nullptr);
}

TEST(DialogControl, PropertyBeatsANameAndTheDialogItselfIsNotItsControl)
{
    QWidget dialog;
    dialog.setObjectName("id5");
    dialog.setProperty("controlId", 5);
    // This name match is nearer the dialog and comes first among its children, yet the tagged
    // label inside the group must win.
    AddLabel(&dialog, "id2012");
    auto* group = new QWidget(&dialog);
    QLabel* tagged = AddLabel(group, "later", 2012);
    // Such text converts to 0 in a QVariant, which must not make this label control 0.
    AddLabel(&dialog, "other", QStringLiteral("not a number"));

    EXPECT_EQ(FindDialogControl(&dialog, 2012), tagged);
    EXPECT_EQ(FindDialogControl(&dialog, 5), nullptr);
    EXPECT_EQ(FindDialogControl(&dialog, 0), nullptr);
}

} // namespace
