#pragma once

#include "app/WizardHost.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class RegWind;

namespace fuzzsupport {

/// The real wizard built from script bytes by the real widget host, and everything the
/// script defined taken down again when it goes, so one run does not reach into the next.
class Wizard {
public:
    Wizard(const std::uint8_t* script, std::size_t size);
    ~Wizard();
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;

    RegWind* Window() const { return m_mgr->Window(); }
    /// A command as a button of the current page would send it.
    void Command(int code);

private:
    // An exact copy on the heap, so that the address sanitizer sees a read past the end.
    std::unique_ptr<char[]> m_text;
    NimStrStream m_in;
    WizardHost m_host;
    std::unique_ptr<PageScriptMgr> m_mgr;
};

} // namespace fuzzsupport
