// The shipped wizard, offscreen with its real widgets, registers with a running brevant-service:
// over TLS, on SQLite and on PostgreSQL. The row is read back from the service's database.

#include "ServiceWizard.h"
#include "service/PrivatePostgres.h"

namespace {

using endtoend::StoredRow;

// What the walk of the end-to-end tests types and chooses.
const std::map<std::string, std::string> kWalked = { { "FNAM", "Ada" }, { "LNAM", "Lovelace" },
    { "ADD1", "12 St James's Square" }, { "CITY", "London" }, { "ZIPC", "SW1Y 4JH" },
    { "PHON", "020 7946 0958" }, { "CTRY", "United Kingdom" }, { "MNTH", "December" },
    { "YEAR", "2026" }, { ";MTH", ";NET" } };

using InternetRegistrationTest = endtoend::ServiceWizardTest;

TEST_F(InternetRegistrationTest, TheWizardRegistersWithTheServiceOverTls)
{
    StartService({});
    RegisterOverTheInternet();
    service->Stop();
    ExpectTheCustomersRow(SqliteRows(), kWalked);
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
    ExpectTheCustomersRow(rows, kWalked);
}

} // namespace
