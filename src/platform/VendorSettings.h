#pragma once

#include "platform/Service.h"

#include <string>
#include <string_view>

namespace platform {

/// Values that belong to the vendor who ships the product (addresses, numbers, the network
/// logon). The edition carries them in its resource ":/vendor.ini"; a key of the same name in
/// the user's profile wins, so an administrator can change one without a rebuild.
class VendorSettings {
public:
    /// Keys are "Section/Key"; the text is in the ANSI code page.
    static std::string Read(std::string_view key, std::string_view fallback = {});
    [[nodiscard]] static bool Contains(std::string_view key);
};

enum class Edition { International, UnitedStates };

/// Which edition the program runs as; a test of one edition's binary may stand in for the
/// other (Service<EditionService>).
class EditionService {
public:
    virtual ~EditionService() = default;
    virtual Edition Current() = 0;
    /// The edition the running program was built as, from its resources.
    static EditionService& Real();
};

Edition CurrentEdition();

} // namespace platform
