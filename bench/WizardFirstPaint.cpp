// The international wizard exactly as its main starts it, ended at its first paint.
#include "FirstPaintProbe.h"
#include "app/CTallowApp.h"
#include "app/RegWind.h"

int main(int argc, char** argv)
{
    CTallowApp app(argc, argv);
    if (!app.InitInstance() || !app.HasWindow())
        return 2;
    FirstPaintProbe probe(app.Window());
    app.installEventFilter(&probe);
    return app.exec();
}
