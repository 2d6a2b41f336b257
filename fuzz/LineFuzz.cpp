// The line's text handling, against a far end that says whatever the input says: the Hayes
// dialogue and its result codes, the drain after the call connects, the X.25 logon and the
// packet exchange, then the hang-up. Every wait ends, on the program's clock, and the far end
// hangs up when the input runs out.
//
// Byte 0 is the most a read takes at once, byte 1 whether the call goes through the X.25
// logon; the rest is the far end's turns (support/MemoryLine.h).
#include "FuzzEnvironment.h"

#include "comms/TapiHayes.h"
#include "comms/X25.h"
#include "platform/Profile.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketExchanger.h"
#include "protocol/PacketRecords.h"
#include "support/MemoryLine.h"
#include "support/TestTime.h"

#include <string_view>

namespace {

// Every wait of the session moves this clock on at once, and the port is the memory line's.
testsupport::VirtualTime& Time()
{
    static testsupport::VirtualTime time;
    return time;
}

testsupport::MemoryLine& Line()
{
    static testsupport::MemoryLine line(Time());
    return line;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::PrepareProcess(false);
    // The line is checked to be a usable character device before it opens; the port behind
    // it is the memory one, so any such device will do.
    FUZZ_CHECK(platform::Profile::WriteString("Modem/Device", "/dev/null"));
    Line();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Line().Load(
        std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), data[0] % 64 + 1);
    const bool x25 = data[1] % 2 != 0;

    TapiHayes device("");
    PacketExchanger exchanger(false, &device);
    Packet packet;
    try {
        if (device.DialNumber(x25 ? "0044 20 7946 0000" : "555-0100")) {
            // Whatever the line does while it is emptied, the exchange goes on to meet it.
            static_cast<void>(device.TossInput(10, 0));
            if (x25 && X25(&device).Logon() != 0)
                return 0;
            exchanger.StartExchange();
            constexpr std::string_view kKind("TYPE:Register\0", 14);
            packet.StartPacket(Packet::kData);
            packet.Append(kKind.data(), static_cast<int>(kKind.size()));
            packet.FinishPacket();
            exchanger.SendPacket(packet);
            exchanger.ReceivePacket(packet, true, false, 0);
            packet.setLength(0);
            std::uint8_t* command = nullptr;
            while (NextCommand(packet, command))
                FUZZ_CHECK(CommandRoom(packet, command) >= kCommandHeadSize);
        }
    } catch (const ExchangeFailure&) {
    }
    device.HangUp();
    device.Close();
    return 0;
}
