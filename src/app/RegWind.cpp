#include "app/RegWind.h"

#include "channels/EmailChannel.h"
#include "channels/FieldText.h"
#include "channels/PrintForm.h"
#include "elements/CodePageCheck.h"
#include "elements/FocusRing.h"
#include "elements/MethodPage.h"
#include "elements/NimControl.h"
#include "elements/NimRegPage.h"
#include "elements/PageLabels.h"
#include "elements/WindowActivation.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "progress/TextDisplayer.h"
#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "record/PimString.h"
#include "reminders/CancelRegMgr.h"
#include "reminders/RegFile.h"
#include "reminders/RegStatusWriter.h"
#include "reminders/ReminderKeeper.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTranslator>
#include <QWindow>

namespace {

constexpr int kWordLimit = 100;
constexpr int kTitleLimit = 100;
constexpr int kLanguageTextCapacity = 50;
constexpr int kSelectAll = 32767;

const FieldTag kMethodTag(std::string_view(";MTH"));
const FieldTag kManufacturerTag(std::string_view("MFGR"));
const FieldTag kProductTag(std::string_view("PROD"));
const FieldTag kItemCodeTag(std::string_view("itcd"));
const FieldTag kRegisteredItemTag(std::string_view("rgit"));
const FieldTag kLanguageTag(std::string_view("-Lng"));

// Carries the selection of the language selector to the deferred switch.
class LanguageSwitchEvent : public QEvent {
public:
    explicit LanguageSwitchEvent(int selection)
        : QEvent(RegWind::kLanguageSwitchEvent)
        , m_selection(selection)
    {
    }
    int Selection() const { return m_selection; }

private:
    int m_selection;
};

void AppendRecord(std::vector<std::uint8_t>& records, const FieldTag& tag, std::string_view value)
{
    records.insert(records.end(), tag.Bytes().begin(), tag.Bytes().end());
    records.push_back(':');
    records.insert(records.end(), value.begin(), value.end());
    records.push_back(0);
}

// Qt's own dialogs and buttons (Save As, Print, a box's Cancel) speak the script's language:
// its suffix names the language ("FR"). English needs none.
void LoadQtTranslations(std::string_view suffix)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QLocale language(QString::fromLatin1(suffix.data(), qsizetype(suffix.size())).toLower());
    if (language.language() == QLocale::C || language.language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        installed = std::move(translator);
}

} // namespace

const QEvent::Type RegWind::kLanguageSwitchEvent
    = static_cast<QEvent::Type>(QEvent::User + RegWind::kLanguageSwitchMessage);

RegWind::RegWind(const ElementLine& line, PageScriptMgr* interpreter)
    : QDialog(nullptr)
    , m_interpreter(interpreter)
    , m_statusFile(std::make_unique<RegFile>())
{
    // Pages open with what the user entered in earlier runs, for any product of the maker.
    m_statusFile->Load();
    m_pageValues.Merge(&m_statusFile->GeneralFields());

    SetTag(line.tag);
    m_windFlags = static_cast<std::uint32_t>(line.flags);

    Qt::WindowFlags windowFlags = Qt::Window | Qt::FramelessWindowHint;
    if (m_windFlags & kFlagTopmost)
        windowFlags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(windowFlags);
    setWindowTitle(platform::FromAnsi(line.text));
    SetWindow(this);
    SetBounds(line.rect);
    // The pictures have one size; a window manager must not stretch the window around them.
    setFixedSize(size());
    platform::MessageBox::SetOwnerWindow(this);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - this->width()) / 2,
            area.top() + (area.height() - this->height()) / 2);
    }
    elements::KeepActive(*this);
    if (!(m_windFlags & kFlagHidden))
        show();
}

RegWind::~RegWind()
{
    if (platform::MessageBox::OwnerWindow() == this)
        platform::MessageBox::SetOwnerWindow(nullptr);
    SetQuiet(true);
    SaveStatus();
}

void RegWind::SaveStatus()
{
    m_statusFile->MergeGeneral(m_pageValues);
    m_statusFile->MergeProduct(m_headers);
    m_statusFile->Save();
}

