/*
 * Parses a program's arguments against a table of options, and builds the help and version texts
 * from the same table. Options, ignored prefixes and passed-on names must be registered before
 * Parse, which fills the values that IsSet, Value and PassedOn then report. A separate check reads
 * the environment to tell whether Qt will find a display.
 */
#include "platform/CommandLine.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#ifndef BREVANT_VERSION
// Used only when the build defines no version.
#define BREVANT_VERSION "0.0.0"
#endif

namespace platform {

namespace {

bool NonEmptyEnvironment(const char* name)
{
    // A variable that is set but empty counts as not set.
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

CommandLine::CommandLine(std::string program, std::string edition, std::string description)
    : m_program(std::move(program))
    , m_edition(std::move(edition))
    , m_description(std::move(description))
{
    // Both are ordinary table entries, so Find accepts them and Usage lists them ahead of the
    // program's own.
    m_options.push_back({ "--help", {}, "show this help and exit", false });
    m_options.push_back({ "--version", {}, "show the version and edition and exit", false });
}

void CommandLine::AddOption(Option option)
{
    m_options.push_back(std::move(option));
}

void CommandLine::AcceptIgnored(std::string prefix)
{
    m_ignored.push_back(std::move(prefix));
}

void CommandLine::PassOn(std::string name)
{
    m_passOn.push_back(std::move(name));
}

// The pointer leads into m_options, so a later AddOption may invalidate it.
const CommandLine::Option* CommandLine::Find(const std::string& name) const
{
    for (const Option& option : m_options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

std::optional<int> CommandLine::Parse(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Starting afresh lets one object parse more than once. The program name goes first because an
    // application object expects it in that place.
    m_values.clear();
    m_passedOn = { m_program };
    auto refuse = [&](const std::string& reason) {
        err << m_program << ": " << reason << "\n" << Usage();
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h")
            arg = "--help";
        // Ignored prefixes are tested before anything else, so such an argument can never be
        // reported as unknown.
        bool ignored = false;
        for (const std::string& prefix : m_ignored)
            ignored = ignored || arg.rfind(prefix, 0) == 0;
        if (ignored)
            continue;
        bool passOn = false;
        for (const std::string& name : m_passOn)
            passOn = passOn || arg == name;
        if (passOn) {
            if (i + 1 >= args.size())
                return refuse("option '" + arg + "' needs a value");
            m_passedOn.push_back(arg);
            // The value is taken as it stands, even when it looks like an option itself.
            m_passedOn.push_back(args[++i]);
            continue;
        }
        std::string value;
        bool hasInlineValue = false;
        // Splits at the first equals sign, and only for names with two dashes: "--script=a=b"
        // gives "--script" and "a=b".
        if (const std::size_t equals = arg.find('=');
            arg.rfind("--", 0) == 0 && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasInlineValue = true;
        }
        const Option* option = Find(arg);
        if (!option) {
            // The message quotes args[i] because arg may have lost its "=value" part by now.
            if (!arg.empty() && (arg[0] == '-' || arg[0] == '/'))
                return refuse("unknown option '" + args[i] + "'");
            return refuse("unexpected argument '" + args[i] + "'");
        }
        // An empty inline value counts too, so "--help=" is refused.
        if (option->valueName.empty() && hasInlineValue)
            return refuse("option '" + arg + "' takes no value");
        if (!option->valueName.empty() && !hasInlineValue) {
            if (i + 1 >= args.size())
                return refuse("option '" + arg + "' needs " + option->valueName);
            value = args[++i];
        }
        // Takes effect at once: a mistake earlier on the line has already been refused, one after
        // it is not looked at.
        if (arg == "--help") {
            out << Usage();
            return 0;
        }
        if (arg == "--version") {
            out << VersionText() << "\n";
            return 0;
        }
        m_values.emplace_back(arg, value);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::Parse(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args, std::cout, std::cerr);
}

bool CommandLine::IsSet(const std::string& name) const
{
    for (const auto& [key, value] : m_values) {
        if (key == name)
            return true;
    }
    return false;
}

// The last occurrence wins when an option is repeated. A switch that was given yields an empty
// string, an absent option yields nothing.
std::optional<std::string> CommandLine::Value(const std::string& name) const
{
    std::optional<std::string> found;
    for (const auto& [key, value] : m_values) {
        if (key == name)
            found = value;
    }
    return found;
}

std::string CommandLine::Usage() const
{
    std::ostringstream text;
    text << "Usage: " << m_program << " [OPTION]...\n" << m_description << "\n\n";
    auto list = [&](bool development) {
        for (const Option& option : m_options) {
            if (option.development != development)
                continue;
            std::string left = option.name;
            if (!option.valueName.empty())
                left += " " + option.valueName;
            text << "  " << left;
            // Pads the left column to 16, so "--help" gets ten spaces before the two that separate
            // the columns; a longer name simply pushes its help text to the right.
            for (std::size_t pad = left.size(); pad < 16; ++pad)
                text << ' ';
            text << "  " << option.help << "\n";
        }
    };
    list(false);
    bool anyDevelopment = false;
    for (const Option& option : m_options)
        anyDevelopment = anyDevelopment || option.development;
    if (anyDevelopment) {
        text << "\nDevelopment options:\n";
        list(true);
    }
    return text.str();
}

std::string CommandLine::VersionText() const
{
    return m_program + " " + BREVANT_VERSION + " (" + EditionName(m_edition) + " edition)";
}

std::string EditionName(const std::string& code)
{
    return code == "us" ? "United States" : "international";
}

bool HasWindowSystem(const std::string& platformArgument)
{
    std::string platform = platformArgument;
    if (platform.empty() && NonEmptyEnvironment("QT_QPA_PLATFORM"))
        platform = std::getenv("QT_QPA_PLATFORM");
    const bool x11 = NonEmptyEnvironment("DISPLAY");
    const bool wayland = NonEmptyEnvironment("WAYLAND_DISPLAY");
    // Qt aborts when the platform it is told to use has no display to talk to.
    if (platform.empty())
        return x11 || wayland;
    if (platform.rfind("xcb", 0) == 0)
        return x11;
    // A list such as "wayland;xcb" lets Qt go on to another platform, so it is accepted even
    // without a Wayland display.
    if (platform.rfind("wayland", 0) == 0)
        return wayland || platform.find(';') != std::string::npos;
    return true;
}

} // namespace platform
