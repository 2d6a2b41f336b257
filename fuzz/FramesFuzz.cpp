// Frames and the records they carry, as a reply from the registration server: the frame
// checks, the field reader, and the server's commands carried out on a real wizard.
//
// Byte 0 chooses: even, the rest is a frame as received; odd, byte 1 is a packet type and
// the rest its payload, framed here with a correct length and check value so that the
// records themselves are what varies.
#include "FuzzEnvironment.h"
#include "WizardFixture.h"

#include "app/RegWind.h"
#include "app/WizardSessionWindow.h"
#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/FieldList.h"
#include "session/ModemSession.h"

#include <string_view>

namespace {

constexpr std::string_view kScript
    = ">WIND HOLD 0 0 640 460 0x20000 Fuzz Wizard\n"
      ">LIST Months\nJanuary\nFebruary\n>PAGE -P0 0 0 640 460 0 Welcome\n"
      "\t>CHECKBOX rbtc 10 10 100 20 Company\n"
      "\t>RULE NXTC rbtc 2 1\n"
      ">PAGE -P1 0 0 640 460 0 Personal\n"
      "\t>EDIT FNAM 10 10 200 20\n"
      "\t>EDIT LNAM 10 40 200 20\n"
      "\t>POPUP MNTH 10 70 200 20 Months\n"
      ">PAGE -P2 0 0 640 460 0 Company\n"
      "\t>EDIT COMP 10 40 200 20\n"
      "\t>DATAHOLDER dlpr\n"
      ">PAGE -P3 0 0 640 460 0 Thanks\n"
      ">END\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::PrepareProcess(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Packet packet;
    if (data[0] % 2 == 0) {
        packet.ClearPacket();
        packet.Append(data + 1, static_cast<int>(size - 1));
        packet.setCheckAppended(true);
        if (!packet.IsValid(false))
            return 0;
    } else {
        packet.StartPacket(static_cast<char>(data[1]));
        packet.Append(data + 2, static_cast<int>(size - 2));
        packet.FinishPacket();
        FUZZ_CHECK(packet.IsValid(false));
    }

    FieldList fields;
    ReadFields(packet, nullptr, &fields, 0);

    fuzzsupport::Wizard wizard(
        reinterpret_cast<const std::uint8_t*>(kScript.data()), kScript.size());
    RegWind* window = wizard.Window();
    FUZZ_CHECK(window != nullptr);
    window->HandleEvent(window, RegWind::kCmdNext, 0);
    // The commands as the modem session carries them out on the window.
    WizardSessionWindow sessionWindow(*window);
    ModemSession session(sessionWindow, fields);
    packet.setLength(0);
    std::uint8_t* command = nullptr;
    while (NextCommand(packet, command))
        session.ExecuteServerCommand(command, CommandRoom(packet, command));
    return 0;
}
