/*
 * Checks the peer's parsing and printing in process, then runs the built brevant-line program and
 * checks it from outside. The in-process tests turn reply text into command records and
 * registration packets into text or JSON. The program tests cover its early exits, then one whole
 * call over loopback TCP. In that call the test plays the registering side: it waits for the
 * peer's opening frame, sends each packet after the previous one is acknowledged, takes the reply
 * and acknowledges it. ReadFrame and one shared buffer carry the incoming bytes throughout.
 */
#include "brevant-line/Registration.h"
#include "brevant-line/ServerCommands.h"
#include "peers/RegistrationExchange.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by length, so zero bytes inside the text survive into the vector.
Bytes B(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST(ServerCommands, EachLineBecomesOneCommandRecord)
{
    struct Case {
        const char* text;
        std::string record;
    };
    // Records with zero bytes give their length explicitly, since a plain literal would end at the
    // first zero. In the first case 9 counts the tag (4), the value's length byte (1) and "Peer"
    // (4), and with the 8-byte head that makes 17. "dlpr" stands in a literal of its own because
    // \x05 would otherwise swallow the d as a hex digit.
    const Case cases[] = {
        { "SETF LNAM Peer", std::string("SETF\0\0\0\x09LNAM\x04Peer", 17) },
        { "SETF dlpr ",
            std::string("SETF\0\0\0\x05"
                        "dlpr\0",
                13) },
        { "HIDF _CAL", std::string("HIDF\0\0\0\x04_CAL", 12) },
        { "SHOF _CAL\r", std::string("SHOF\0\0\0\x04_CAL", 12) },
        { "NSCR", std::string("NSCR\0\0\0\0", 8) },
        { "TCMD >CAPTION x\\ny", std::string("TCMD\0\0\0\x11\0\0\0\0>CAPTION x\ny\0", 25) },
        { "HEX 01 02:ff", "\x01\x02\xff" },
        { "# a comment\n\n   \nPSCR", std::string("PSCR\0\0\0\0", 8) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto bytes = peers::ParseServerCommands(c.text, "reply", error);
        // Must stay an ASSERT: the result is dereferenced on the next line.
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, B(c.record));
    }
}

TEST(ServerCommands, AWrongLineIsNamedWithItsNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        { "NSCR\nSETF AB x", "reply:2: SETF needs a four-character tag" },
        { "HIDF LONGER", "reply:1: HIDF needs a four-character tag" },
        { "NSCR now", "reply:1: NSCR takes nothing after it" },
        { "HEX 0g", "reply:1: not hexadecimal: 0g" },
        { "\n\nFROB", "reply:3: unknown command 'FROB'" },
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(peers::ParseServerCommands(text, "reply", error));
        EXPECT_EQ(error, message);
    }
    std::string error;
    EXPECT_FALSE(peers::ReadServerCommands("/nonexistent/reply.txt", error));
    EXPECT_EQ(error, "cannot read /nonexistent/reply.txt");
}

TEST(Registration, DecodesKindHeadersAndFieldsInOrder)
{
    peers::RegistrationPackets packets = peers::SampleRegistration();
    const peers::Registration registration = peers::DecodeRegistration(packets.Payloads());
    EXPECT_EQ(registration.kind, "Register");
    ASSERT_EQ(registration.headers.size(), 4u);
    EXPECT_EQ(
        registration.headers[2], (std::pair<std::string, std::string>("PRNM", "Ledgerline 5.5")));
    ASSERT_EQ(registration.fields.size(), 6u); // the '_' value stays with the wizard
    EXPECT_EQ(registration.fields.front().first, "FNAM");
    EXPECT_EQ(registration.fields.back(), (std::pair<std::string, std::string>("occu", "\x01")));

    const std::string text = peers::DescribeRegistration(registration);
    EXPECT_EQ(text.substr(0, text.find('\n')), "REGISTRATION Register");
    EXPECT_NE(text.find("  field  LNAM: Quill\n"), std::string::npos);
    EXPECT_NE(text.find("  field  occu: \\x01\n"), std::string::npos);

    // A packet cut inside a record keeps the records before it.
    Bytes cut = packets.Payloads()[2];
    // Twelve bytes take in the first field record whole and break off in the second, hence the one
    // field expected below.
    cut.resize(12);
    EXPECT_EQ(peers::DecodeRegistration({ B("TYPE:Order"), {}, cut }).fields.size(), 1u);
}

