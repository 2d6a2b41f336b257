#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PageScriptMgr;

namespace check {

class CheckerHost;

enum class Severity { Warning, Error };

struct Finding {
    std::string file;
    std::size_t line = 0;
    Severity severity = Severity::Error;
    std::string message;
};

/// A script to read: the name findings carry, and its bytes.
struct ScriptSource {
    std::string name;
    std::string text;
};

/// Finds the script of another language, "PAGES" followed by the suffix; none when the
/// language has none.
using LanguageFinder = std::function<std::optional<ScriptSource>(const std::string& suffix)>;

/// Runs a page script through the wizard's own interpreter and elements, as the program
/// would, and reports what the interpreter passes over in silence. Every script a language
/// selector reaches is read too, in a reload of the same window as the wizard does it.
class ScriptChecker {
public:
    ScriptChecker(ScriptSource main, LanguageFinder languages);
    ~ScriptChecker();

    /// Reads everything; the findings in the order of files, then lines.
    std::vector<Finding> Check();

    /// The language suffixes the script's selector offers, in its order (first reading).
    const std::vector<std::string>& Languages() const { return m_suffixes; }

private:
    struct TableEntries;
    /// The checks of the window as the script left it, and the languages its selector offers.
    void Analyse(CheckerHost& host, PageScriptMgr& mgr, const ScriptSource& source,
        bool translation, std::vector<std::string>& pending);
    /// Every language script a selector reaches, once, in a reload of the same window.
    void ReadLanguages(CheckerHost& host, PageScriptMgr& mgr, std::vector<std::string>& pending);
    /// The string tables the script defined, against the messages the program looks up.
    void NoteTables(CheckerHost& host, TableEntries& entries);
    void CompareTables(CheckerHost& host);
    /// What a translation lacks of the main script: its string tables and its pages.
    void CompareWithMain(CheckerHost& host);

    ScriptSource m_main;
    LanguageFinder m_languages;
    std::vector<Finding> m_findings;
    std::vector<std::string> m_suffixes;
    std::vector<TableEntries*> m_tables;
};

/// "FILE:LINE: severity: message".
std::string FormatFinding(const Finding& finding);
/// The same finding as one JSON object on one line.
std::string FormatFindingJson(const Finding& finding);

/// The words of a language selector's entry that name its script: the second word, or the
/// first when there is only one, as the window reads them.
std::string LanguageSuffix(const std::string& entry);

} // namespace check
