#include "registration/RegistrationController.h"

#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "registration/RegistrationMethods.h"
#include "reminders/RegFile.h"
#include "reminders/RegStatusWriter.h"
#include "reminders/ReminderKeeper.h"

#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "script/NimStringTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

namespace {

const FieldTag kMethodTag(std::string_view(";MTH"));
const FieldTag kManufacturerTag(std::string_view("MFGR"));
const FieldTag kProductTag(std::string_view("PROD"));
const FieldTag kProductNameTag(std::string_view("PRNM"));
const FieldTag kItemCodeTag(std::string_view("itcd"));
const FieldTag kRegisteredItemTag(std::string_view("rgit"));

constexpr std::string_view kTable = "RMND";
constexpr int kUnreadableEntry = 2;
constexpr int kReadOnlyEntry = 3;
constexpr std::string_view kUnreadableText
    = "The file %s, which keeps your entries between runs, cannot be read. The wizard starts "
      "without them and leaves the file as it is.";
constexpr std::string_view kReadOnlyText
    = "The file %s, which keeps your entries between runs, is read-only. What you enter now "
      "is not kept for the next time.";

std::string WithPath(std::string text, const std::string& path)
{
    if (std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

} // namespace

RegistrationController::RegistrationController(RegistrationHost& host)
    : RegistrationController(host, std::make_unique<RegFile>())
{
}

RegistrationController::RegistrationController(
    RegistrationHost& host, std::unique_ptr<RegFile> statusFile)
    : m_host(host)
    , m_statusFile(std::move(statusFile))
{
    // Pages open with what the user entered in earlier runs, for any product of the maker.
    if (!m_statusFile->Load())
        qWarning("The status file %s could not be read.", qUtf8Printable(m_statusFile->Path()));
    m_pageValues.Merge(&m_statusFile->GeneralFields());
    TellStatusFileProblem();
}

void RegistrationController::TellStatusFileProblem() const
{
    int entry = 0;
    std::string_view fallback;
    if (m_statusFile->LoadHealth() == RegFile::Health::Unreadable) {
        entry = kUnreadableEntry;
        fallback = kUnreadableText;
    } else if (!m_statusFile->IsWritable()) {
        entry = kReadOnlyEntry;
        fallback = kReadOnlyText;
    } else {
        return;
    }
    const std::string path = platform::ToAnsi(m_statusFile->Path());
    qWarning("%s", WithPath(std::string(fallback), path).c_str());
    // Once the script has run, so that its string tables and the window are there.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [entry, fallback, path] {
                platform::MessageBox::Show(WithPath(LookupString(fallback, entry, kTable), path),
                    {}, platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
            },
            Qt::QueuedConnection);
}

RegistrationController::~RegistrationController() = default;

void RegistrationController::SetFieldIn(char list, const FieldTag& tag, std::string_view text)
{
    switch (list) {
    case kUserList:
        m_userFields.SetString(tag, text);
        break;
    case kPageList:
        m_pageValues.SetString(tag, text);
        break;
    case kHeaderList:
        m_headers.SetString(tag, text);
        break;
    default:
        break;
    }
}

void RegistrationController::TakeCollected(const FieldList& collected)
{
    m_userFields.Merge(&collected);
    m_pageValues.Merge(&m_userFields);
}

void RegistrationController::MeetProduct()
{
    m_productRecord = m_statusFile->FindOrCreateProduct(
        FieldTag(std::string_view(m_headers.GetString(kManufacturerTag))),
        FieldTag(std::string_view(m_headers.GetString(kProductTag))));
    m_restore = m_statusFile->IsLastProduct();
}

std::string RegistrationController::ProductCode() const
{
    return m_headers.GetString(kProductTag);
}

std::string RegistrationController::ProductName() const
{
    return m_headers.GetString(kProductNameTag);
}

int RegistrationController::SelectMethod() const
{
    return registration::FindMethod(m_userFields.GetString(kMethodTag));
}

void RegistrationController::BuildProductPacket()
{
    m_productPacket = std::make_unique<Packet>();
    WriteFields(m_productPacket.get(), &m_headers, 0);
    m_productPacket->FinishPacket();
}

bool RegistrationController::SaveStatus()
{
    m_statusFile->MergeGeneral(m_pageValues);
    m_statusFile->MergeProduct(m_headers);
    if (m_statusFile->Save())
        return true;
    qWarning("The status file %s could not be written.", qUtf8Printable(m_statusFile->Path()));
    return false;
}

FieldTag RegistrationController::ThanksPage(char letter, Delivery delivery)
{
    const char name[5] = { '-', 'O', 'K', delivery == Delivery::SavedToSend ? 'S' : letter, 0 };
    return FieldTag(std::string_view(name, 4));
}

bool RegistrationController::Register()
{
    const RegistrationMethod& method
        = registration::kMethods[static_cast<std::size_t>(SelectMethod())];
    char letter = RegStatusWriter::kFailed;
    bool result = true;
    Delivery delivery = Delivery::NotSent;
    // Dialogs, the print dialog and the mail system's windows must come above the window.
    m_host.SetTopmost(false);

    Packet record;
    WriteFields(&record, &m_userFields, 0);
    BuildProductPacket();
    if (method.run) {
        m_serverMovedPage = false;
        delivery = method.run(m_host, record);
        result = delivery != Delivery::NotSent;
        if (result)
            letter = method.successLetter;
        // The server's commands chose the page to show; the success page would hide it.
        if (m_serverMovedPage)
            result = false;
        if (result)
            m_host.GotoSuccessPage(ThanksPage(letter, delivery));
    }

    if (m_keepOnTop)
        m_host.SetTopmost(true);
    (void)SaveStatus(); // logged; the outcome is still stored and announced
    StoreOutcome(letter, delivery);
    m_lastResult = letter;
    const char outcome[3] = { 'R', letter, '\0' };
    m_host.AnnounceOutcome(std::string_view(outcome, 2));
    return result;
}

void RegistrationController::StoreOutcome(char letter, Delivery delivery)
{
    const std::string product = ProductCode();
    if (!RegStatusWriter(product).WriteStatus(letter))
        qWarning("The registration status of %s could not be stored.", product.c_str());
    if (!RegStatusWriter::IsSuccess(letter))
        return;
    m_registered = true;
    // A file saved for the user to send has not reached anyone: its reminder stays as it was.
    if (delivery != Delivery::Sent)
        return;
    ReminderKeeper reminders;
    if (reminders.VoidByCode(product) && !reminders.Save())
        qWarning("The reminder of %s could not be cancelled.", product.c_str());
}

void RegistrationController::RecordRegisteredItem()
{
    if (!m_productRecord || m_productRecord->Find(kRegisteredItemTag))
        return;
    if (!m_headers.Find(kItemCodeTag))
        return;
    m_productRecord->SetString(kRegisteredItemTag, m_headers.GetString(kItemCodeTag));
}
