// The shipped wizard, offscreen with its real widgets, registers with a running brevant-service:
// over TLS, on SQLite and on PostgreSQL. The row is read back from the service's database.

#include "ServiceProcess.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "platform/Profile.h"
#include "reminders/RegStatusWriter.h"
#include "service/PrivatePostgres.h"
#include "session/InternetSession.h"
#include "support/PrivateProxy.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using endtoend::StoredRow;

const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

class InternetRegistrationTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        ASSERT_TRUE(Certs().Ok()) << "openssl could not make the test certificates";
        platform::Profile::WriteString(
            InternetSession::kCaFileSetting, Certs().Authority().toStdString());
    }
    void TearDown() override
    {
        if (service)
            service->Stop();
        ShippedWizard::TearDown();
    }

    /// The service as a vendor runs it, with the certificate of "localhost", on free ports.
    void StartService(const QStringList& database)
    {
        service = std::make_unique<endtoend::ServiceProcess>(
            QStringList { "--tls", Certs().Certificate("good"), Certs().Key("good"), "--tls-port",
                "0", "--tcp-port", "0", "--state-dir", state.path() }
            + database);
        QString error;
        ASSERT_TRUE(service->Start(2, error)) << error.toStdString();
        platform::Profile::WriteString(
            InternetSession::kServerSetting, "localhost:" + std::to_string(service->Port("tls")));
    }

    void RegisterOverTheInternet()
    {
        testsupport::GoToSendingPage(window);
        ASSERT_EQ(walk::ChooseInternet(window), "");
        // The United States page asks for the modem's number whatever the method.
        if (testsupport::Current<NimEdit>(window, "_CAL"))
            testsupport::Type(window, "_CAL", "1-800-555-0142");
        testsupport::Click(window, "-CBT");
        const auto& boxes = platform::MessageBox::ShownBoxes();
        ASSERT_EQ(window->LastResult(), RegStatusWriter::kInternet)
            << (boxes.empty() ? "" : boxes.back().text);
        EXPECT_EQ(
            platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1), "I");
    }

    /// The one row the registration left, as the customer typed it.
    void ExpectTheCustomersRow(const std::vector<StoredRow>& rows)
    {
        ASSERT_EQ(rows.size(), 1u);
        const StoredRow& row = rows[0];
        EXPECT_GT(row.number, 0);
        EXPECT_EQ(row.transport, "tls");
        EXPECT_EQ(row.peer, "127.0.0.1");
        EXPECT_EQ(row.kind, "Register");
        EXPECT_EQ(row.product, window->Headers().GetString(FieldTag(std::string_view("PROD"))));
        const std::map<std::string, std::string> expected = { { "FNAM", "Ada" },
            { "LNAM", "Lovelace" }, { "ADD1", "12 St James's Square" }, { "CITY", "London" },
            { "ZIPC", "SW1Y 4JH" }, { "PHON", "020 7946 0958" }, { "CTRY", "United Kingdom" },
            { "MNTH", "December" }, { "YEAR", "2026" }, { ";MTH", ";NET" } };
        for (const auto& [tag, value] : expected) {
            const auto found = row.fields.find(tag);
            ASSERT_NE(found, row.fields.end()) << tag;
            EXPECT_EQ(found->second, value) << tag;
        }
    }

    QTemporaryDir state;
    std::unique_ptr<endtoend::ServiceProcess> service;
    testsupport::WithoutProxy withoutProxy;
};

TEST_F(InternetRegistrationTest, TheWizardRegistersWithTheServiceOverTls)
{
    StartService({});
    RegisterOverTheInternet();
    service->Stop();

    endtoend::DatabaseReader reader(
        QStringLiteral("QSQLITE"), QDir(state.path()).filePath("registrations.sqlite3"));
    QString error;
    const std::vector<StoredRow> rows = reader.Rows(error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ExpectTheCustomersRow(rows);
}

TEST_F(InternetRegistrationTest, TheWizardRegistersWithAServiceOnPostgres)
{
    if (std::string_view(BREVANT_EDITION) != "intl")
        GTEST_SKIP() << "one edition is enough for the second database";
    testsupport::PrivatePostgres cluster;
    QString error;
    if (!cluster.Create(error))
        GTEST_SKIP() << "no private PostgreSQL: " << error.toStdString();
    StartService({ "--database", cluster.Address() });
    RegisterOverTheInternet();
    service->Stop();

    endtoend::DatabaseReader reader(QStringLiteral("QPSQL"), QStringLiteral("endtoend"));
    reader.db().setHostName(QStringLiteral("127.0.0.1"));
    reader.db().setPort(cluster.port());
    reader.db().setUserName(QStringLiteral("postgres"));
    reader.db().setDatabaseName(QStringLiteral("postgres"));
    const std::vector<StoredRow> rows = reader.Rows(error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ExpectTheCustomersRow(rows);
}

} // namespace
