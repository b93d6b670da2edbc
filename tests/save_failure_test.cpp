// Failed and refused saves without a window: the German cause of real database errors, and the
// master data of the admin program (users, projects, configuration, group visibility) written only
// when the row is unchanged since it was read, with the current values given back otherwise.
#include "AdminTestSupport.h"
#include "Configuration.h"
#include "FailureCause.h"
#include "GroupAdministration.h"
#include "Messages.h"
#include "ProjectMasterData.h"
#include "ReadValues.h"
#include "UserAdministration.h"
#include "db/DbError.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages instead of as raw objects.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::admin;

namespace {

// The text expected whenever a write hits a row that another transaction holds unsaved. Several of
// the expected save messages below end with it.
const QString kBusy = QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                                     "Bitte später noch einmal speichern.");

class SaveFailures : public ::testing::Test {
protected:
    // Builds a fresh database with every row the cases refer to: user 2, project 7, groups 1 to 3,
    // and booking 1 of user 2 on project 7. It then opens the second connection, which plays the
    // other workstation.
    void SetUp() override {
        test::CoreApplication("save_failure_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME) values (2, 'anna')"));
        database->exec(QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (7, 'Bau')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Technik')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'Vertrieb')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (3, 'Einkauf')"));
        database->exec(QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, "
                                      "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values "
                                      "(1, 2, 7, 1, CURRENT_DATE, '08:00', CURRENT_DATE, '09:00')"));
        other.connect(database->path(), database->user(), database->password());
    }
    void TearDown() override {
        // Rolls back a lock that a test left held, for example when an ASSERT stopped it before
        // release(). This runs before the connection that holds the lock is closed.
        if (held) held->rollbackQuietly();
        held.reset();
        other.disconnect();
    }

    // The error a statement raises on a transaction of the second connection.
    QString causeOf(const QString& sql, const db::Value& value = {}) {
        // Each call runs in its own no-wait transaction on the second connection. A failing
        // statement is rolled back and its exception is turned into the German text by
        // FailureCause. A statement that succeeds is committed and reported as "<kein Fehler>", so
        // the comparison fails with a readable value.
        db::Transaction t(other, db::TransactionParams::readCommittedNowait());
        try {
            t.start();
            db::Statement q(t, sql);
            // Binds the value only when the statement has a placeholder, so parameterless SQL runs
            // without the default empty Value.
            if (q.paramCount() > 0) q.set(0, value);
            q.execute();
            t.commit();
        } catch (const std::exception& e) {
            t.rollbackQuietly();
            return FailureCause(e);
        }
        return QStringLiteral("<kein Fehler>");
    }
    // Another program changes a row and keeps it locked until the test ends or release().
    void hold(const QString& sql) {
        // Started on the second connection and left uncommitted, so the changed row stays locked
        // against other transactions until release() or TearDown. Both roll it back, so the change
        // itself is never committed.
        held = std::make_unique<db::Transaction>(other, db::TransactionParams::readCommittedNowait());
        held->start();
        db::Statement(*held, sql).execute();
    }
    void release() {
        // Rolls back rather than commits, so the row keeps the values it had before hold().
        held->rollback();
        held.reset();
    }
    // Reads one value through the test database's own connection, which sees only committed data.
    QString text(const QString& sql) { return database->scalar(sql).toString(); }

    // The texts of the messages shown during a step are read back through texts() and reset with
    // clear() before each step.
    ScriptedMessages messages;
    // Temporary folder whose path is handed to the admin login.
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    db::Attachment other; // the second workstation
    // The open transaction of hold(); null while no row is held.
    std::unique_ptr<db::Transaction> held;
};

