#pragma once

#include "elements/NimWind.h"
#include "record/FieldList.h"
#include "registration/RegistrationController.h"
#include "registration/RegistrationHost.h"

#include <QDialog>
#include <QEvent>
#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class MethodPage;
class NimRegPage;
class Packet;
class RegFile;
struct ElementLine;
class NimStrStream;
class PageScriptMgr;
class PimString;
class TextDisplayer;
namespace channels {
class CPrintMeView;
}

/// The wizard's one top-level window: it owns the pages, shows one at a time, keeps the
/// registration record up to date as the user moves between pages, and carries out the
/// commands the page buttons send. The registration itself is its controller's.
class RegWind : public QDialog, public NimWind, public RegistrationHost {
public:
    static constexpr int kMaxPages = 20;
    static constexpr std::uint32_t kFlagTopmost = 0x10000;
    static constexpr std::uint32_t kFlagHidden = 0x20000;
    static constexpr int kDefaultCancelTemplate = 2100;
    /// Stands for the deferred language-switch message.
    static constexpr int kLanguageSwitchMessage = 0x432;
    static const QEvent::Type kLanguageSwitchEvent;

    // Commands the window handles.
    static constexpr int kCmdPrevious = 2000;
    static constexpr int kCmdNext = 2001;
    static constexpr int kCmdBackTwo = 2004;
    static constexpr int kCmdForwardTwo = 2005;
    static constexpr int kCmdFollowRule = 2011;
    static constexpr int kCmdStepPrevious = 2012;
    static constexpr int kCmdStepNext = 2013;
    static constexpr int kCmdRegister = 810;
    static constexpr int kCmdQuit = 811;
    static constexpr int kCmdLater = 812;
    static constexpr int kCmdFinish = 2999;
    /// Broadcast after every registration attempt with "R" and the outcome letter.
    static constexpr int kEvRegistered = 1006;

    /// Takes the WIND arguments (tag word, x, y, width, height, flags, title) and makes the
    /// window, centred on the screen.
    RegWind(const ElementLine& line, PageScriptMgr* interpreter);
    ~RegWind() override;

    /// Whether the script wants the window seen; it is shown once its first page is ready.
    bool ShowsItself() const { return !(m_windFlags & kFlagHidden); }

    // Operations of the window in their established order.
    virtual void SetPageValue(const FieldTag& tag, const PimString& value, int mode);
    /// A value the server's reply sets: on the current page, or, when that page does not show
    /// the field, in the value captions of the pages that do (the thank-you page's number).
    void SetServerValue(const FieldTag& tag, const PimString& value, int mode);
    virtual void RunScriptText(std::string_view text);
    virtual void StepCommand(int code);
    virtual void PageShown(int index);

    int HandleEvent(NimWind* source, int code, std::intptr_t param) override;

    /// Appends the page; false when the window already holds its twenty.
    [[nodiscard]] bool AddPage(NimRegPage* page, bool isMethodPage);
    /// Shows the page, or, when it is a send page that does not apply, the next one that does
    /// in the direction of travel.
    void GotoPage(int index);
    /// False for a send page that gives way: the one offering the internet method while the
    /// vendor names no server, the one without it while a server is named.
    bool PageApplies(int index) const;
    /// Gathers the current page's values into the record; false only when validation failed.
    [[nodiscard]] bool CollectPage(bool validate);
    void FillPage(const FieldList& list, bool firstVisit);
    void ResetPages();
    void SwitchLanguage(int selection);
    void GotoSuccessPage();
    /// Runs the Quit or Later dialog; true when the wizard may end.
    [[nodiscard]] bool ConfirmLeave(bool later);
    /// Sends the registration by the chosen method; true on success.
    [[nodiscard]] bool Register() { return m_registration.Register(); }
    /// The method number chosen under ";MTH"; the modem for anything else.
    [[nodiscard]] int SelectMethod() const { return m_registration.SelectMethod(); }
    void RecordRegisteredItem() { m_registration.RecordRegisteredItem(); }
    void BuildProductPacket() { m_registration.BuildProductPacket(); }
    const Packet* ProductPacket() const { return m_registration.ProductPacket(); }
    FieldList* ProductRecord() const { return m_registration.ProductRecord(); }
    RegFile& StatusFile() { return m_registration.StatusFile(); }
    RegistrationController& Registration() { return m_registration; }

