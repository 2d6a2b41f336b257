#pragma once

#include <atomic>

namespace platform {

/// How the program reaches a system service that a test may need to stand in for: through
/// an interface whose instance is the real one (Interface::Real()) unless a test has put
/// its own in place. The program never replaces one.
template <class Interface> class Service {
public:
    static Interface& Get()
    {
        Interface* replacement = Slot().load(std::memory_order_acquire);
        return replacement ? *replacement : Interface::Real();
    }

    /// Puts replacement in use (not owned); null brings back the real one. Returns the one
    /// it took the place of.
    static Interface* Replace(Interface* replacement)
    {
        return Slot().exchange(replacement, std::memory_order_acq_rel);
    }

private:
    static std::atomic<Interface*>& Slot()
    {
        static std::atomic<Interface*> slot { nullptr };
        return slot;
    }
};

/// Keeps a replacement in use for its own lifetime, then restores the one before it.
template <class Interface> class ScopedService {
public:
    explicit ScopedService(Interface& replacement)
        : m_previous(Service<Interface>::Replace(&replacement))
    {
    }
    ~ScopedService() { Service<Interface>::Replace(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* m_previous;
};

} // namespace platform
