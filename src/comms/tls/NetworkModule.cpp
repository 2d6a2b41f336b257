#include "comms/tls/QtTlsLink.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* brevant_module_version()
{
    return BREVANT_VERSION;
}

extern "C" Q_DECL_EXPORT TlsLinks* brevant_tls_links()
{
    return &QtTlsLinks();
}
