#pragma once

#include "PrivatePostgres.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <gtest/gtest.h>

namespace testsupport {

/// Tests on a PostgreSQL cluster made for their suite, skipped with the reason where none can
/// be made.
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

    /// The cluster's own database, opened as the named connection; the caller removes it.
    static QSqlDatabase OpenCluster(const QString& connection)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(s_cluster->port());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }

    static inline PrivatePostgres* s_cluster = nullptr;
    static inline QString s_error;
};

} // namespace testsupport
