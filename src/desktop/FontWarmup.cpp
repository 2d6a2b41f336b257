#include "desktop/FontWarmup.h"

#include <fontconfig/fontconfig.h>

namespace platform {

FontWarmup::FontWarmup()
    : m_thread([] {
        // Qt reads the same configuration later; this only makes it ready sooner.
        (void)FcInit();
    })
{
}

FontWarmup::~FontWarmup()
{
    Wait();
}

void FontWarmup::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
