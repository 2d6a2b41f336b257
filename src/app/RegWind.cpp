#include "app/RegWind.h"

#include "channels/EmailChannel.h"
#include "channels/FieldText.h"
#include "channels/PrintForm.h"
#include "elements/CodePageCheck.h"
#include "elements/DecodeAhead.h"
#include "elements/FocusRing.h"
#include "elements/MethodPage.h"
#include "elements/NimControl.h"
#include "elements/NimRegPage.h"
#include "elements/NimValueCaption.h"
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
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"
#include "session/InternetSession.h"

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

#include <algorithm>

namespace {

constexpr int kWordLimit = 100;
constexpr int kTitleLimit = 100;
constexpr int kLanguageTextCapacity = 50;
constexpr int kSelectAll = 32767;

const FieldTag kMethodTag(std::string_view(";MTH"));
const FieldTag kLanguageTag(std::string_view("-Lng"));
constexpr std::string_view kInternetCode = ";NET";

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

bool IsThanksTag(const FieldTag& tag)
{
    const auto& bytes = tag.Bytes();
    return bytes[0] == '-' && bytes[1] == 'O' && bytes[2] == 'K';
}

// A record is the tag's bytes, a colon, the value and a closing zero: tag PROD with value X gives
// PROD:X and a zero byte. CollectPage joins such records and has ReadFields take them apart again.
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
    // Kept between calls because Qt does not own an installed translator. The previous one is
    // removed before it is destroyed, so a switch back to English leaves none behind.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // The suffix FR becomes fr, the case locale names use. A name Qt does not know gives the C
    // locale, which is treated like English below.
    const QLocale language(QString::fromLatin1(suffix.data(), qsizetype(suffix.size())).toLower());
    if (language.language() == QLocale::C || language.language() == QLocale::English)
        return;
    // Held locally until both the load and the install succeed; after a failure it is destroyed
    // here and Qt's texts stay untranslated.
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
    , m_registration(*this)
{
    SetTag(line.tag);
    m_windFlags = static_cast<std::uint32_t>(line.flags);
    m_registration.SetKeepOnTop(m_windFlags & kFlagTopmost);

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
}

RegWind::~RegWind()
{
    if (platform::MessageBox::OwnerWindow() == this)
        platform::MessageBox::SetOwnerWindow(nullptr);
    SetQuiet(true);
    (void)m_registration.SaveStatus(); // logged; nothing more can be done at exit
}

// An index outside the pages gives null, including the -1 that ResetPages leaves as the current
// index, so callers test the result instead of the range.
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
        m_registration.MeetProduct();
    }
    m_pages[static_cast<std::size_t>(m_pageCount++)] = page;
    if (isMethodPage)
        m_methodPage = dynamic_cast<MethodPage*>(page);
    return true;
}

bool RegWind::OffersInternet(int index) const
{
    NimRegPage* page = Page(index);
    NimWind* methods = page ? page->FindByTag(kMethodTag) : nullptr;
    return methods && methods->FindByText(kInternetCode);
}

bool RegWind::PageApplies(int index) const
{
    NimRegPage* page = Page(index);
    if (!page || !page->FindByTag(kMethodTag))
        return true;
    const bool offersInternet = OffersInternet(index);
    // A send page without the internet gives way only to one that has it.
    bool standIn = offersInternet;
    for (int i = 0; !standIn && i < m_pageCount; ++i)
        standIn = OffersInternet(i);
    if (!standIn)
        return true;
    return offersInternet == InternetSession::IsConfigured();
}

int RegWind::ApplyingPage(int index) const
{
    const int step = index < m_currentPage ? -1 : 1;
    for (int i = index; i >= 0 && i < m_pageCount; i += step) {
        if (PageApplies(i))
            return i;
    }
    return index;
}

