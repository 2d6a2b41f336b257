/*
 * Builds a wizard by running a script at construction, passes commands to its window, and clears
 * the process-wide leftovers at destruction.
 */
#include "WizardFixture.h"

#include "app/RegWind.h"
#include "elements/Constraint.h"
#include "platform/MessageBox.h"
#include "script/NimFont.h"
#include "script/NimStringTable.h"

#include <algorithm>

namespace fuzzsupport {

namespace {

std::unique_ptr<char[]> Copy(const std::uint8_t* bytes, std::size_t size)
{
    // The extra byte stays zero, so a 3-byte script ends in a terminator the stream's size leaves
    // out.
    auto copy = std::make_unique<char[]>(size + 1);
    std::copy(bytes, bytes + size, copy.get());
    return copy;
}

} // namespace

Wizard::Wizard(const std::uint8_t* script, std::size_t size)
    : m_text(Copy(script, size))
    , m_in(m_text.get(), size)
    , m_mgr(std::make_unique<PageScriptMgr>(&m_in, m_host))
{
    m_mgr->Run();
}

Wizard::~Wizard()
{
    // The interpreter is what knows the window, so the window is destroyed before the interpreter
    // is reset.
    if (RegWind* window = m_mgr->Window())
        m_host.DestroyWindow(window);
    m_mgr.reset();
    ClearConstraints();
    ClearStringTables();
    NimFontMgr::Instance().ClearForTest();
    platform::MessageBox::ClearShown();
}

void Wizard::Command(int code)
{
    if (RegWind* window = Window())
        window->HandleEvent(window, code, 0);
}

} // namespace fuzzsupport
