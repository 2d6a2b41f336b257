// brevant-demo-walk: the international wizard, offscreen, walked by the same steps as the
// end-to-end tests to a registration by the method given (internet or modem) on the server
// or line its settings name. `make demo` runs it when there is no display. Not installed.
// Usage: brevant-demo-walk [--method internet|modem]

#include "app/CTallowApp.h"
#include "app/RegWind.h"
#include "comms/tls/QtTlsLink.h"
#include "platform/MessageBox.h"
#include "platform/Service.h"
#include "reminders/RegStatusWriter.h"
#include "support/WizardWalk.h"

#include <QLabel>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What the thank-you page says of the number the server's reply gave, if it gave one.
std::string ShownNumber(RegWind* window)
{
    NimRegPage* page = window->CurrentPage();
    auto* caption = page
        ? dynamic_cast<QLabel*>(page->FindByTag(FieldTag(std::string_view("RGNO"))))
        : nullptr;
    if (!caption || !caption->isVisibleTo(page))
        return {};
    return caption->text().toStdString();
}

std::string Register(RegWind* window, bool internet)
{
    std::string error = walk::GoToSendingPage(window);
    if (error.empty() && internet)
        error = walk::ChooseInternet(window);
    if (!error.empty())
        return error;
    std::printf("brevant-demo-walk: filled in the pages; registering %s\n",
        internet ? "over the internet" : "by modem");
    std::fflush(stdout);
    return walk::Click(window, "-CBT");
}

} // namespace

int main(int argc, char** argv)
{
    bool internet = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--method") == 0 && i + 1 < argc) {
            const std::string method = argv[++i];
            if (method != "internet" && method != "modem") {
                std::fprintf(stderr, "brevant-demo-walk: no method '%s'\n", method.c_str());
                return 2;
            }
            internet = method == "internet";
        }
    }
    CTallowApp app(argc, argv);
    // The walk runs from its own folder, not the wizard's: the network module's code is linked in.
    platform::ScopedService<TlsLinks> useLinks(QtTlsLinks());
    if (!app.InitInstance() || !app.HasWindow()) {
        std::fprintf(stderr, "brevant-demo-walk: the wizard made no window\n");
        return 1;
    }
    // Nobody is there to answer a message box: say what it said instead.
    platform::MessageBox::InstallRecorder();
    RegWind* window = app.Window();
    const std::string error = Register(window, internet);
    for (const platform::MessageBox::Shown& box : platform::MessageBox::ShownBoxes())
        std::printf("brevant-demo-walk: the wizard said: %s\n", box.text.c_str());
    if (!error.empty()) {
        std::fprintf(stderr, "brevant-demo-walk: %s\n", error.c_str());
        return 1;
    }
    const char expected = internet ? RegStatusWriter::kInternet : RegStatusWriter::kModem;
    if (window->LastResult() != expected) {
        std::fprintf(stderr, "brevant-demo-walk: the registration did not complete\n");
        return 1;
    }
    std::printf("brevant-demo-walk: registered %s; the wizard shows page %d\n",
        internet ? "over the internet" : "by modem", window->CurrentPageIndex());
    if (const std::string number = ShownNumber(window); !number.empty())
        std::printf("brevant-demo-walk: the thank-you page shows \"%s\"\n", number.c_str());
    return 0;
}
