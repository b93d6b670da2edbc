#pragma once

// Set-up shared by the admin program's tests: the application object, the administrator "chef"
// and logging in.
#include "AdminSession.h"
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace hx::test {

// The one QCoreApplication of a test program without windows; name: a string literal.
inline QCoreApplication& CoreApplication(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// User 1 "chef", password "geheim", with the full admin right.
inline void AddChef(TestDatabase& database) {
    database.exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_ADMIN) values "
                                 "(1, 'chef', '%1', 'Y')")
                      .arg(HashPassword(QStringLiteral("geheim"))));
}

// Logs session in to the admin program as user; true when every step succeeded.
inline bool AdminLogin(admin::AdminSession& session, const TestDatabase& database, const QString& folder,
                       const QString& user = QStringLiteral("chef"),
                       const QString& password = QStringLiteral("geheim")) {
    return session.parseArguments({database.path(), user, password}) && session.connect(folder) &&
           session.CheckAdminLogin();
}

// A session logged in as user; a failed step fails the test.
inline std::unique_ptr<admin::AdminSession> AdminLogin(const TestDatabase& database, const QString& folder,
                                                       const QString& user, const QString& password) {
    auto session = std::make_unique<admin::AdminSession>();
    EXPECT_TRUE(AdminLogin(*session, database, folder, user, password));
    return session;
}

} // namespace hx::test
