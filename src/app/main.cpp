#include "app/CTallowApp.h"

int main(int argc, char** argv)
{
    CTallowApp app(argc, argv);
    if (!app.InitInstance())
        return 0;
    // A script that makes no registration window leaves nothing to show.
    if (!app.HasWindow())
        return 0;
    return app.exec();
}
