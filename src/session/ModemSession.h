#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CommDevice;
class Displayer;
class FieldList;
class Packet;
class PacketExchanger;
class SessionProgress;
class SessionWindow;
class TapiHayes;

/// One registration by modem: open the line and dial, log on to the X.25 network when the
/// number needs it, exchange the packets with the server, hang up, and carry out the
/// commands of the server's reply on the window.
class ModemSession {
public:
    /// The commands the server's "next" and "previous screen" words send to the window.
    static constexpr int kCmdPrevious = 2000;
    static constexpr int kCmdNext = 2001;

    ModemSession(SessionWindow& window, FieldList& fields);

    /// The product packet sent before the user's fields; none when null.
    void SetProductPacket(Packet* packet) { m_productPacket = packet; }
    /// After an exchange the next one is an order rather than a registration.
    void SetExchangeDone(bool done) { m_exchangeDone = done; }
    [[nodiscard]] bool ExchangeDone() const { return m_exchangeDone; }
    /// Whether the last call went through the X.25 network.
    [[nodiscard]] bool UseX25() const { return m_useX25; }

    /// The whole call; true when the registration went out and the reply came back.
    [[nodiscard]] bool Run();

    /// True when the first name asks for the diagnostic file ("ModemDump", in any case).
    [[nodiscard]] static bool AsksForDiagnostics(const FieldList& fields);
    /// Entry of the window's string table "RGWN", or the fallback when it has none.
    static std::string StatusText(int entry, const char* fallback);
    /// Opens the progress dialog a session shows, with its Cancel raising cancelFlag (lowered
    /// here), busies the window and gives back its status line, which keeps each text up for
    /// at least minTenths.
    static std::unique_ptr<SessionProgress> OpenStatusDialog(
        SessionWindow& window, bool* cancelFlag, std::uint16_t minTenths, Displayer** status);

    /// True for a number of the X.25 network: long, not the direct line, not toll-free.
    [[nodiscard]] static bool NeedsX25(std::string_view number);
    /// Carries out one command record of the server's reply; room is how many bytes of the
    /// reply lie from the record to its end.
    void ExecuteServerCommand(const std::uint8_t* record, std::size_t room);

    /// The status lines of the exchange; an empty one is not shown.
    struct ExchangeTexts {
        std::string sendingProduct;
        std::string sendingFields;
        std::string receiving;
    };
    /// The modem's status lines.
    static ExchangeTexts ModemTexts();
    /// The packet exchange of a call on any line, from the start handshake to the reply in
    /// packet; an exchange failure is thrown.
    void Exchange(CommDevice& device, SessionProgress& progress, PacketExchanger& exchanger,
        Packet& reply, const ExchangeTexts& texts);
    /// Carries out every command of the reply, then marks the exchange done.
    void ApplyServerCommands(Packet& reply);

    /// How long the end of a call stays on the dialog: until a given time (a cancel counts
    /// from the press), else for tenths from when its text is up; longer while the line is
    /// being closed.
    struct EndHold {
        int tenths = 0;
        std::optional<std::int64_t> until;
    };

private:
    [[nodiscard]] bool OpenAndDial(
        TapiHayes& device, SessionProgress& progress, std::string_view number);
    [[nodiscard]] bool LogOn(TapiHayes& device, SessionProgress& progress);
    void HangUp(TapiHayes& device, SessionProgress& progress);
    void Abandon(TapiHayes& device, SessionProgress& progress);
    // Shows text (read out as a failure when it is one; none when empty) while the line is hung
    // up and closed, and keeps the dialog up for the hold; "Hanging up" while the hang-up
    // outlasts it.
    void HangUpShowing(TapiHayes& device, SessionProgress& progress, const std::string& text,
        const EndHold& hold, bool failure);
    static EndHold CancelHold(const SessionProgress& progress);

    SessionWindow& m_window;
    FieldList& m_fields;
    Displayer* m_status = nullptr;
    Packet* m_productPacket = nullptr;
    bool m_exchangeDone = false;
    bool m_useX25 = false;
    // Raised by the progress dialog's Cancel.
    bool m_cancelRequested = false;
};
