#include "comms/TlsLink.h"

#include "platform/Modules.h"

namespace {

class Missing final : public TlsLinks {
public:
    std::unique_ptr<TlsLink> Make() override { return nullptr; }
    std::string Problem() const override { return m_why; }
    std::string m_why;
};

} // namespace

TlsLinks& TlsLinks::Real()
{
    static TlsLinks* loaded = nullptr;
    static Missing missing;
    if (loaded == nullptr) {
        std::string why;
        loaded = platform::Modules::Load<TlsLinks>("brevant-network", "brevant_tls_links", why);
        missing.m_why = "the network module could not be loaded: " + why;
    }
    return loaded != nullptr ? *loaded : missing;
}
