// brevant-demo-walk: the international wizard, offscreen, walked by the same steps as the
// end-to-end tests to a modem registration on the line its settings name. `make demo` runs it
// when there is no display. Not installed.

#include "app/CTallowApp.h"
#include "app/RegWind.h"
#include "platform/MessageBox.h"
#include "reminders/RegStatusWriter.h"
#include "support/WizardWalk.h"

#include <cstdio>

int main(int argc, char** argv)
{
    CTallowApp app(argc, argv);
    if (!app.InitInstance() || !app.HasWindow()) {
        std::fprintf(stderr, "brevant-demo-walk: the wizard made no window\n");
        return 1;
    }
    // Nobody is there to answer a message box: say what it said instead.
    platform::MessageBox::InstallRecorder();
    RegWind* window = app.Window();
    std::string error = walk::GoToSendingPage(window);
    if (error.empty()) {
        std::printf("brevant-demo-walk: filled in the pages; registering by modem\n");
        std::fflush(stdout);
        error = walk::Click(window, "-CBT");
    }
    for (const platform::MessageBox::Shown& box : platform::MessageBox::ShownBoxes())
        std::printf("brevant-demo-walk: the wizard said: %s\n", box.text.c_str());
    if (!error.empty()) {
        std::fprintf(stderr, "brevant-demo-walk: %s\n", error.c_str());
        return 1;
    }
    if (window->LastResult() != RegStatusWriter::kModem) {
        std::fprintf(stderr, "brevant-demo-walk: the modem registration did not complete\n");
        return 1;
    }
    std::printf("brevant-demo-walk: registered by modem; the wizard shows page %d\n",
        window->CurrentPageIndex());
    return 0;
}
