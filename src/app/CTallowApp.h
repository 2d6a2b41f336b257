#pragma once

#include "script/ScriptHost.h"

#include <QApplication>

#include <memory>
#include <optional>
#include <string>

class NimStrStream;
class PageScriptMgr;
class RegWind;

class TextDisplayer;
namespace channels {
class CPrintMeView;
}

/// The wizard's application object: prepares the process-wide services, runs the page script
/// from the program's resources, and owns what the script built until the program ends.
class CTallowApp : public QApplication {
public:
    static constexpr int kTitleString = 57344;

    /// host: where the script's windows and elements come from; the standard one when none.
    CTallowApp(int& argc, char** argv, std::unique_ptr<ScriptHost> host = {});
    ~CTallowApp() override;

    /// Start-up; false when the application must end at once.
    [[nodiscard]] bool InitInstance();
    /// A page script to run instead of the program's own (the vendor's preview); call before
    /// InitInstance.
    void SetScriptText(std::string text) { m_scriptText = std::move(text); }
    /// True when the script made a registration window, so there is something to run.
    [[nodiscard]] bool HasWindow() const { return m_window != nullptr; }

    PageScriptMgr* Interpreter() const { return m_interpreter.get(); }
    RegWind* Window() const { return m_window; }
    TextDisplayer* Displayer() const { return m_textDisplayer.get(); }
    const std::string& Title() const { return m_title; }

private:
    // A script that offers the language of the user's locale starts in it.
    void StartInLocaleLanguage();

    std::unique_ptr<ScriptHost> m_host;
    std::unique_ptr<TextDisplayer> m_textDisplayer;
    std::unique_ptr<channels::CPrintMeView> m_printView;
    std::unique_ptr<NimStrStream> m_script;
    std::unique_ptr<PageScriptMgr> m_interpreter;
    RegWind* m_window = nullptr;
    std::string m_title;
    std::optional<std::string> m_scriptText;
};