NimRegPage* RegWind::Page(int index) const
{
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

bool RegWind::AddPage(NimRegPage* page, bool isMethodPage)
{
    if (!page || m_pageCount >= kMaxPages)
        return false;
    if (m_pageCount > 0) {
        page->Show(false);
    } else {
        // The headers come before the first page, so the product is known here.
        m_productRecord = m_statusFile->FindOrCreateProduct(
            FieldTag(std::string_view(m_headers.GetString(kManufacturerTag))),
            FieldTag(std::string_view(m_headers.GetString(kProductTag))));
        m_restore = m_statusFile->IsLastProduct();
    }
    m_pages[static_cast<std::size_t>(m_pageCount++)] = page;
    if (isMethodPage)
        m_methodPage = dynamic_cast<MethodPage*>(page);
    return true;
}

void RegWind::GotoPage(int index)
{
    if (index < 0)
        index = 0;
    if (index >= m_pageCount)
        index = m_pageCount - 1;
    if (index == m_currentPage)
        return;
    NimRegPage* current = CurrentPage();
    if (m_methodPage && current == m_methodPage) {
        std::string code;
        m_methodPage->GetMethodCode(&code);
        m_userFields.SetString(kMethodTag, code);
    }
    if (current) {
        if (!CollectPage(index > m_currentPage))
            return;
        current->Show(false);
    }
    m_currentPage = index;
    NimRegPage* page = CurrentPage();
    if (!page)
        return;
    FillPage(m_pageValues, page->IsFirstVisit());
    page->SetFirstVisit(false);
    // Every page, for a script's text may have added elements anywhere.
    for (int i = 0; i < m_pageCount; ++i) {
        if (Page(i))
            elements::PageLabels::Shipped().NamePage(*Page(i));
    }
    PageShown(index);
    page->Show(true);
    std::string title = page->GetValueText(kTitleLimit);
    if (!title.empty())
        setWindowTitle(platform::FromAnsi(title));
    page->RestoreDefaultButton();
}

bool RegWind::CollectElement(
    NimWind* element, bool validate, std::vector<std::uint8_t>& records, NimWind*& failed)
{
    FieldTag tag = element->GetTag();
    // Whatever the direction: a character the record cannot carry would be lost.
    if (!tag.IsDecoration() && !elements::CheckCodePage(*element)) {
        failed = element;
        return false;
    }
    if (validate && !element->Validate()) {
        failed = element;
        return false;
    }
    if (!tag.IsDecoration())
        AppendRecord(records, tag, element->GetValueText(kTextCapacity));
    if (element->GetFlags() & kFlagRecordSelfOnly)
        return true;
    for (NimWind* child : element->GetChildren()) {
        if (child && !CollectElement(child, validate, records, failed))
            return false;
    }
    return true;
}

bool RegWind::CollectPage(bool validate)
{
    NimRegPage* page = CurrentPage();
    if (!page)
        return true;
    std::vector<std::uint8_t> records;
    NimWind* failed = nullptr;
    bool ok = CollectElement(page, validate, records, failed);
    if (!ok) {
        if (failed) {
            failed->SelectText(0, kSelectAll);
            elements::FocusRing::MarkRefused(failed->Window());
        }
        return false;
    }
    AppendRecord(records, FieldTag::kEndMarker, {});
    Packet packet;
    packet.Append(records.data(), static_cast<int>(records.size()));
    FieldList collected;
    ReadFields(packet, nullptr, &collected, 0);
    m_userFields.Merge(&collected);
    m_pageValues.Merge(&m_userFields);
    return true;
}

void RegWind::FillPage(const FieldList& list, bool firstVisit)
{
    for (int i = 0; i < list.Count(); ++i) {
        const Field& field = list.At(i);
        if (!field.GetTag().IsDecoration())
            SetPageValue(field.GetTag(), field, firstVisit ? 2 : 0);
    }
}

void RegWind::SetPageValue(const FieldTag& tag, const PimString& value, int mode)
{
    NimRegPage* page = CurrentPage();
    if (!page)
        return;
    NimWind* element = page->FindByTag(tag);
    if (!element)
        return;
    std::uint32_t flags = element->GetFlags();
    if (mode == 2) {
        if (flags & kFlagNoFirstFill)
            return;
        if ((flags & kFlagFillOnRestoreOnly) && !m_restore)
            return;
    }
    NimWind* parent = element->GetParent();
    if (parent && (parent->GetFlags() & kFlagRecordSelfOnly))
        return;
    element->SetValueText(value.View());
}

void RegWind::FollowRule()
{
    NimRegPage* page = CurrentPage();
    if (!page || page->GetRules().empty())
        return;
    NimStrStream rule = NimStrStream::Owning(page->GetRules().front());
    std::string name;
    std::string tag;
    std::int32_t ifOn = 0;
    std::int32_t ifOff = 0;
    ReadWord(rule, name, kWordLimit);
    ReadWord(rule, tag, kWordLimit);
    ReadInt(rule, ifOn);
    ReadInt(rule, ifOff);
    if (name != "NXTC")
        return;
    NimWind* element = page->FindByTag(FieldTag(std::string_view(tag)));
    std::int32_t value = element ? NimControl::ValueOf(*element) : 0;
    GotoPage(value != 0 ? ifOn : ifOff);
}

void RegWind::GotoSuccessPage()
{
    int target = m_pageCount - 1;
    if (m_successPageTag.IsSet()) {
        for (int i = 0; i < m_pageCount; ++i) {
            if (m_pages[static_cast<std::size_t>(i)]->GetTag() == m_successPageTag) {
                target = i;
                break;
            }
        }
    }
    GotoPage(target);
}

void RegWind::RunScriptText(std::string_view text)
{
    if (!m_interpreter)
        return;
    int index = m_currentPage;
    NimStrStream in = NimStrStream::Owning(std::string(text));
    NimWind* previous = m_interpreter->SetPage(CurrentPage());
    m_interpreter->Run(&in);
    m_interpreter->SetPage(previous);
    GotoPage(index);
}

void RegWind::StepCommand(int code)
{
    if (code == kCmdStepPrevious)
        HandleEvent(this, kCmdPrevious, 0);
    else if (code == kCmdStepNext)
        HandleEvent(this, kCmdNext, 0);
}

void RegWind::PageShown(int) { }

int RegWind::HandleEvent(NimWind* source, int code, std::intptr_t param)
{
    if (code == evChoiceMade && source && source->GetTag() == kLanguageTag) {
        // Switched later, once the command that chose the language has returned.
        QCoreApplication::postEvent(this, new LanguageSwitchEvent(static_cast<int>(param)));
        return 0;
    }
    switch (code) {
    case kCmdNext:
        if (m_currentPage < m_pageCount - 1)
            GotoPage(m_currentPage + 1);
        break;
    case kCmdPrevious:
        if (m_currentPage > 0)
            GotoPage(m_currentPage - 1);
        break;
    case kCmdForwardTwo:
        GotoPage(m_currentPage + 2);
        break;
    case kCmdBackTwo:
        GotoPage(m_currentPage - 2);
        break;
    case kCmdFollowRule:
        FollowRule();
        break;
    case kCmdStepPrevious:
    case kCmdStepNext:
        StepCommand(code);
        break;
    case kCmdRegister:
        if (!CollectPage(false))
            break;
        if (Register())
            RecordRegisteredItem();
        break;
    case kCmdQuit:
    case kCmdLater:
        if (ConfirmLeave(code == kCmdLater)) {
            setFocus();
            if (CollectPage(false))
                EndProgram();
        }
        break;
    case kCmdFinish:
        if (CollectPage(false))
            EndProgram();
        break;
    default:
        break;
    }
    return 0;
}

void RegWind::EndProgram()
{
    m_quitPosted = true;
    // Queued, so the command that asked for it returns before the program ends. A plain quit
    // would first ask the windows to close, which the wizard refuses without a cancel command.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool RegWind::ConfirmLeave(bool later)
{
    // A registered copy has nothing to be reminded of.
    if (m_registered)
        return true;
    CancelRegMgr::Choice choice = RunCancelDialog(CancelTemplate(),
        m_headers.GetString(kProductTag), m_headers.GetString(FieldTag(std::string_view("PRNM"))),
        CancelRegMgr::ReminderInterval(), m_lastResult, later, this);
    return choice != CancelRegMgr::Choice::RegisterNow;
}

void RegWind::StoreOutcome(char letter)
{
    RegStatusWriter(m_headers.GetString(kProductTag)).WriteStatus(letter);
}

int RegWind::SelectMethod() const
{
    int method = FindStringIndex(m_userFields.GetString(kMethodTag), kMethodCodes);
    return method < 0 ? kModem : method;
}

void RegWind::BuildProductPacket()
{
    m_productPacket = std::make_unique<Packet>();
    WriteFields(m_productPacket.get(), &m_headers, 0);
    m_productPacket->FinishPacket();
}

void RegWind::SetTopmost(bool topmost)
{
    bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing the flags hides a window; it comes back as it was.
    if (visible)
        show();
}

bool RegWind::Register()
{
    int method = SelectMethod();
    char letter = 'F';
    bool result = true;
    SetTopmost(false);

    Packet record;
    WriteFields(&record, &m_userFields, 0);
    BuildProductPacket();

    switch (method) {
    case kModem:
    case kInternet: {
        FieldList list;
        ReadFields(record, GlobalTextDisplayer(), &list, 0);
        m_serverMovedPage = false;
        result = method == kModem ? RunModemSession(list) : RunInternetSession(list);
        if (result)
            letter = method == kModem ? RegStatusWriter::kModem : RegStatusWriter::kInternet;
        if (m_serverMovedPage)
            result = false;
        if (result)
            GotoSuccessPage();
        break;
    }
    case kEmail:
        result = SendByEmail(true);
        if (result) {
            letter = 'E';
            GotoSuccessPage();
        }
        break;
    case kMailInCard:
    case kFaxForm:
        result = PrintForm(method == kMailInCard);
        if (result) {
            letter = 'B';
            GotoSuccessPage();
        }
        break;
    default:
        // The web site is opened by the method page itself; nothing is sent from here.
        break;
    }

    if (m_windFlags & kFlagTopmost)
        SetTopmost(true);
    SaveStatus();
    StoreOutcome(letter);
    if (RegStatusWriter::IsSuccess(letter)) {
        m_registered = true;
        ReminderKeeper reminders;
        if (reminders.VoidByCode(m_headers.GetString(kProductTag)))
            reminders.Save();
    }
    m_lastResult = letter;
    const char outcome[3] = { 'R', letter, '\0' };
    BroadcastEvent(kEvRegistered, reinterpret_cast<std::intptr_t>(outcome));
    return result;
}

void RegWind::RecordRegisteredItem()
{
    if (!m_productRecord || m_productRecord->Find(kRegisteredItemTag))
        return;
    if (!m_headers.Find(kItemCodeTag))
        return;
    m_productRecord->SetString(kRegisteredItemTag, m_headers.GetString(kItemCodeTag));
}

bool RegWind::SendByEmail(bool skipPrivate)
{
    return channels::SendByEmail(
        m_productPacket.get(), m_userFields, m_mailOption, skipPrivate, this);
}

bool RegWind::PrintForm(bool mailInCard)
{
    return channels::PrintForm(m_productPacket.get(), m_userFields, mailInCard, windowTitle());
}

void RegWind::WriteFieldText(
    std::string& out, char separator, bool skipPrivate, const FieldList* list) const
{
    if (list) {
        channels::WriteFieldText(out, separator, skipPrivate, *list);
        return;
    }
    const FieldList merged
        = channels::MergedFieldList(m_productPacket.get(), kSkipPrivate, m_userFields);
    channels::WriteFieldText(out, separator, skipPrivate, merged);
}

void RegWind::ResetPages()
{
    for (int i = m_pageCount - 1; i >= 0; --i) {
        delete m_pages[static_cast<std::size_t>(i)];
        m_pages[static_cast<std::size_t>(i)] = nullptr;
    }
    m_pageCount = 0;
    m_currentPage = -1;
    if (m_interpreter)
        m_interpreter->Host().ClearConstraints();
    m_methodPage = nullptr;
    m_cancelTemplate = 0;
    m_exchangeDone = false;
}

void RegWind::SwitchLanguage(int selection)
{
    NimWind* selector = FindByTag(kLanguageTag);
    if (!selector || !m_interpreter)
        return;
    NimStrStream words = NimStrStream::Owning(selector->GetValueText(kLanguageTextCapacity));
    std::string first;
    std::string second;
    ReadWord(words, first, kLanguageTextCapacity);
    ReadWord(words, second, kLanguageTextCapacity);
    const std::string& suffix = second.empty() ? first : second;
    // A language with no script keeps the pages there are rather than leaving none.
    if (!m_interpreter->Host().FindScript("PAGES" + suffix))
        return;
    if (CurrentPage() && !CollectPage(false))
        return;
    int index = m_currentPage;
    ResetPages();
    LoadQtTranslations(suffix);
    m_interpreter->Reload(suffix);
    if (index >= 0)
        GotoPage(index);
    if (auto* control = dynamic_cast<NimControl*>(FindByTag(kLanguageTag)))
        control->SetValue(selection);
}

void RegWind::SetFieldIn(char list, const FieldTag& tag, std::string_view text)
{
    switch (list) {
    case 'U':
        m_userFields.SetString(tag, text);
        break;
    case 'P':
        m_pageValues.SetString(tag, text);
        break;
    case 'H':
        m_headers.SetString(tag, text);
        break;
    default:
        break;
    }
}

bool RegWind::event(QEvent* event)
{
    if (event->type() == kLanguageSwitchEvent) {
        SwitchLanguage(static_cast<LanguageSwitchEvent*>(event)->Selection());
        return true;
    }
    return QDialog::event(event);
}

void RegWind::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the pages' default buttons; on the window itself it does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RegWind::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves it where it can; elsewhere the window follows the pointer.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void RegWind::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragOffset || !(event->buttons() & Qt::LeftButton)) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    event->accept();
    move(event->globalPosition().toPoint() - *m_dragOffset);
}

void RegWind::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset.reset();
    QDialog::mouseReleaseEvent(event);
}

void RegWind::reject()
{
    if (m_cancelCommand)
        HandleEvent(this, m_cancelCommand, 0);
}
