// A registration by modem that reaches the vendor's service: brevant-line plays the modem on a
// pseudo-terminal and, once it has answered, carries the call on to the service's plain TCP
// port, as a modem bank's bridge does. Real time throughout, as a modem call takes it.

#include "ServiceWizard.h"
#include "comms/LineService.h"
#include "peers/PeerProcess.h"

namespace {

using ModemBridgeTest = endtoend::ServiceWizardTest;

TEST_F(ModemBridgeTest, AModemCallBridgedToTheServiceIsStored)
{
    StartService({});
    peers::PeerProcess modem(
        { "--modem", "--bridge", "127.0.0.1:" + QString::number(service->Port("tcp")) });
    ASSERT_TRUE(modem.Start());
    ASSERT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, modem.SlavePath()));
    // No internet server named: the send page offers the modem first.
    NameServer("");

    testsupport::GoToSendingPage(window);
    testsupport::Click(window, "-CBT");
    const auto& boxes = platform::MessageBox::ShownBoxes();
    ASSERT_EQ(window->LastResult(), RegStatusWriter::kModem)
        << (boxes.empty() ? "" : boxes.back().text);
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    modem.Stop();
    service->Stop();

    const std::vector<endtoend::StoredRow> rows = SqliteRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].transport, "tcp");
    EXPECT_EQ(rows[0].kind, "Register");
    EXPECT_EQ(rows[0].fields.at("FNAM"), "Ada");
    EXPECT_EQ(rows[0].fields.at("LNAM"), "Lovelace");
    EXPECT_EQ(rows[0].fields.at(";MTH"), ";MDR");
    // The toll-free number the modem dialled goes with the registration.
    EXPECT_EQ(rows[0].fields.at("CtMn"), "1-800-555-0142");
    // The service's reply reaches the wizard over the bridge as well.
    ExpectTheNumberShown(rows[0]);
}

} // namespace
