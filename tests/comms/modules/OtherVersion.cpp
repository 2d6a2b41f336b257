// A module from another build of the program, which the wizard must refuse.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* brevant_module_version()
{
    return "0.0-another-build";
}

extern "C" Q_DECL_EXPORT void* brevant_tls_links()
{
    return nullptr;
}
