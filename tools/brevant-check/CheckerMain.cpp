/*
 * Runs the script checker from the command line. RunChecker points the environment at a temporary
 * folder, reads the options, loads the main script, has ScriptChecker collect the findings, prints
 * those the options ask for and renders the sheet if one is wanted. The checker and the sheet
 * writer get the same LanguageFinder, so both see the same scripts for other languages. Findings
 * go to stdout and failures to stderr, which keeps the JSON lines free of other text.
 */
#include "CheckerMain.h"

#include "PageSheet.h"
#include "ScriptChecker.h"
#include "platform/Ansi.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <string>

namespace check {

namespace {

constexpr int kClean = 0;
constexpr int kErrors = 1;
// Also the status for a wrong command line, a missing temporary folder and a sheet that cannot be
// written.
constexpr int kUnreadable = 2;

const char kUsage[]
    = "Usage: brevant-check [--edition intl|us] [--script FILE] [--lang SUFFIX] [--sheet DIR] "
      "[--json] [--all-files]\n"
      "Reads a page script as the wizard reads it and reports every problem as\n"
      "FILE:LINE: severity: message.\n\n"
      "  --edition intl|us  the edition whose resources the script uses (default intl)\n"
      "  --script FILE      read FILE instead of the edition's own script; other languages\n"
      "                     are read from PAGES<suffix> beside it, else from the edition\n"
      "  --lang SUFFIX      report and render only the script of that language\n"
      "  --sheet DIR        render every page to DIR/<lang>-<page>.png, a contact sheet and\n"
      "                     DIR/fields.md\n"
      "  --json             the findings as JSON lines\n"
      "  --all-files        with --script, also report on the edition's own scripts that\n"
      "                     the languages reach\n"
      "  --help, --version  print this or the version and exit\n\n"
      "Exit status: 0 no errors (warnings alone give 0), 1 errors, 2 a file cannot be read.\n";

// Converts the script's ANSI bytes for output.
std::string Utf8(const std::string& bytes)
{
    return platform::FromAnsi(bytes).toStdString();
}

// Only a failed open gives nullopt and sets error; an empty file comes back as an empty string.
std::optional<std::string> ReadFile(const QString& path, std::string& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    return bytes.toStdString();
}

struct Options {
    QString script;
    QString sheet;
    std::string lang;
    bool json = false;
    bool allFiles = false;
};

// The exit status when the command line ends the program here.
std::optional<int> ParseOptions(int argc, char** argv, const char* edition, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument whatever it looks like, so "--script --json" names a file called
        // --json. Moving i on keeps the loop from reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brevant-check: %s needs a value\n%s", arg.c_str(), kUsage);
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kClean;
        } else if (arg == "--version") {
            std::printf("brevant-check %s (%s edition)\n", BREVANT_VERSION, edition);
            return kClean;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--all-files") {
            options.allFiles = true;
        } else if (arg == "--edition" || arg == "--script" || arg == "--lang" || arg == "--sheet") {
            if (!value(v))
                return kUnreadable;
            // The caller fixes the edition, so the option can only confirm it: "--edition us" is
            // refused by a program built for intl.
            if (arg == "--edition" && v != edition) {
                std::fprintf(stderr, "brevant-check: this program reads the %s edition, not %s\n",
                    edition, v.c_str());
                return kUnreadable;
            }
            if (arg == "--script")
                options.script = QString::fromLocal8Bit(v.c_str());
            else if (arg == "--lang")
                options.lang = v;
            else if (arg == "--sheet")
                options.sheet = QString::fromLocal8Bit(v.c_str());
        } else {
            std::fprintf(stderr, "brevant-check: unknown option %s\n%s", arg.c_str(), kUsage);
            return kUnreadable;
        }
    }
    // No status means that the program goes on.
    return std::nullopt;
}

