/*
 * Exports the module's version and its Printing object under plain C names.
 */
#include "desktop/print/QtPrinting.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* brevant_module_version()
{
    return BREVANT_VERSION;
}

extern "C" Q_DECL_EXPORT platform::Printing* brevant_printing()
{
    return &QtPrinting();
}
