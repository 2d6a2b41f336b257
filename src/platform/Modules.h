#pragma once

#include <QStringList>

#include <string>
#include <string_view>

namespace platform {

/// The program's own modules: shared objects that hold what only some registrations need (and
/// the libraries that come with it), loaded the first time they are needed. A module is looked
/// for beside the executable (the build tree), then in the program's library folder (where it
/// is installed), and must be of the program's own version.
class Modules {
public:
    /// The address of the module's function entry, loading the module (named without the
    /// system's suffix) if need be; null, with the reason in why, when it cannot be had. A
    /// module stays loaded.
    [[nodiscard]] static void* Entry(std::string_view module, const char* entry, std::string& why);
    /// The same, looking in these folders only.
    [[nodiscard]] static void* EntryIn(
        const QStringList& folders, std::string_view module, const char* entry, std::string& why);

    /// The interface the module's entry function (Interface* entry()) returns.
    template <class Interface>
    [[nodiscard]] static Interface* Load(
        std::string_view module, const char* entry, std::string& why)
    {
        void* function = Entry(module, entry, why);
        return function ? reinterpret_cast<Interface* (*)()>(function)() : nullptr;
    }
};

} // namespace platform
