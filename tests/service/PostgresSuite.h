#pragma once

#include "PrivatePostgres.h"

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

    static inline PrivatePostgres* s_cluster = nullptr;
    static inline QString s_error;
};

} // namespace testsupport