// The scripts of other languages: PAGES<suffix> beside the vendor's file, else the edition's.
LanguageFinder FinderBeside(const QString& script)
{
    const QString scriptDir = script.isEmpty() ? QString() : QFileInfo(script).absolutePath();
    // Both strings are captured by value, because the finder is used after this function has
    // returned.
    return [scriptDir, script](const std::string& suffix) -> std::optional<ScriptSource> {
        if (!scriptDir.isEmpty()) {
            QString path = scriptDir + "/PAGES" + QString::fromStdString(suffix);
            // The main script must not be found again as one of its own languages. With --script
            // DIR/PAGESDE, the suffix DE leads to that same file, so the edition's script is taken
            // instead. Canonical paths make the comparison hold across links and relative names.
            if (QFileInfo(path).isFile()
                && QFileInfo(path).canonicalFilePath() != QFileInfo(script).canonicalFilePath()) {
                std::string error;
                // A file that cannot be opened also leads to the edition's script.
                if (std::optional<std::string> text = ReadFile(path, error))
                    return ScriptSource { path.toStdString(), std::move(*text) };
            }
        }
        std::optional<std::string_view> text = platform::Resources::Text("PAGES" + suffix);
        if (!text)
            return std::nullopt;
        // PrintFindings knows the edition's own scripts by the ":/" that begins this name.
        return ScriptSource { ":/TEXT/PAGES" + suffix, std::string(*text) };
    };
}

// On failure the reason has already been printed, so the caller only has to return the status.
std::optional<ScriptSource> MainScript(const QString& script, const char* edition)
{
    if (script.isEmpty()) {
        std::optional<std::string_view> text = platform::Resources::Text("PAGES");
        if (!text) {
            std::fprintf(stderr, "brevant-check: the %s edition carries no script\n", edition);
            return std::nullopt;
        }
        return ScriptSource { ":/TEXT/PAGES", std::string(*text) };
    }
    std::string error;
    std::optional<std::string> text = ReadFile(script, error);
    if (!text) {
        std::fprintf(stderr, "brevant-check: cannot read %s: %s\n",
            script.toLocal8Bit().constData(), error.c_str());
        return std::nullopt;
    }
    return ScriptSource { script.toStdString(), std::move(*text) };
}

// Prints the findings the options ask for; true when one of them is an error.
bool PrintFindings(
    const std::vector<Finding>& findings, const Options& options, const std::string& onlyFile)
{
    bool errors = false;
    for (const Finding& finding : findings) {
        if (!onlyFile.empty() && finding.file != onlyFile)
            continue;
        // The edition's own scripts are not the vendor's to mend.
        if (!options.script.isEmpty() && !options.allFiles && finding.file.rfind(":/", 0) == 0)
            continue;
        // Only findings that passed both filters count, so an error that is not shown does not
        // change the exit status.
        errors = errors || finding.severity == Severity::Error;
        std::string line = options.json ? FormatFindingJson(finding) : Utf8(FormatFinding(finding));
        std::fprintf(stdout, "%s\n", line.c_str());
    }
    return errors;
}

} // namespace

int RunChecker(int argc, char** argv, const char* edition)
{
    // The wizard keeps what it reads and writes in the user's folders; the checker keeps
    // nothing of its own and must not see the user's entries.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "brevant-check: cannot make a temporary folder\n");
        return kUnreadable;
    }
    // The folder is deleted when home is destroyed. As home is declared before app, that happens
    // after the application is gone.
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    // Qt reads this when the application object is made, so it has to be set before that. The
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    Options options;
    if (std::optional<int> status = ParseOptions(argc, argv, edition, options))
        return *status;

    // Qt gets the program name alone and does not see the checker's options. QApplication keeps a
    // reference to the count, so qtArgc must live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    std::optional<ScriptSource> main = MainScript(options.script, edition);
    if (!main)
        return kUnreadable;
    LanguageFinder languages = FinderBeside(options.script);
    std::vector<Finding> findings = ScriptChecker(*main, languages).Check();
    std::string onlyFile;
    if (!options.lang.empty()) {
        std::optional<ScriptSource> chosen = languages(options.lang);
        if (!chosen) {
            std::fprintf(
                stderr, "brevant-check: there is no script PAGES%s\n", options.lang.c_str());
            return kUnreadable;
        }
        // A language whose text equals the main script's is filtered under the main script's name;
        // otherwise its own name selects the findings.
        onlyFile = chosen->text == main->text ? main->name : chosen->name;
    }
    const bool errors = PrintFindings(findings, options, onlyFile);
    if (!options.sheet.isEmpty()) {
        std::string error;
        // The findings are already printed by now, so a failed sheet does not lose them, but its
        // status 2 takes the place of 0 or 1.
        if (!WriteSheet(*main, languages, options.sheet, options.lang, error)) {
            std::fprintf(stderr, "brevant-check: %s\n", Utf8(error).c_str());
            return kUnreadable;
        }
    }
    return errors ? kErrors : kClean;
}

} // namespace check
