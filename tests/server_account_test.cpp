// The programs' own server account: rights on the application's objects only.
#include "ServerAccount.h"
#include "TestDatabase.h"
#include "db/DbError.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace hx;

namespace {

// The program user is created through the test database's own attachment, then connects under its
// own name to show what it may and may not do.
TEST(ServerAccount, ProgramUserWorksWithTheApplicationButCannotChangeIt) {
    HX_REQUIRE_TARGET();
    if (!test::TestTarget::server()) GTEST_SKIP() << "server users live in the server's security database";
    test::TestDatabase database;
    // A fresh name for every run: "HX_" plus the first 12 of the 32 hex digits of a random UUID,
    // upper-cased, so 15 characters in all.
    const QString user = "HX_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    // The quote and the space must come through CreateProgramUser intact, or the connect below
    // fails with this password.
    const QString password = "Pa'ss 1";
    tools::CreateProgramUser(database.attachment(), user, password);

    db::Attachment program;
    program.connect(database.path(), user, password);
    {
        db::Transaction tr(program, db::TransactionParams::concurrencyWait());
        db::Statement(tr, "insert into PROJ (PROJ_NR, PROJ_NAME) values (1, 'Alpha')").execute();
        db::Statement gen(tr, "SELECT GEN_ID(Gen_USERPROJ_NR, 1) NextId FROM RDB$DATABASE");
        EXPECT_TRUE(gen.open());
        db::Statement proc(tr, "select * from PROZ_BREAKTIME(1, current_date, current_date)");
        EXPECT_TRUE(proc.open());
        proc.close();
        tr.commit();
        // After the commit each schema change must be refused with DbError, and the transaction is
        // rolled back quietly after every refusal.
        for (const char* ddl :
             {"alter table DATA add HX_X integer", "drop table KONF", "drop procedure PROZ_DAY_STAT"}) {
            EXPECT_THROW(program.executeImmediate(tr, ddl), db::DbError) << ddl;
            tr.rollbackQuietly();
        }
    }
    program.disconnect();
    // A user name that carries a second statement must be refused with DbError, not run.
    EXPECT_THROW(tools::CreateProgramUser(database.attachment(), "x; drop table DATA", "pw"), db::DbError);
    // Per the skip message above, the user lives in the server's security database rather than in
    // the test database, so it is dropped explicitly once the program's connection is closed.
    db::Transaction tr(database.attachment(), db::TransactionParams::concurrencyWait());
    database.attachment().executeImmediate(tr, "drop user " + user);
    tr.commit();
}

} // namespace
