#include "app/CTallowApp.h"

#include "app/WizardHost.h"
#include "channels/CPrintMeView.h"
#include "desktop/DesktopServices.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/TerminationSignals.h"
#include "progress/TextDisplayer.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"

#include <QIcon>

namespace {
constexpr const char* kCompanyKey = "Verimont";
constexpr const char* kFallbackTitle = "Brevant";
} // namespace

CTallowApp::CTallowApp(int& argc, char** argv, std::unique_ptr<ScriptHost> host)
    : QApplication(argc, argv)
    , m_host(host ? std::move(host) : std::make_unique<WizardHost>())
{
    platform::DesktopServices::Install();
    platform::TerminationSignals::Install();
}

CTallowApp::~CTallowApp()
{
    // The window goes first: its destruction saves the status file while the rest still stands.
    if (m_window)
        m_host->DestroyWindow(m_window);
    m_window = nullptr;
    SetGlobalTextDisplayer(nullptr);
    m_textDisplayer.reset();
    m_printView.reset();
    m_interpreter.reset();
    m_script.reset();
}

bool CTallowApp::InitInstance()
{
    setOrganizationName(kCompanyKey);
    m_title = platform::Resources::String(kTitleString).value_or(kFallbackTitle);
    setApplicationName(platform::FromAnsi(m_title));
    platform::MessageBox::SetDefaultCaption(m_title);

    m_textDisplayer = std::make_unique<TextDisplayer>();
    SetGlobalTextDisplayer(m_textDisplayer.get());
    // The one print view of the application; it stays hidden and draws the printed forms.
    m_printView = std::make_unique<channels::CPrintMeView>();

    // The window manager and the task bar show the program's icon, and a desktop session
    // finds its desktop entry by this name.
    setWindowIcon(QIcon(QStringLiteral(":/ICON/128")));
    setDesktopFileName(applicationFilePath().section('/', -1));

    // The script is read in place from the resource; no copy is made.
    std::string_view pages = m_scriptText
        ? std::string_view(*m_scriptText)
        : m_host->FindScript("PAGES").value_or(std::string_view {});
    m_script = std::make_unique<NimStrStream>(pages);
    m_interpreter = std::make_unique<PageScriptMgr>(m_script.get(), *m_host);
    m_interpreter->Run();
    m_window = m_interpreter->Window();
    return true;
}
