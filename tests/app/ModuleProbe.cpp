// Loads the wizard's modules as the wizard does, from wherever this program is put: beside
// the wizard in the build tree, or in an installed prefix's bin folder. Exits 0 when both load
// and work.
#include "comms/TlsLink.h"
#include "desktop/Printing.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;
    if (!TlsLinks::Real().Make()) {
        std::fprintf(stderr, "%s\n", TlsLinks::Real().Problem().c_str());
        ok = false;
    }
    if (!platform::Printing::Real().NewJob(QStringLiteral("probe"))) {
        std::fprintf(stderr, "%s\n", qPrintable(platform::Printing::Real().Problem()));
        ok = false;
    }
    return ok ? 0 : 1;
}