// Errors the database really raises, each named in German.
TEST_F(SaveFailures, TheCauseOfADatabaseErrorIsNamedInGerman) {
    // 260 characters, 10 more than the 250 the expected cause names.
    EXPECT_EQ(causeOf(QStringLiteral("update DATA set DATA_TEXT = :t where DATA_NR = 1"), QString(260, u'x')),
              QStringLiteral("Der Text ist zu lang: höchstens 250 Zeichen."));
    EXPECT_EQ(causeOf(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Doppelt')")),
              QStringLiteral("Ein Eintrag mit diesem Schlüssel ist schon vorhanden."));
    // 10^18 / 10 = 10^17, too many digits for PROJ_PREIS, so the update overflows the field.
    EXPECT_EQ(causeOf(QStringLiteral("update PROJ set PROJ_PREIS = :p where PROJ_NR = 7"),
                      db::Decimal(1'000'000'000'000'000'000LL / 10, 0)),
              QStringLiteral("Eine Zahl ist zu groß für ihr Feld in der Datenbank."));

    // The row is held on the second connection, so the competing write comes from a third
    // connection. Its no-wait transaction fails at once with the busy cause instead of blocking.
    hold(QStringLiteral("update DATA set DATA_TEXT = 'B' where DATA_NR = 1"));
    db::Attachment third;
    third.connect(database->path(), database->user(), database->password());
    db::Transaction t(third, db::TransactionParams::readCommittedNowait());
    try {
        t.start();
        db::Statement(t, QStringLiteral("update DATA set DATA_TEXT = 'A' where DATA_NR = 1")).execute();
        ADD_FAILURE() << "the held row was written";
    } catch (const std::exception& e) {
        EXPECT_EQ(FailureCause(e), kBusy);
    }
    // Rolled back before release(), so the third connection holds nothing when the lock goes away.
    t.rollbackQuietly();
    release();

    // A connection that is gone.
    third.disconnect();
    try {
        t.start();
        ADD_FAILURE() << "started without a connection";
    } catch (const std::exception& e) {
        EXPECT_EQ(FailureCause(e), QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen."));
        EXPECT_EQ(WithCause(QStringLiteral("Message kann nicht gesendet werden!"), e),
                  QStringLiteral("Message kann nicht gesendet werden!\r\n"
                                 "Die Verbindung zur Datenbank ist unterbrochen."));
    }
    // Network failures of a server connection count the same.
    const db::DbError lost({db::kNetworkError, db::kNetReadError}, QStringLiteral("connection lost"));
    EXPECT_EQ(FailureCause(lost), QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen."));
}

// One edit window kind of the admin program, driven without its window: load in A, change
// elsewhere, edit another field in A, save in A.
struct EditCase {
    // Each field is a step or an expected value of one round. The lambdas capture the test's
    // objects by reference, so loadAndEdit creates the object under test and the other steps act
    // on whichever object it created last.
    const char* name;
    QString refusedText;
    std::function<void()> changeElsewhere;          // what another administrator saved meanwhile
    QString lockElsewhere;                          // an unsaved change of the row elsewhere (row lock)
    std::function<bool(AdminSession&)> loadAndEdit; // A: reads and edits another field
    std::function<bool()> save;
    std::function<bool()> changedElsewhere;
    std::function<QString()> shown;  // the field B changed, as A now holds it
    QString changedValue;            // B's value
    std::function<QString()> stored; // both fields as stored
    // The stored() text after the refused save (only B's change) and after the save on reloaded
    // values (both changes).
    QString storedAfterRefusal, storedAfterSecondSave;
    QString lockedText; // the message of a save against the held row lock
};

TEST_F(SaveFailures, MasterDataIsWrittenOnlyWhenUnchangedSinceItWasRead) {
    auto session =
        test::AdminLogin(*database, folder.path(), QStringLiteral("chef"), QStringLiteral("geheim"));
    // Declared before the cases so that the lambdas of one kind share one object. Each loadAndEdit
    // replaces it with a new one that reads the row again.
    std::unique_ptr<users::UserAdministration> users;
    std::unique_ptr<projects::ProjectMasterData> projects;
    std::unique_ptr<configuration::Configuration> konf;
    std::unique_ptr<groups::GroupAdministration> groups;
    // Shared tail of the user queries, limiting them to user 2.
    const QString userOf = QStringLiteral(" from USERS where USER_NR = 2");
    EditCase cases[] = {
        {"User bearbeiten", ChangedElsewhereText(QStringLiteral("Der User wurde")),
         [&] { database->exec(QStringLiteral("update USERS set USER_NAME = 'anna.b' where USER_NR = 2")); },
         QStringLiteral("update USERS set USER_NAME_FULL = 'B' where USER_NR = 2"),
         [&](AdminSession& s) {
             users = std::make_unique<users::UserAdministration>(s);
             if (!users->LoadUserForEdit(2)) return false;
             users->current().fullName = QStringLiteral("Anna Berg");
             return true;
         },
         [&] { return users->SaveUser(); }, [&] { return users->changedElsewhere(); },
         [&] { return users->current().name; }, QStringLiteral("anna.b"),
         [&] {
             // coalesce stops a NULL full name from turning the whole concatenation into NULL, so
             // a row without A's field reads "anna.b/".
             return text(QStringLiteral("select USER_NAME || '/' || coalesce(USER_NAME_FULL, '')") + userOf);
         },
         QStringLiteral("anna.b/"), QStringLiteral("anna.b/Anna Berg"),
         QStringLiteral("(Fehler 930) User kann nicht gespeichert werden!\r\n\r\n") + kBusy},
        {"Projekte", ChangedElsewhereText(QStringLiteral("Das Projekt wurde")),
         [&] { database->exec(QStringLiteral("update PROJ set PROJ_NAME = 'Neubau' where PROJ_NR = 7")); },
         QStringLiteral("update PROJ set PROJ_BESCHR = 'B' where PROJ_NR = 7"),
         [&](AdminSession& s) {
             // The project master data is built on the session's transaction rather than on the
             // session itself.
             projects = std::make_unique<projects::ProjectMasterData>(s.DM1.IBTransaction1);
             if (!projects->LoadProject(7)) return false;
             projects->current().beschr = QStringLiteral("Halle 3");
             return true;
         },
         [&] { return projects->SaveProject() != 0; }, [&] { return projects->changedElsewhere(); },
         [&] { return projects->current().name; }, QStringLiteral("Neubau"),
         [&] {
             return text(QStringLiteral(
                 "select PROJ_NAME || '/' || coalesce(PROJ_BESCHR, '') from PROJ where PROJ_NR = 7"));
         },
         QStringLiteral("Neubau/"), QStringLiteral("Neubau/Halle 3"),
         QStringLiteral(
             "Fehler(905), Vorgang konnte nicht abgeschlossen werden!\r\n\r\nDas Projekt wird gerade "
             "von einem anderen Benutzer gespeichert. Es wurde nichts geändert, bitte später noch "
             "einmal speichern.")},
        {"Konfiguration", ChangedElsewhereText(QStringLiteral("Die Konfiguration wurde")),
         [&] { database->exec(QStringLiteral("update KONF set KONF_A_FIRMA_NAME1 = 'Muster GmbH'")); },
         QStringLiteral("update KONF set KONF_A_FIRMA_ORT = 'B'"),
         [&](AdminSession& s) {
             konf = std::make_unique<configuration::Configuration>(s);
             if (!konf->LoadConfiguration()) return false;
             // As the stored values show, company[5] is written to KONF_A_FIRMA_ORT and company[0]
             // to KONF_A_FIRMA_NAME1. So B's name plus A's town ends up as "Muster GmbH/Ulm".
             konf->current().company[5] = QStringLiteral("Ulm");
             return true;
         },
         [&] { return konf->SaveConfiguration(); }, [&] { return konf->changedElsewhere(); },
         [&] { return konf->current().company[0]; }, QStringLiteral("Muster GmbH"),
         [&] {
             return text(QStringLiteral(
                 "select KONF_A_FIRMA_NAME1 || '/' || coalesce(KONF_A_FIRMA_ORT, '') from KONF"));
         },
         QStringLiteral("Muster GmbH/"), QStringLiteral("Muster GmbH/Ulm"),
         QStringLiteral("(Fehler 915) Konfiguration kann nicht gespeichert werden!\r\n") + kBusy},
        {"Gruppen Sichtbarkeiten", ChangedElsewhereText(QStringLiteral("Die Sichtbarkeit der Gruppen wurde")),
         [&] {
             // B lets group 1 see group 2 while A holds the loaded matrix, and A adds 3 sees 2;
             // after both saves the pairs read "1>2 3>2". This kind's lock writes every visibility
             // row back with its own value, which locks all rows without changing any.
             database->exec(
                 QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (1, 2)"));
         },
         QStringLiteral("update GROUPSVISIBILITY set GRVS_N_VISNR = GRVS_N_VISNR"),
         [&](AdminSession& s) {
             groups = std::make_unique<groups::GroupAdministration>(s);
             if (!groups->LoadVisibility()) return false;
             groups->graph().AddVisibility(3, 2); // already there in the last round: saved as it is
             return true;
         },
         [&] { return groups->SaveVisibility(); }, [&] { return groups->changedElsewhere(); },
         [&] { return QString::number(groups->graph().hasVisibility(1, 2)); }, QStringLiteral("1"),
         [&] {
             // Visibility is several rows, so they are read on the second connection in a
             // transaction of their own. They are joined in key order, giving a stable text such
             // as "1>2 3>2".
             QStringList pairs;
             db::Transaction t(other, db::TransactionParams::readCommittedNowait());
             t.start();
             db::Statement q(
                 t, QStringLiteral("select GRVS_N_NR, GRVS_N_VISNR from GROUPSVISIBILITY order by 1, 2"));
             for (const auto& row : q.fetchAll())
                 pairs << row[0].toString() + u'>' + row[1].toString();
             t.commit();
             return pairs.join(u' ');
         },
         QStringLiteral("1>2"), QStringLiteral("1>2 3>2"),
         QStringLiteral("Datensatz kann nicht gespeichert werden!\r\n") + kBusy},
    };
    // Each kind gets three rounds on the same rows: refused because B changed the row, saved after
    // reloading, and refused because the row is held unsaved. Every round reloads first, so it
    // starts from what the previous round stored.
    for (EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // ASSERT stops the whole test, not only this kind, when loading fails.
        ASSERT_TRUE(c.loadAndEdit(*session));
        c.changeElsewhere();
        EXPECT_FALSE(c.save()) << "another administrator's change is never undone";
        EXPECT_TRUE(c.changedElsewhere());
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.refusedText});
        EXPECT_EQ(c.shown(), c.changedValue) << "the current values are given back";
        EXPECT_EQ(c.stored(), c.storedAfterRefusal) << "nothing of A's edit was written";

        // Edited again on the current values, the save goes through and keeps B's change.
        messages.clear();
        // Reloading picks up B's value, so this save compares against the current row and writes
        // A's field next to B's change.
        ASSERT_TRUE(c.loadAndEdit(*session));
        EXPECT_TRUE(c.save());
        EXPECT_FALSE(c.changedElsewhere());
        // The streamed text is only evaluated when the expectation fails, that is, when at least
        // one message exists.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
        EXPECT_EQ(c.stored(), c.storedAfterSecondSave);

        // A row another program holds unsaved: refused with the cause, nothing written.
        ASSERT_TRUE(c.loadAndEdit(*session));
        // The lock is taken after the load, so the committed row still matches what was read. The
        // save therefore fails on the lock, not on the comparison: changedElsewhere stays false
        // and the lock's cause is shown.
        hold(c.lockElsewhere);
        messages.clear();
        EXPECT_FALSE(c.save());
        EXPECT_FALSE(c.changedElsewhere());
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.lockedText});
        // Rolling back leaves the row as the second save stored it.
        release();
    }
}

