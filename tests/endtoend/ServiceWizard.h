#pragma once

// The shipped wizard, offscreen with its real widgets, and a running brevant-service that
// trusts nothing but a certificate made for the test; the rows it stored, read back.

#include "ServiceProcess.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "platform/Profile.h"
#include "reminders/RegStatusWriter.h"
#include "session/InternetSession.h"
#include "support/PrivateProxy.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace endtoend {

inline const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

class ServiceWizardTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        ASSERT_TRUE(Certs().Ok()) << "openssl could not make the test certificates";
        EXPECT_TRUE(platform::Profile::WriteString(
            InternetSession::kCaFileSetting, Certs().Authority().toStdString()));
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
        service = std::make_unique<ServiceProcess>(
            QStringList { "--tls", Certs().Certificate("good"), Certs().Key("good"), "--tls-port",
                "0", "--tcp-port", "0", "--state-dir", state.path() }
            + database);
        QString error;
        ASSERT_TRUE(service->Start(2, error)) << error.toStdString();
        EXPECT_TRUE(platform::Profile::WriteString(
            InternetSession::kServerSetting, "localhost:" + std::to_string(service->Port("tls"))));
    }

    void RegisterOverTheInternet()
    {
        testsupport::GoToSendingPage(window);
        ASSERT_EQ(window->CurrentPageIndex(), testsupport::kInternetSendPage);
        ASSERT_EQ(walk::ChooseInternet(window), "");
        testsupport::Click(window, "-CBT");
        const auto& boxes = platform::MessageBox::ShownBoxes();
        ASSERT_EQ(window->LastResult(), RegStatusWriter::kInternet)
            << (boxes.empty() ? "" : boxes.back().text);
        EXPECT_EQ(
            platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1), "I");
        EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    }

    /// The one row the registration left, with the fields as the customer gave them.
    void ExpectTheCustomersRow(
        const std::vector<StoredRow>& rows, const std::map<std::string, std::string>& expected)
    {
        ASSERT_EQ(rows.size(), 1u);
        const StoredRow& row = rows[0];
        EXPECT_GT(row.number, 0);
        EXPECT_EQ(row.transport, "tls");
        EXPECT_EQ(row.peer, "127.0.0.1");
        EXPECT_EQ(row.kind, "Register");
        EXPECT_EQ(row.product, window->Headers().GetString(FieldTag(std::string_view("PROD"))));
        ExpectTheNumberShown(row);
        for (const auto& [tag, value] : expected) {
            const auto found = row.fields.find(tag);
            ASSERT_NE(found, row.fields.end()) << tag;
            EXPECT_EQ(found->second, value) << tag;
        }
    }

    /// The thank-you page shows the number the service gave the stored row, after its label.
    void ExpectTheNumberShown(const StoredRow& row)
    {
        NimRegPage* page = window->CurrentPage();
        ASSERT_NE(page, nullptr);
        auto* caption = dynamic_cast<QLabel*>(page->FindByTag(FieldTag(std::string_view("RGNO"))));
        ASSERT_NE(caption, nullptr) << "no registration number on this page";
        EXPECT_TRUE(caption->isVisibleTo(page));
        EXPECT_TRUE(caption->text().endsWith(" " + QString::number(row.number)))
            << caption->text().toStdString();
    }

    /// What the service stored in its SQLite file.
    std::vector<StoredRow> SqliteRows()
    {
        DatabaseReader reader(
            QStringLiteral("QSQLITE"), QDir(state.path()).filePath("registrations.sqlite3"));
        QString error;
        std::vector<StoredRow> rows = reader.Rows(error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }

    QTemporaryDir state;
    std::unique_ptr<ServiceProcess> service;
    testsupport::WithoutProxy withoutProxy;
};

} // namespace endtoend
