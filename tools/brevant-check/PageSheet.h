#pragma once

#include "ScriptChecker.h"

#include <QString>

#include <string>
#include <vector>

namespace check {

/// The example a sheet fills in: every required field, with these values where the tag is
/// one of them, and otherwise a plain text or the first real choice of the list. A value
/// marked always is also typed where its text field is optional, as a customer would.
struct ExampleValue {
    const char* tag;
    const char* text;
    bool always = false;
};
const std::vector<ExampleValue>& ExampleValues();

/// Renders every page of the script in every language its selector offers to
/// dir/<lang>-<page>.png, a contact sheet dir/contact-sheet.png, and dir/fields.md: the
/// tags each page collects and the record a registration of the example sends. False with
/// a message when something cannot be written.
/// onlyLang, when given, limits the pictures to that language.
[[nodiscard]] bool WriteSheet(const ScriptSource& main, const LanguageFinder& languages,
    const QString& dir, const std::string& onlyLang, std::string& error);

/// The data packets of the record in fields.md, read back: one byte string per packet.
std::vector<std::string> ReadSheetRecord(const std::string& fieldsMarkdown);

} // namespace check
