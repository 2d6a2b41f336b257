#include "app/CTallowApp.h"

#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "channels/CPrintMeView.h"
#include "desktop/DesktopServices.h"
#include "desktop/FirstFrame.h"
#include "elements/NimPopup.h"
#include "elements/PageLabels.h"
#include "elements/PictureData.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/TerminationSignals.h"
#include "progress/TextDisplayer.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QStringList>

#include <future>

namespace {
constexpr const char* kCompanyKey = "Verimont";
constexpr const char* kFallbackTitle = "Brevant";
constexpr int kIconId = 128;
const FieldTag kLanguageTag(std::string_view("-Lng"));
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
    m_textDisplayer.reset();
    m_printView.reset();
    m_interpreter.reset();
    m_script.reset();
}

bool CTallowApp::InitInstance()
{
    // The names a screen reader gives the controls are read while the script builds the pages;
    // the first page shown waits for them if need be.
    const std::future<void> labels = std::async(
        std::launch::async, [] { static_cast<void>(elements::PageLabels::Shipped()); });
    setOrganizationName(kCompanyKey);
    m_title = platform::Resources::String(kTitleString).value_or(kFallbackTitle);
    setApplicationName(platform::FromAnsi(m_title));
    platform::MessageBox::SetDefaultCaption(m_title);

    m_textDisplayer = std::make_unique<TextDisplayer>();
    // The one print view of the application; it stays hidden and draws the printed forms.
    m_printView = std::make_unique<channels::CPrintMeView>();
    m_printView->SetLog(m_textDisplayer.get());

    // The window manager and the task bar show the program's icon, and a desktop session
    // finds its desktop entry by this name.
    if (std::optional<QByteArray> icon = platform::Resources::Icon(kIconId))
        setWindowIcon(QIcon(QPixmap::fromImage(elements::DecodePicture({ *icon, "PNG" }))));
    setDesktopFileName(applicationFilePath().section('/', -1));

    // The script is read in place from the resource; no copy is made.
    std::string_view pages = m_scriptText
        ? std::string_view(*m_scriptText)
        : m_host->FindScript("PAGES").value_or(std::string_view {});
    m_script = std::make_unique<NimStrStream>(pages);
    m_interpreter = std::make_unique<PageScriptMgr>(m_script.get(), *m_host);
    auto* wizard = dynamic_cast<WizardHost*>(m_host.get());
    // Shown once, in the language it starts in: the first frame seen is the page.
    if (wizard)
        wizard->HoldFirstShow();
    m_interpreter->Run();
    m_window = m_interpreter->Window();
    if (m_window)
        m_host->UseApplicationParts(m_window, m_textDisplayer.get(), m_printView.get());
    StartInLocaleLanguage();
    if (wizard && m_window && m_window->ShowsItself())
        platform::ShowDrawn(*m_window);
    return true;
}

void CTallowApp::StartInLocaleLanguage()
{
    // Only the wizard's own host builds real elements to look into.
    const bool wizard = dynamic_cast<WizardHost*>(m_host.get()) != nullptr;
    NimWind* window = wizard && m_window ? m_host->WindowElement(m_window) : nullptr;
    auto* selector = window ? dynamic_cast<NimPopup*>(window->FindByTag(kLanguageTag)) : nullptr;
    const NimStringList* languages
        = selector ? m_interpreter->FindList(selector->GetListName()) : nullptr;
    if (!languages)
        return;
    const QString wanted = QLocale().name().section(QLatin1Char('_'), 0, 0);
    for (int i = 0; i < languages->Count(); ++i) {
        const std::string& entry = languages->At(i);
        // The entry's last word names its script, as the language switch reads it.
        const QStringList words = platform::FromAnsi(entry).split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.back().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (selector->GetValueText() != entry) {
            selector->SetValueText(entry);
            window->HandleEvent(selector, evChoiceMade, i + 1);
            // Switched before the window is first seen, not after.
            QCoreApplication::sendPostedEvents(nullptr, RegWind::kLanguageSwitchEvent);
        }
        return;
    }
}
