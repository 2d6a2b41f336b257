#pragma once

#include "record/FieldList.h"
#include "record/FieldTag.h"
#include "registration/RegistrationHost.h"

#include <memory>
#include <string>
#include <string_view>

class Packet;
class RegFile;

/// The registration without its window: the record's three field lists, the chosen method,
/// sending by it, and what is stored afterwards (the status file, the outcome letter, the
/// reminders).
class RegistrationController {
public:
    /// The headers, the user fields and the page values.
    static constexpr char kUserList = 'U';
    static constexpr char kPageList = 'P';
    static constexpr char kHeaderList = 'H';

    /// Reads the status file; the page values start with what earlier runs stored.
    explicit RegistrationController(RegistrationHost& host);
    /// With a status file of the caller's (tests and tools).
    RegistrationController(RegistrationHost& host, std::unique_ptr<RegFile> statusFile);
    ~RegistrationController();

    FieldList& UserFields() { return m_userFields; }
    const FieldList& UserFields() const { return m_userFields; }
    FieldList& PageValues() { return m_pageValues; }
    FieldList& Headers() { return m_headers; }
    const FieldList& Headers() const { return m_headers; }
    /// Sets a text field in "U", "P" or "H"; any other letter changes nothing.
    void SetFieldIn(char list, const FieldTag& tag, std::string_view text);
    /// Merges collected values into the user fields, and those into the page values.
    void TakeCollected(const FieldList& collected);

    /// The headers are known: finds the product's record in the status file, and whether
    /// the file was last saved for this product.
    void MeetProduct();
    FieldList* ProductRecord() const { return m_productRecord; }
    [[nodiscard]] bool RestoreFlag() const { return m_restore; }
    void SetRestoreFlag(bool restore) { m_restore = restore; }
    RegFile& StatusFile() { return *m_statusFile; }

    /// The method number chosen under ";MTH"; the modem for anything else.
    [[nodiscard]] int SelectMethod() const;
    /// Sends the registration by the chosen method and stores the outcome; true on success.
    [[nodiscard]] bool Register();
    /// After a successful registration: the product record keeps the item code once.
    void RecordRegisteredItem();
    /// Rebuilds the product packet from the headers.
    void BuildProductPacket();
    /// The session marks the packet as it sends it.
    Packet* ProductPacket() const { return m_productPacket.get(); }
    /// Writes the page values and the headers to the status file; false when it was not
    /// written (the failure is logged).
    [[nodiscard]] bool SaveStatus();

    std::string ProductCode() const;
    std::string ProductName() const;
    /// The letter of this run's last register command; 0 before one.
    char LastResult() const { return m_lastResult; }
    /// True once a registration has gone out (modem, e-mail or print) in this run.
    [[nodiscard]] bool Registered() const { return m_registered; }
    [[nodiscard]] bool ServerMovedPage() const { return m_serverMovedPage; }
    void SetServerMovedPage(bool moved) { m_serverMovedPage = moved; }
    void SetKeepOnTop(bool keep) { m_keepOnTop = keep; }

    /// The thank-you page of an outcome: "-OK" and the letter, "-OKS" for a saved file.
    static FieldTag ThanksPage(char letter, Delivery delivery);

private:
    void StoreOutcome(char letter, Delivery delivery);
    /// An unreadable or read-only status file is logged and told to the user once.
    void TellStatusFileProblem() const;

    RegistrationHost& m_host;
    FieldList m_userFields;
    FieldList m_pageValues;
    FieldList m_headers;
    std::unique_ptr<RegFile> m_statusFile;
    FieldList* m_productRecord = nullptr;
    bool m_restore = false;
    std::unique_ptr<Packet> m_productPacket;
    char m_lastResult = 0;
    bool m_registered = false;
    bool m_serverMovedPage = false;
    bool m_keepOnTop = false;
};
