#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

/// A program's command line: --help, --version, its own options and the arguments it must
/// accept and ignore. Read before any window system is touched, so it works without one.
class CommandLine {
public:
    struct Option {
        std::string name; ///< "--script"
        std::string valueName; ///< "FILE"; empty for a switch
        std::string help;
        bool development = false; ///< listed apart, for vendors trying their scripts
    };

    /// program: the name it is run by; description: one line under the usage.
    CommandLine(std::string program, std::string edition, std::string description);

    void AddOption(Option option);
    /// Arguments that begin with prefix are accepted and ignored ("/FLAGS=").
    void AcceptIgnored(std::string prefix);
    /// Qt's own options of the form "-name value", handed on to the application object.
    void PassOn(std::string name);

    /// Reads args (without the program name). Nothing when the program is to run; else the
    /// exit status after what it printed: 0 for --help and --version, 2 for a wrong argument.
    [[nodiscard]] std::optional<int> Parse(
        const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    /// The same over main's arguments, printing to the standard streams.
    [[nodiscard]] std::optional<int> Parse(int argc, char** argv);

    [[nodiscard]] bool IsSet(const std::string& name) const;
    [[nodiscard]] std::optional<std::string> Value(const std::string& name) const;
    /// The arguments to hand to the application object: the program name and PassOn options.
    const std::vector<std::string>& PassedOn() const { return m_passedOn; }

    std::string Usage() const;
    std::string VersionText() const;

private:
    const Option* Find(const std::string& name) const;

    std::string m_program;
    std::string m_edition;
    std::string m_description;
    std::vector<Option> m_options;
    std::vector<std::string> m_ignored;
    std::vector<std::string> m_passOn;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_passedOn;
};

/// The edition's name for --version: "international" or "United States".
std::string EditionName(const std::string& code);

/// Whether Qt's platform will find its display: DISPLAY for X11, WAYLAND_DISPLAY for Wayland,
/// nothing for the others (offscreen, say). platformArgument: the value of "-platform", if any;
/// else QT_QPA_PLATFORM; with neither, either display will do.
[[nodiscard]] bool HasWindowSystem(const std::string& platformArgument = {});

} // namespace platform