    // The registration channels and the display of their outcome.
    /// The call by modem, which a ModemSession makes over this window.
    [[nodiscard]] bool RunModemSession(FieldList& record) override;
    [[nodiscard]] bool UseX25() const { return m_useX25; }
    /// The registration over the internet, which an InternetSession makes over this window.
    [[nodiscard]] bool RunInternetSession(FieldList& record) override;
    [[nodiscard]] Delivery SendByEmail(bool skipPrivate) override;
    /// The tagged lines of the e-mail text: the given list, or the headers with the user
    /// fields merged in.
    void WriteFieldText(
        std::string& out, char separator, bool skipPrivate, const FieldList* list = nullptr) const;
    [[nodiscard]] bool PrintForm(bool mailInCard) override;
    /// The first page tagged thanks; without one, the success page.
    void GotoSuccessPage(const FieldTag& thanks) override;
    void SetTopmost(bool topmost) override;
    void AnnounceOutcome(std::string_view outcome) override;
    Displayer* TraceDisplayer() override;
    /// The application's diagnostic log and print view, which the window uses but does not
    /// own; either may be null (no log, nothing can be printed).
    void UseApplicationParts(TextDisplayer* log, channels::CPrintMeView* printView)
    {
        m_log = log;
        m_printView = printView;
    }

    /// Sets a text field in "U", "P" or "H"; any other letter changes nothing.
    void SetFieldIn(char list, const FieldTag& tag, std::string_view text)
    {
        m_registration.SetFieldIn(list, tag, text);
    }
    FieldList& UserFields() { return m_registration.UserFields(); }
    FieldList& PageValues() { return m_registration.PageValues(); }
    FieldList& Headers() { return m_registration.Headers(); }

    [[nodiscard]] int PageCount() const { return m_pageCount; }
    [[nodiscard]] int CurrentPageIndex() const { return m_currentPage; }
    NimRegPage* Page(int index) const;
    NimRegPage* CurrentPage() const { return Page(m_currentPage); }
    MethodPage* GetMethodPage() const { return m_methodPage; }
    PageScriptMgr* Interpreter() const { return m_interpreter; }
    std::uint32_t WindowFlags() const { return m_windFlags; }

    void SetCancelTemplate(int dialogTemplate) { m_cancelTemplate = dialogTemplate; }
    [[nodiscard]] int CancelTemplate() const
    {
        return m_cancelTemplate ? m_cancelTemplate : kDefaultCancelTemplate;
    }
    void SetMailOption(bool useMailSystem) { m_mailOption = useMailSystem; }
    [[nodiscard]] bool MailOption() const { return m_mailOption; }
    void SetSuccessPageTag(const FieldTag& tag) { m_successPageTag = tag; }
    void SetFtpRedirect(std::string_view location) { m_ftpRedirect = location; }
    void SetCancelCommand(int command) { m_cancelCommand = command; }
    [[nodiscard]] int CancelCommand() const { return m_cancelCommand; }
    /// True when the status file was last saved for this same product.
    void SetRestoreFlag(bool restore) { m_registration.SetRestoreFlag(restore); }
    [[nodiscard]] bool RestoreFlag() const { return m_registration.RestoreFlag(); }
    [[nodiscard]] bool ServerMovedPage() const { return m_registration.ServerMovedPage(); }
    void SetServerMovedPage(bool moved) { m_registration.SetServerMovedPage(moved); }
    [[nodiscard]] bool ExchangeDone() const { return m_exchangeDone; }
    void SetExchangeDone(bool done) { m_exchangeDone = done; }
    char LastResult() const { return m_registration.LastResult(); }
    /// True once a registration has gone out (modem, e-mail or print) in this run.
    [[nodiscard]] bool Registered() const { return m_registration.Registered(); }
    /// True once a command has asked the program to end.
    [[nodiscard]] bool QuitPosted() const { return m_quitPosted; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// The window has no caption bar: a press on any point that is not a control moves it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// The Escape key and a close request: the cancel command, when one is set.
    void reject() override;

private:
    /// The first page with the tag, or -1.
    [[nodiscard]] int FindPage(const FieldTag& tag) const;
    bool OffersInternet(int index) const;
    int ApplyingPage(int index) const;
    void FollowRule();
    void EndProgram();
    [[nodiscard]] bool CollectElement(
        NimWind* element, bool validate, std::vector<std::uint8_t>& records, NimWind*& failed);

    std::array<NimRegPage*, kMaxPages> m_pages {};
    int m_pageCount = 0;
    int m_currentPage = -1;
    MethodPage* m_methodPage = nullptr;
    PageScriptMgr* m_interpreter = nullptr;
    int m_cancelTemplate = 0;
    bool m_mailOption = true;
    FieldTag m_successPageTag;
    std::string m_ftpRedirect;
    int m_cancelCommand = 0;
    bool m_exchangeDone = false;
    bool m_useX25 = false;
    bool m_quitPosted = false;
    std::uint32_t m_windFlags = 0;
    // Where the window is held while it is dragged by hand; none when not.
    std::optional<QPoint> m_dragOffset;
    RegistrationController m_registration;
    TextDisplayer* m_log = nullptr;
    channels::CPrintMeView* m_printView = nullptr;
};
