/*
 * Feeds form XML to ReadForm from memory and checks the widget tree it builds. One test reads a
 * form that mixes strings, enums, flag sets, numbers and booleans and compares each property on
 * the finished widgets. The other goes through forms that must give no widget at all and looks for
 * the telling part of the error message. Read is the shared way in: it returns the owned root
 * widget, or null with the reason in why.
 */
#include "desktop/FormReader.h"

#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QWidget> Read(const QByteArray& form, QString* why)
{
    // QBuffer works on the array it is pointed at, so the copy is declared first and therefore
    // outlives the buffer.
    QByteArray bytes = form;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadForm(buffer, why);
}

// A template with every kind of value the shipped ones use.
const char kForm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Dialog9</class>
 <widget class="QDialog" name="Dialog9">
  <property name="geometry"><rect><x>0</x><y>0</y><width>186</width><height>74</height></rect></property>
  <property name="windowTitle"><string>Nine</string></property>
  <property name="font"><font><family>DejaVu Sans</family><pointsize>10</pointsize></font></property>
  <widget class="QLabel" name="id2012">
   <property name="geometry"><rect><x>33</x><y>10</y><width>140</width><height>17</height></rect></property>
   <property name="text"><string>Status &amp; more</string></property>
   <property name="textFormat"><enum>Qt::PlainText</enum></property>
   <property name="alignment"><set>Qt::AlignLeading|Qt::AlignLeft|Qt::AlignTop</set></property>
   <property name="frameShape"><enum>QFrame::Panel</enum></property>
   <property name="wordWrap"><bool>true</bool></property>
   <property name="iconId" stdset="0"><number>2021</number></property>
  </widget>
  <widget class="QPushButton" name="id1">
   <property name="text"><string>OK</string></property>
   <property name="default"><bool>true</bool></property>
  </widget>
  <widget class="QPushButton" name="id2">
   <property name="visible"><bool>false</bool></property>
  </widget>
 </widget>
 <tabstops><tabstop>id2</tabstop><tabstop>id1</tabstop></tabstops>
</ui>)";

TEST(FormReader, BuildsTheWidgetsWithTheirProperties)
{
    QString why;
    std::unique_ptr<QWidget> form = Read(kForm, &why);
    ASSERT_TRUE(form) << why.toStdString();
    EXPECT_TRUE(qobject_cast<QDialog*>(form.get()));
    // The root's size comes from its geometry rect, whose width and height are 186 and 74.
    EXPECT_EQ(form->size(), QSize(186, 74));
    EXPECT_EQ(form->windowTitle(), "Nine");
    EXPECT_EQ(form->font().family(), "DejaVu Sans");
    EXPECT_EQ(form->font().pointSize(), 10);

    // The name attribute in the form becomes the object name, which is what findChild looks up
    // here.
    auto* label = form->findChild<QLabel*>("id2012");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->geometry(), QRect(33, 10, 140, 17));
    // The form holds "Status &amp; more", and the XML entity has to arrive as a single ampersand.
    EXPECT_EQ(label->text(), "Status & more");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The form lists three names, but Qt gives AlignLeading the same value as AlignLeft, so the
    // set comes to two flags.
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label->frameShape(), QFrame::Panel);
    EXPECT_TRUE(label->wordWrap());
    // QLabel has no iconId of its own, so the value is kept as a dynamic property and can be read
    // only through property().
    EXPECT_EQ(label->property("iconId").toInt(), 2021);

    auto* ok = form->findChild<QPushButton*>("id1");
    auto* hidden = form->findChild<QPushButton*>("id2");
    ASSERT_TRUE(ok && hidden);
    EXPECT_TRUE(ok->isDefault());
    // Asks isHidden() and not isVisible(), because the form is never shown and isVisible() would
    // be false for the OK button as well.
    EXPECT_TRUE(hidden->isHidden());
}

TEST(FormReader, AFormItCannotBuildWhollyIsRefusedWithTheReason)
{
    struct Case {
        const char* name;
        QByteArray form;
        const char* reason;
    };
    // Each reason is just the part of the message that names the culprit, such as the class, the
    // enum value or the property, so the wording around it may change. For XML that breaks off,
    // the message has to mention a line.
    const Case cases[] = {
        { "unknown class", R"(<ui><widget class="QDial" name="d"/></ui>)", "class \"QDial\"" },
        { "unknown child class",
            R"(<ui><widget class="QWidget" name="w"><widget class="QSlider" name="s"/></widget></ui>)",
            "class \"QSlider\"" },
        { "no such enum value",
            R"(<ui><widget class="QLabel" name="l"><property name="textFormat"><enum>Qt::Fancy</enum></property></widget></ui>)",
            "\"Qt::Fancy\"" },
        { "unreadable value",
            R"(<ui><widget class="QLabel" name="l"><property name="palette"><palette/></property></widget></ui>)",
            "\"palette\"" },
        { "cut short", R"(<ui><widget class="QLabel" name="l"><property name="text">)", "line" },
        { "no widget", R"(<ui></ui>)", "no widget" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared anew for each case, so that a message left from the case before can't satisfy
        // the check.
        QString why;
        EXPECT_FALSE(Read(c.form, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
    }
}

} // namespace
