#pragma once

#include "PrivatePostgres.h"
#include "ServiceHarness.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <gtest/gtest.h>

namespace testsupport {

/// Tests that share one private PostgreSQL cluster, made for the suite; they are skipped where
/// PostgreSQL is not installed.
class PostgresSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new PrivatePostgres;
        if (!s_cluster->Create(s_error)) {
            delete s_cluster;
            s_cluster = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }
    void SetUp() override
    {
        if (!s_cluster)
            GTEST_SKIP() << "no private PostgreSQL: " << s_error.toStdString();
    }

    /// The rows of a query on the cluster's database, each column as text.
    static std::vector<QStringList> Query(const QString& sql)
    {
        std::vector<QStringList> rows;
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(s_cluster->port());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(QStringLiteral("postgres"));
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            rows = Rows(db, sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

    inline static PrivatePostgres* s_cluster = nullptr;
    inline static QString s_error;
};

} // namespace testsupport
