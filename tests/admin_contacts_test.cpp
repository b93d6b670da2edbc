// The contact lists of any user, maintained in the admin program without a window: the owner
// chosen by number, adding and removing across groups against the database, user 1, deleted
// users, and the refusals without an owner or without the full admin right.
#include "AdminTestSupport.h"
#include "Messages.h"
#include "UserContacts.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::contacts;

namespace {

const QString kChooseOwner = QStringLiteral("Bitte erst User auswählen.");
constexpr int Stat = 2, Anna = 3, Bernd = 4, DeletedCarla = 5, Dora = 6, Carla = 7;

QStringList names(const std::vector<ContactEntry>& entries) {
    QStringList list;
    for (const ContactEntry& e : entries)
        list << QStringLiteral("%1:%2").arg(e.userName).arg(e.userNr);
    return list;
}

class UserContactsOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        test::CoreApplication("admin_contacts_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        // chef is user 1; stat has the statistics right only; anna and a deleted carla in group
        // 1, bernd and dora in group 2, and a second carla in group 3.
        addUser(1, "chef", "Y", "N", 1, "N");
        addUser(Stat, "stat", "N", "Y", 1, "N");
        addUser(Anna, "anna", "N", "N", 1, "N");
        addUser(Bernd, "bernd", "N", "N", 2, "N");
        addUser(DeletedCarla, "carla", "N", "N", 1, "Y");
        addUser(Dora, "dora", "N", "N", 2, "N");
        addUser(Carla, "carla", "N", "N", 3, "N");
    }
    void addUser(int nr, const char* name, const char* admin, const char* stat, int group,
                 const char* deleted) {
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_ADMIN, "
                           "USER_L_STATADMIN, USER_GROUP, USER_DELETED) values (%1, '%2', '%2 Voll', "
                           "'%3', '%4', '%5', %6, '%7')")
                .arg(nr)
                .arg(QLatin1String(name), HashPassword(QLatin1String(name)), QLatin1String(admin),
                     QLatin1String(stat))
                .arg(group)
                .arg(QLatin1String(deleted)));
    }
    std::unique_ptr<AdminSession> login(const QString& user) {
        return test::AdminLogin(*database, folder.path(), user, user);
    }
    // The stored pairs as "owner>shown", in order.
    QString stored() {
        return database
            ->scalar(QStringLiteral("select list(p, ' ') from (select SHOWUSERS_USER_NR || '>' || "
                                    "SHOWUSERS_USER_SHOW p from SHOWUSERS order by SHOWUSERS_USER_NR, "
                                    "SHOWUSERS_USER_SHOW)"))
            .toString();
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
};

// The box offers every user but user 1 and the deleted, each with his number; a number that is not
// such a user leaves no owner, and then nothing can be added.
TEST_F(UserContactsOnDatabase, OwnerIsChosenByNumber) {
    auto session = login(QStringLiteral("chef"));
    UserContacts contacts(*session);
    ASSERT_TRUE(contacts.LoadOwners());
    QStringList owners;
    for (const OwnerEntry& o : contacts.owners())
        owners << QStringLiteral("%1:%2").arg(o.userName).arg(o.userNr);
    EXPECT_EQ(owners, QStringList({"anna:3", "bernd:4", "carla:7", "dora:6", "stat:2"}));

    contacts.SelectOwner(Carla);
    EXPECT_EQ(contacts.ContactOwnerNr(), Carla) << "the namesake that is not deleted";
    EXPECT_TRUE(contacts.AddContact(Anna));
    EXPECT_EQ(stored(), QStringLiteral("7>3"));

    for (int nr : {DeletedCarla, 1, 99, 0}) {
        SCOPED_TRACE(nr);
        messages.clear();
        contacts.SelectOwner(nr);
        EXPECT_EQ(contacts.ContactOwnerNr(), 0);
        EXPECT_TRUE(contacts.available().empty());
        EXPECT_TRUE(contacts.own().empty());
        EXPECT_FALSE(contacts.AddContact(Bernd));
        EXPECT_FALSE(contacts.RemoveContact(Anna));
        EXPECT_EQ(messages.texts(), (std::vector<QString>{kChooseOwner, kChooseOwner}));
    }
    EXPECT_EQ(stored(), QStringLiteral("7>3"));
}

// Any user of any group may be added, the owner himself included; user 1 and deleted users
// never; a deleted contact stays on the right until it is removed.
TEST_F(UserContactsOnDatabase, AddsAndRemovesAcrossGroups) {
    database->exec(QStringLiteral("insert into SHOWUSERS values (%1, %2)").arg(Anna).arg(DeletedCarla));
    database->exec(QStringLiteral("insert into SHOWUSERS values (%1, %2)").arg(Bernd).arg(Dora));
    auto session = login(QStringLiteral("chef"));
    UserContacts contacts(*session);
    contacts.SelectOwner(Anna);
    EXPECT_EQ(names(contacts.available()), QStringList({"anna:3", "bernd:4", "carla:7", "dora:6", "stat:2"}));
    EXPECT_EQ(names(contacts.own()), QStringList({"carla:5"}));
    EXPECT_EQ(contacts.available()[1].fullName, QStringLiteral("bernd Voll"));

    EXPECT_TRUE(contacts.AddContact(Bernd));
    EXPECT_TRUE(contacts.AddContact(Carla));
    EXPECT_EQ(names(contacts.available()), QStringList({"anna:3", "dora:6", "stat:2"}));
    EXPECT_EQ(names(contacts.own()), QStringList({"bernd:4", "carla:5", "carla:7"}));
    EXPECT_FALSE(contacts.AddContact(1)) << "user 1 is never a contact";
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_FALSE(contacts.AddContact(Bernd)) << "already a contact";
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{QStringLiteral("(Fehler 911) Kontakt kann nicht gespeichert werden!\r\n"
                                                  "Ein Eintrag mit diesem Schlüssel ist schon vorhanden.")});

    EXPECT_TRUE(contacts.RemoveContact(DeletedCarla));
    EXPECT_TRUE(contacts.RemoveContact(Bernd));
    EXPECT_EQ(names(contacts.available()), QStringList({"anna:3", "bernd:4", "dora:6", "stat:2"}))
        << "the deleted carla is on neither side";
    EXPECT_EQ(names(contacts.own()), QStringList({"carla:7"}));
    EXPECT_EQ(stored(), QStringLiteral("3>7 4>6")) << "another owner's contacts are untouched";

    contacts.SelectOwner(Bernd);
    EXPECT_EQ(names(contacts.own()), QStringList({"dora:6"}));
    EXPECT_EQ(names(contacts.available()), QStringList({"anna:3", "bernd:4", "carla:7", "stat:2"}));
}

// An administrator with the statistics right only reads the lists and changes nothing.
TEST_F(UserContactsOnDatabase, StatisticsOnlyAdministratorChangesNothing) {
    database->exec(QStringLiteral("insert into SHOWUSERS values (%1, %2)").arg(Anna).arg(Bernd));
    auto session = login(QStringLiteral("stat"));
    ASSERT_EQ(session->right(), AdminRight::Statistics);
    UserContacts contacts(*session);
    contacts.SelectOwner(Anna);
    EXPECT_FALSE(contacts.AddContact(Dora));
    EXPECT_FALSE(contacts.RemoveContact(Bernd));
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Berechtigung für User \"stat\"")));
    EXPECT_EQ(stored(), QStringLiteral("3>4"));
}

} // namespace