void RegWind::GotoPage(int index)
{
    if (index < 0)
        index = 0;
    if (index >= m_pageCount)
        index = m_pageCount - 1;
    index = ApplyingPage(index);
    if (index == m_currentPage)
        return;
    NimRegPage* current = CurrentPage();
    if (m_methodPage && current == m_methodPage) {
        std::string code;
        // The code is kept, not the method's number.
        static_cast<void>(m_methodPage->GetMethodCode(&code));
        UserFields().SetString(kMethodTag, code);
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
    FillPage(PageValues(), page->IsFirstVisit());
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
    // Continue goes there most often; its pictures are ready by the time the person is. Not
    // after a send page: its Continue registers first, which outlasts any decoding, and the
    // page after it shows one outcome's picture of several.
    if (!page->FindByTag(kMethodTag) && index + 1 < m_pageCount)
        elements::DecodeAhead(Page(ApplyingPage(index + 1)));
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
    // What the server told is shown, not the customer's to send back or keep.
    if (!tag.IsDecoration() && !dynamic_cast<NimValueCaption*>(element))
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
    m_registration.TakeCollected(collected);
    return true;
}

// Offers every field of the list to the current page; tags the page does not have are ignored in
// SetPageValue. Mode 2 marks a first visit, where the fill flags count, and 0 a later one, where
// they do not.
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
        if ((flags & kFlagFillOnRestoreOnly) && !RestoreFlag())
            return;
    }
    NimWind* parent = element->GetParent();
    if (parent && (parent->GetFlags() & kFlagRecordSelfOnly))
        return;
    element->SetValueText(value.View());
}

void RegWind::SetServerValue(const FieldTag& tag, const PimString& value, int mode)
{
    NimRegPage* current = CurrentPage();
    if (!current || current->FindByTag(tag)) {
        SetPageValue(tag, value, mode);
        return;
    }
    for (int i = 0; i < m_pageCount; ++i) {
        if (auto* caption = dynamic_cast<NimValueCaption*>(Page(i)->FindByTag(tag)))
            caption->SetValueText(value.View());
    }
}

// Uses only the first rule of the page, made of a name, a tag and two page indexes. NXTC ABCD 3 5
// goes to index 3 if element ABCD has a nonzero value and to 5 otherwise; an element that is not
// on the page counts as 0.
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

int RegWind::FindPage(const FieldTag& tag) const
{
    for (int i = 0; tag.IsSet() && i < m_pageCount; ++i) {
        if (m_pages[static_cast<std::size_t>(i)]->GetTag() == tag)
            return i;
    }
    return -1;
}

void RegWind::GotoSuccessPage()
{
    int target = FindPage(m_successPageTag);
    GotoPage(target < 0 ? m_pageCount - 1 : target);
}

void RegWind::GotoSuccessPage(const FieldTag& thanks)
{
    int target = FindPage(thanks);
    if (target >= 0) {
        GotoPage(target);
        return;
    }
    GotoSuccessPage();
    // A success page may carry one picture per outcome, tagged as the outcome's page would be:
    // only the outcome's own is shown. Without one of its own, all stay as the script made them.
    NimRegPage* page = CurrentPage();
    if (!page)
        return;
    const bool own = std::any_of(page->GetChildren().begin(), page->GetChildren().end(),
        [&](const NimWind* child) { return child && child->GetTag() == thanks; });
    for (NimWind* child : page->GetChildren()) {
        if (!child || !IsThanksTag(child->GetTag()))
            continue;
        // A picture's element window is empty: the picture is the widget itself.
        QWidget* widget = child->Window() ? child->Window() : dynamic_cast<QWidget*>(child);
        if (widget)
            widget->setVisible(!own || child->GetTag() == thanks);
    }
    elements::PageLabels::Shipped().NamePage(*page);
}

void RegWind::RunScriptText(std::string_view text)
{
    if (!m_interpreter)
        return;
    int index = m_currentPage;
    NimStrStream in = NimStrStream::Owning(std::string(text));
    // Elements the text defines go to the page on show. The interpreter's former page is put back
    // afterwards, so a script run around this one continues where it was.
    NimWind* previous = m_interpreter->SetPage(CurrentPage());
    m_interpreter->Run(&in);
    m_interpreter->SetPage(previous);
    // Returns to the page if the text moved away from it. Otherwise GotoPage ends at once and what
    // the user typed is not overwritten by a refill.
    GotoPage(index);
}

// Goes through HandleEvent so that the steps get the same first and last page checks as the plain
// commands. Other codes do nothing.
void RegWind::StepCommand(int code)
{
    if (code == kCmdStepPrevious)
        HandleEvent(this, kCmdPrevious, 0);
    else if (code == kCmdStepNext)
        HandleEvent(this, kCmdNext, 0);
}