TEST(Registration, JsonCarriesTheCodePageAsUtf8AndEscapes)
{
    peers::Registration registration;
    registration.kind = "Register";
    // The input bytes are Windows-1252: 0x80 is the euro sign there, which becomes the three bytes
    // e2 82 ac. The literals are split after each hex escape because a following a or 5 would be
    // read as part of it.
    registration.fields = { { "LNAM",
                                "Br\xe9"
                                "ant \"x\\\"" },
        { "COST",
            "\x80"
            "5" },
        { "occu", "\x01" } };
    EXPECT_EQ(peers::RegistrationJson(registration),
        "{\"kind\":\"Register\",\"headers\":[],\"fields\":[[\"LNAM\",\"Br\xc3\xa9"
        "ant "
        "\\\"x\\\\\\\"\"],[\"COST\",\"\xe2\x82\xac"
        "5\"],[\"occu\",\"\\u0001\"]]}");
}

TEST(LineTool, HelpVersionAndAWrongOption)
{
    struct Case {
        QStringList args;
        int status;
        const char* out;
        const char* err;
    };
    // The texts are prefixes, and an empty one means that stream must stay silent. Port 0 is
    // refused for --bridge, though --listen accepts it in the TCP test below.
    const Case cases[] = {
        { { "--help" }, 0, "Usage: brevant-line [OPTION]...\n", "" },
        { { "--version" }, 0, "brevant-line " BREVANT_VERSION "\n", "" },
        { { "--frobnicate" }, 2, "", "brevant-line: unknown argument: --frobnicate\nUsage: " },
        { { "--fault-out", "1=melt" }, 2, "", "brevant-line: bad fault: 1=melt\n" },
        { { "--listen", "127.0.0.1:http" }, 2, "", "brevant-line: bad address to listen on: " },
        { { "--modem", "--bridge", "127.0.0.1:0" }, 2, "",
            "brevant-line: bad address to bridge to: " },
        { { "--bridge", "127.0.0.1:7400" }, 2, "", "brevant-line: --bridge needs --modem\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess line;
        line.start(BREVANT_PEER_PROGRAM, c.args);
        ASSERT_TRUE(line.waitForFinished(30000));
        EXPECT_EQ(line.exitCode(), c.status);
        const QByteArray out = line.readAllStandardOutput();
        const QByteArray err = line.readAllStandardError();
        EXPECT_TRUE(*c.out ? out.startsWith(c.out) : out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(*c.err ? err.startsWith(c.err) : err.isEmpty()) << err.toStdString();
    }
}

// Reads from the socket until the buffer holds a whole frame; the frame, or empty.
Bytes ReadFrame(QTcpSocket& socket, QByteArray& buffer)
{
    // A frame is two lead bytes, a four-byte big-endian length, that many bytes, and two closing
    // bytes, so length + 8 in all. The 25 command bytes of the reply below, with the two bytes
    // before them, give length 27 and a frame of 35.
    for (;;) {
        if (buffer.size() >= 6) {
            // Each byte goes through uint8_t first, as a signed char of 0x80 or more would spread
            // its sign over the higher bits.
            const auto length = (std::uint32_t(std::uint8_t(buffer[2])) << 24)
                | (std::uint32_t(std::uint8_t(buffer[3])) << 16)
                | (std::uint32_t(std::uint8_t(buffer[4])) << 8) | std::uint8_t(buffer[5]);
            if (buffer.size() >= qsizetype(length + 8)) {
                Bytes frame(buffer.begin(), buffer.begin() + length + 8);
                // Bytes past this frame stay for the next call, because an acknowledgement and the
                // reply can arrive in one read. Every call on a socket must therefore pass the
                // same buffer.
                buffer.remove(0, length + 8);
                return frame;
            }
        }
        if (!socket.waitForReadyRead(30000))
            return {};
        buffer += socket.readAll();
    }
}

TEST(LineTool, OverTcpPrintsTheRegistrationAndRepliesFromTheFile)
{
    QTemporaryDir dir;
    const QString replyPath = dir.filePath("reply.txt");
    {
        // The inner scope closes the file, which flushes it before the peer is started.
        QFile reply(replyPath);
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        reply.write("# the service's answer\nSETF LNAM Peer\nNSCR\n");
    }
    QProcess line;
    // Port 0 lets the system pick a free port, which the LISTEN line then names.
    line.start(BREVANT_PEER_PROGRAM,
        { "--listen", "127.0.0.1:0", "--start-delay", "0", "--reply-delay", "0", "--reply-file",
            replyPath, "--json", "-", "--exit-when-done" });
    ASSERT_TRUE(line.waitForStarted(10000));
    QByteArray output;
    while (!output.contains('\n') && line.waitForReadyRead(30000))
        output += line.readAllStandardOutput();
    ASSERT_TRUE(output.startsWith("LISTEN 127.0.0.1:")) << output.toStdString();
    const int port = output.mid(17, output.indexOf('\n') - 17).toInt();

    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", quint16(port));
    ASSERT_TRUE(socket.waitForConnected(10000));
    QByteArray buffer;
    const Bytes start = ReadFrame(socket, buffer);
    ASSERT_GE(start.size(), 8u);
    EXPECT_EQ(start[7], 'N');

    peers::RegistrationPackets packets = peers::SampleRegistration();
    for (const Packet* packet : { &packets.kind, &packets.product, &packets.user }) {
        socket.write(reinterpret_cast<const char*>(packet->data()), packet->length());
        ASSERT_TRUE(socket.waitForBytesWritten(10000));
        const Bytes ack = ReadFrame(socket, buffer);
        ASSERT_GE(ack.size(), 8u);
        EXPECT_EQ(ack[7], 'Y');
    }
    const Bytes reply = ReadFrame(socket, buffer);
    // Ten bytes is the least that keeps the range from begin + 8 to end - 2 valid.
    ASSERT_GE(reply.size(), 10u);
    EXPECT_EQ(reply[7], 'D');
    std::string error;
    const auto commands
        = peers::ParseServerCommands("SETF LNAM Peer\nNSCR\n", "reply", error).value();
    EXPECT_EQ(Bytes(reply.begin() + 8, reply.end() - 2), commands);
    const Bytes ack = peers::ServerFrame('Y', {});
    socket.write(reinterpret_cast<const char*>(ack.data()), qsizetype(ack.size()));
    ASSERT_TRUE(socket.waitForBytesWritten(10000));

    line.closeWriteChannel();
    ASSERT_TRUE(line.waitForFinished(30000));
    // Read after the exit, so that the closing DONE line is included; the earlier output was kept,
    // so the checks see the whole run.
    output += line.readAllStandardOutput();
    const QString text = QString::fromLatin1(output);
    EXPECT_TRUE(text.contains(QRegularExpression("\nCONNECTED tcp:127\\.0\\.0\\.1:\\d+\n")));
    EXPECT_TRUE(text.contains("\nREGISTRATION Register\n  header MFGR: VRMT\n"));
    EXPECT_TRUE(text.contains("  field  CITY: Porthaven\n"));
    EXPECT_TRUE(text.contains("\n{\"kind\":\"Register\",\"headers\":[[\"MFGR\",\"VRMT\"]"));
    EXPECT_TRUE(text.endsWith("DONE ok\n")) << text.toStdString();
}

} // namespace
