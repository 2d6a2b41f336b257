/*
 * Finds the text a user typed into an element, has the platform layer judge whether the code page
 * can carry it, and on refusal shows a message naming the field. The wording is looked up in a
 * string table, with the texts here passed along as defaults.
 */
#include "elements/CodePageCheck.h"

#include "elements/NimCombo.h"
#include "elements/NimEdit.h"
#include "elements/SelectionMessage.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "script/NimStringTable.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace elements {

namespace {

constexpr std::string_view kTable = "CNST";
constexpr int kUncarriedText = 10;
constexpr int kUncarriedCaption = 11;
constexpr std::string_view kUncarriedDefault
    = "The %s field holds characters that cannot be sent. Please use only Western European "
      "letters, digits and signs in it.";

// The text the user typed into the element, where it has any.
std::optional<QString> TypedText(const NimWind& element, QWidget*& editor)
{
    // editor is set only when text is returned, so FieldName can look for a label on the very
    // control the text came from.
    if (auto* edit = dynamic_cast<const NimEdit*>(&element)) {
        if (QLineEdit* line = edit->LineEdit()) {
            editor = line;
            return line->text();
        }
        if (QPlainTextEdit* plain = edit->PlainTextEdit()) {
            editor = plain;
            return plain->toPlainText();
        }
    }
    // A combo box that is not editable offers only its list, so it counts as holding no typed
    // text.
    if (auto* combo = dynamic_cast<const NimCombo*>(&element); combo && combo->isEditable()) {
        editor = const_cast<NimCombo*>(combo);
        return combo->currentText();
    }
    return std::nullopt;
}

// The name a person knows the field by: its label where one is known, else its tag.
std::string FieldName(const NimWind& element, const QWidget* editor)
{
    // The inner editor's label is tried before that of the element's window; either pointer may be
    // null.
    for (const QWidget* widget : { editor, static_cast<const QWidget*>(element.Window()) }) {
        if (widget && !widget->accessibleName().isEmpty())
            return '"' + platform::ToAnsi(widget->accessibleName()) + '"';
    }
    return '"' + element.GetTag().ToString() + '"';
}

} // namespace

bool CheckCodePage(const NimWind& element)
{
    QWidget* editor = nullptr;
    const std::optional<QString> text = TypedText(element, editor);
    // Elements without typed text pass.
    if (!text || platform::FitsAnsi(*text))
        return true;
    platform::MessageBox::Show(
        FormatListMessage(
            LookupString(kUncarriedDefault, kUncarriedText, kTable), FieldName(element, editor)),
        LookupString("Unsupported Characters", kUncarriedCaption, kTable),
        platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::None);
    return false;
}

} // namespace elements