// Does nothing here; GotoPage calls it once the page is filled and before it is shown.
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
        // Collected before the dialog, for what it records holds only if the wizard then
        // ends: a page value that cannot be stored is named now and left out on leaving.
        (void)CollectPage(false);
        if (ConfirmLeave(code == kCmdLater)) {
            setFocus();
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
    if (Registered())
        return true;
    CancelRegMgr::Choice choice = RunCancelDialog(CancelTemplate(), m_registration.ProductCode(),
        m_registration.ProductName(), CancelRegMgr::ReminderInterval(), LastResult(), later, this);
    return choice != CancelRegMgr::Choice::RegisterNow;
}

void RegWind::SetTopmost(bool topmost)
{
    bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing the flags hides a window; it comes back as it was.
    if (visible)
        show();
}

void RegWind::AnnounceOutcome(std::string_view outcome)
{
    const std::string text(outcome);
    BroadcastEvent(kEvRegistered, reinterpret_cast<std::intptr_t>(text.c_str()));
}

Displayer* RegWind::TraceDisplayer()
{
    return m_log;
}

Delivery RegWind::SendByEmail(bool skipPrivate)
{
    bool savedToFile = false;
    if (!channels::SendByEmail(
            ProductPacket(), UserFields(), m_mailOption, skipPrivate, this, &savedToFile, m_log))
        return Delivery::NotSent;
    return savedToFile ? Delivery::SavedToSend : Delivery::Sent;
}

bool RegWind::PrintForm(bool mailInCard)
{
    return channels::PrintForm(
        m_printView, ProductPacket(), UserFields(), mailInCard, windowTitle());
}

void RegWind::WriteFieldText(
    std::string& out, char separator, bool skipPrivate, const FieldList* list) const
{
    if (list) {
        channels::WriteFieldText(out, separator, skipPrivate, *list);
        return;
    }
    const FieldList merged = channels::MergedFieldList(
        m_registration.ProductPacket(), kSkipPrivate, m_registration.UserFields());
    channels::WriteFieldText(out, separator, skipPrivate, merged);
}

// Deletes the pages from last to first and forgets what pointed at them. The field lists are not
// touched, which is how entered values survive a language switch.
void RegWind::ResetPages()
{
    for (int i = m_pageCount - 1; i >= 0; --i) {
        delete m_pages[static_cast<std::size_t>(i)];
        // Emptied at once, so Page gives null for this index while the remaining pages are being
        // destroyed.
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
    // The last word read names the script: French FR looks for PAGESFR, and a single word FR does
    // the same. The reference is to a local string, so it outlasts the selector that ResetPages
    // deletes.
    const std::string& suffix = second.empty() ? first : second;
    // A language with no script keeps the pages there are rather than leaving none.
    if (!m_interpreter->Host().FindScript("PAGES" + suffix))
        return;
    // Collected before the pages are deleted, or the current page's input would be lost.
    // Validation is off, so a half-filled page does not block the switch.
    if (CurrentPage() && !CollectPage(false))
        return;
    int index = m_currentPage;
    ResetPages();
    LoadQtTranslations(suffix);
    m_interpreter->Reload(suffix);
    // ResetPages left the index at -1, so this counts as a real move and fills the new page from
    // m_pageValues.
    if (index >= 0)
        GotoPage(index);
    // Searched for again because the script has built new elements; the new selector is then set
    // to the user's choice.
    if (auto* control = dynamic_cast<NimControl*>(FindByTag(kLanguageTag)))
        control->SetValue(selection);
}

bool RegWind::event(QEvent* event)
{
    if (event->type() == kLanguageSwitchEvent) {
        // The cast relies on this event type being posted as a LanguageSwitchEvent, as HandleEvent
        // does.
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
    // The distance from the window's corner to the pointer: pressed at 500,300 with the window at
    // 400,250 it is 100,50, so a pointer at 520,310 moves the window to 420,260. It is set only
    // when no system move started, and mouseMoveEvent drags only while it is set.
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

// Qt calls this for Escape and for closing the dialog. The base version is not called, so the
// window stays open and the script's cancel command, if there is one, decides what happens.
void RegWind::reject()
{
    if (m_cancelCommand)
        HandleEvent(this, m_cancelCommand, 0);
}