// The values compared are those of the columns written: a change of another column elsewhere
// (the client's status, a password set at login) does not refuse the save.
TEST_F(SaveFailures, ChangesOfColumnsTheWindowDoesNotWriteDoNotRefuseTheSave) {
    auto session =
        test::AdminLogin(*database, folder.path(), QStringLiteral("chef"), QStringLiteral("geheim"));
    users::UserAdministration users(*session);
    ASSERT_TRUE(users.LoadUserForEdit(2));
    // Status, project and password change after the load, but the save of the full name does not
    // write these columns. It goes through and keeps them as set, giving "Anna Berg/1/x".
    database->exec(
        QStringLiteral("update USERS set USER_STATUS = 1, USER_PROJ = 7, USER_PASS = 'x' where USER_NR = 2"));
    users.current().fullName = QStringLiteral("Anna Berg");
    EXPECT_TRUE(users.SaveUser());
    EXPECT_EQ(
        text(QStringLiteral("select USER_NAME_FULL || '/' || USER_STATUS || '/' || USER_PASS from USERS "
                            "where USER_NR = 2")),
        QStringLiteral("Anna Berg/1/x"));

    // A new password is written only over the password that was read.
    ASSERT_TRUE(users.LoadUserForEdit(2));
    // The password changes after this load. A new password, compared against the "x" that was
    // read, is refused, and the "y" written elsewhere stays.
    database->exec(QStringLiteral("update USERS set USER_PASS = 'y' where USER_NR = 2"));
    users.current().newPassword = QStringLiteral("neu");
    EXPECT_FALSE(users.SaveUser());
    EXPECT_TRUE(users.changedElsewhere());
    EXPECT_EQ(text(QStringLiteral("select USER_PASS from USERS where USER_NR = 2")), QStringLiteral("y"));
}

} // namespace
