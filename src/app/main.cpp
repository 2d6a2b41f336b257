#include "app/CTallowApp.h"
#include "app/RegWind.h"
#include "desktop/FontWarmup.h"
#include "platform/CommandLine.h"
#include "platform/Memory.h"
#include "platform/Shell.h"

#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <vector>

#ifndef BREVANT_EDITION
// Used only when the build does not define an edition itself.
#define BREVANT_EDITION "intl"
#endif

namespace {

constexpr int kUsageError = 2;

/// The Qt platform a "-platform NAME" among the arguments passed on to Qt asks for, if any.
std::string PlatformNamed(const std::vector<std::string>& passedOn)
{
    std::string name;
    for (std::size_t i = 1; i + 1 < passedOn.size(); i += 2) {
        if (passedOn[i] == "-platform")
            name = passedOn[i + 1];
    }
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    const std::string program = slash ? slash + 1 : argv[0];
    platform::CommandLine commandLine(program, BREVANT_EDITION,
        "The product-registration wizard: it collects the customer's entries and sends the\n"
        "registration by modem, e-mail, fax or mail.");
    commandLine.AddOption({ "--script", "FILE",
        "read the page script from FILE instead of the program's own", true });
    commandLine.AddOption({ "--grab", "PNG",
        "show the first page, save a picture of the window to PNG and end", true });
    // The scheduler of one edition starts the wizard with this flag; it has no effect.
    commandLine.AcceptIgnored("/FLAGS=");
    commandLine.PassOn("-platform");
    if (std::optional<int> status = commandLine.Parse(argc, argv))
        return *status;

    std::optional<std::string> scriptText;
    if (std::optional<std::string> path = commandLine.Value("--script")) {
        QFile file(QString::fromLocal8Bit(path->c_str()));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read the script %s: %s\n", program.c_str(),
                path->c_str(), file.errorString().toLocal8Bit().constData());
            return kUsageError;
        }
        scriptText = file.readAll().toStdString();
    }

    const std::vector<std::string>& passedOn = commandLine.PassedOn();
    // Qt would abort with a message about reinstalling; say what is missing instead.
    if (!platform::HasWindowSystem(PlatformNamed(passedOn))) {
        // Only a build tree has a demo to offer.
        std::fprintf(stderr,
            "%s: needs a desktop session, and no display is set (DISPLAY or WAYLAND_DISPLAY)%s\n",
            program.c_str(),
            platform::Shell::RunsFromBuildTree()
                ? "; to try it without one, run \"make demo\" in its source tree"
                : "");
        return kUsageError;
    }

    platform::UseOneHeap();
    platform::FontWarmup fonts;
    std::vector<std::string> arguments = passedOn;
    std::vector<char*> qtArgv;
    for (std::string& argument : arguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(arguments.size());

    CTallowApp app(qtArgc, qtArgv.data());
    if (scriptText)
        app.SetScriptText(std::move(*scriptText));
    fonts.Wait();
    if (!app.InitInstance())
        return 0;
    // A script that makes no registration window leaves nothing to show, nor to grab.
    if (!app.HasWindow()) {
        if (commandLine.Value("--grab")) {
            std::fprintf(stderr, "the script makes no registration window: nothing to grab\n");
            return 1;
        }
        return 0;
    }
    if (std::optional<std::string> grab = commandLine.Value("--grab")) {
        // Once the first page has been laid out and painted.
        QTimer::singleShot(0, &app, [&app, path = QString::fromLocal8Bit(grab->c_str())] {
            QWidget* window = app.Window();
            const bool saved = window->grab().save(path, "PNG");
            if (!saved)
                std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
