// Groups and their visibility without a window: closure and reduction over a table of relations,
// the stored pairs and PROZGROUPS before and after a save, the matrix cells as clicks change them,
// a failed load that must not be saved, and adding and deleting groups.
#include "AdminTestSupport.h"
#include "GroupAdministration.h"
#include "Messages.h"
#include "VisibilityMatrixModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace hx;
using namespace hx::admin;
using namespace hx::admin::groups;

namespace {

using Pairs = std::set<Visibility>;

// Groups 1..5 are A..E; 9 is a group that was deleted but still named by stored pairs.
struct RelationCase {
    // Shown through SCOPED_TRACE so a failure names its case.
    const char* name;
    Pairs stored;   // in GROUPSVISIBILITY before the save
    Pairs expected; // after the save
    // The diagonal is not listed here; the check treats every diagonal cell as Implied.
    Pairs implied;  // shown ticked and fixed
};

// These match the group numbers inserted by addGroups; 9 has no row in GROUPS.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, Deleted = 9;

// Reading a case: in 'chain with its shortcut stored', A→C follows from A→B and B→C, so the save
// drops it and the matrix shows it Implied. In a cycle each stored edge stays even though the
// closure reaches it. In 'through a deleted group', A→9→B becomes A→B and C→9→B becomes C→B, and
// no pair with 9 is left.
const RelationCase kRelations[] = {
    {"chain", {{A, B}, {B, C}}, {{A, B}, {B, C}}, {{A, C}}},
    {"chain with its shortcut stored", {{A, B}, {B, C}, {A, C}}, {{A, B}, {B, C}}, {{A, C}}},
    {"long chain",
     {{A, B}, {B, C}, {C, D}, {A, D}, {B, D}},
     {{A, B}, {B, C}, {C, D}},
     {{A, C}, {A, D}, {B, D}}},
    {"diamond", {{A, B}, {A, C}, {B, D}, {C, D}}, {{A, B}, {A, C}, {B, D}, {C, D}}, {{A, D}}},
    {"diamond with shortcut",
     {{A, B}, {A, C}, {B, D}, {C, D}, {A, D}},
     {{A, B}, {A, C}, {B, D}, {C, D}},
     {{A, D}}},
    {"two groups see each other", {{A, B}, {B, A}}, {{A, B}, {B, A}}, {}},
    {"cycle of three", {{A, B}, {B, C}, {C, A}}, {{A, B}, {B, C}, {C, A}}, {{A, C}, {B, A}, {C, B}}},
    {"cycle of three in reverse",
     {{A, C}, {C, B}, {B, A}},
     {{A, C}, {C, B}, {B, A}},
     {{A, B}, {B, C}, {C, A}}},
    {"cycle with a chord",
     {{A, B}, {B, C}, {C, A}, {A, C}},
     {{A, B}, {B, C}, {C, A}},
     {{A, C}, {B, A}, {C, B}}},
    {"cycle plus tail",
     {{A, B}, {B, A}, {B, C}, {C, D}},
     {{A, B}, {B, A}, {B, C}, {C, D}},
     {{A, C}, {A, D}, {B, D}}},
    {"tail into a cycle", {{E, A}, {A, B}, {B, A}, {E, B}}, {{E, A}, {A, B}, {B, A}}, {{E, B}}},
    {"two cycles joined",
     {{A, B}, {B, A}, {C, D}, {D, C}, {B, D}},
     {{A, B}, {B, A}, {C, D}, {D, C}, {B, D}},
     {{A, C}, {A, D}, {B, C}}},
    {"through a deleted group", {{A, Deleted}, {Deleted, B}, {C, Deleted}}, {{A, B}, {C, B}}, {}},
};

class GroupsOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // A QCoreApplication is set up for the tests, which open no windows.
        test::CoreApplication("admin_groups_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_PASS, USER_L_STATADMIN) values "
                           "(2, 'stat', '%1', 'Y')")
                .arg(HashPassword(QStringLiteral("zahlen"))));
        // With the generator at 100, the first group InsertGroup creates gets 101.
        database->exec(QStringLiteral("set generator Gen_GROUP_NR to 100"));
        session = login(QStringLiteral("chef"), QStringLiteral("geheim"));
    }
    // Used again in AddAndDeleteGroups for the statistics-only user.
    std::unique_ptr<AdminSession> login(const QString& user, const QString& password) {
        return test::AdminLogin(*database, folder.path(), user, password);
    }
    // Group numbers 1 to 5 with names A to E, matching the constants.
    void addGroups() {
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int nr = 1; nr <= 5; ++nr)
            database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (%1, '%2')")
                               .arg(nr)
                               .arg(QLatin1String(names[nr - 1])));
    }
    // The whole table is replaced, so the pairs of one case never mix with those of the previous
    // one.
    void store(const Pairs& pairs) {
        database->exec(QStringLiteral("delete from GROUPSVISIBILITY"));
        for (const auto& [nr, seen] : pairs)
            database->exec(
                QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (%1, %2)")
                    .arg(nr)
                    .arg(seen));
    }
    // The pairs are read in a transaction of their own and committed, so each call sees what has
    // been committed.
    Pairs storedPairs() {
        Pairs pairs;
        db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
        db::Statement q(tr, QStringLiteral("select GRVS_N_NR, GRVS_N_VISNR from GROUPSVISIBILITY"));
        for (const auto& row : q.fetchAll())
            pairs.insert({row[0].toInt(), row[1].toInt()});
        tr.commit();
        return pairs;
    }
    // What the clients see: PROZGROUPS of every group.
    std::map<int, std::set<int>> visibleGroups() {
        // A group for which PROZGROUPS returns no row gets no entry, so comparing two maps also
        // compares which groups see nothing.
        std::map<int, std::set<int>> seen;
        db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
        for (int nr = 1; nr <= 5; ++nr) {
            db::Statement q(tr, QStringLiteral("select GRVS_N_NR from PROZGROUPS(:nr)"));
            q.set(QStringLiteral("nr"), nr);
            for (const auto& row : q.fetchAll())
                seen[nr].insert(row[0].toInt());
        }
        tr.commit();
        return seen;
    }

    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<AdminSession> session;
};

TEST_F(GroupsOnDatabase, SaveStoresTheReducedRelationAndKeepsWhatClientsSee) {
    addGroups();
    // Each case stores its pairs and records what PROZGROUPS returns before the save. It then
    // checks every cell of the loaded matrix, saves, and requires the reduced pairs while the
    // clients' view stays the same.
    for (const RelationCase& c : kRelations) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        const auto before = visibleGroups();
        // A new GroupAdministration for each case, so nothing loaded carries over between cases.
        GroupAdministration groups(*session);
        ASSERT_TRUE(groups.LoadVisibility());
        const TGruppen& graph = groups.graph();
        const auto matrix = graph.ComputeVisibilityMatrix();
        for (int row = 0; row < graph.count(); ++row)
            for (int column = 0; column < graph.count(); ++column) {
                const Visibility pair{graph.number(row), graph.number(column)};
                // The order decides: the diagonal or an implied pair gives Implied, otherwise an
                // expected pair gives Stored, otherwise None. In 'chain', (A,C) is Implied, (A,B)
                // is Stored and (C,A) is None.
                const Cell expected = row == column || c.implied.count(pair) ? Cell::Implied
                                      : c.expected.count(pair)               ? Cell::Stored
                                                                             : Cell::None;
                EXPECT_EQ(matrix[std::size_t(row)][std::size_t(column)], expected)
                    << graph.name(row).toStdString() << " sieht " << graph.name(column).toStdString();
            }
        ASSERT_TRUE(groups.SaveVisibility());
        EXPECT_EQ(storedPairs(), c.expected);
        EXPECT_EQ(visibleGroups(), before);
        // Saved again, the relation stays as it is.
        ASSERT_TRUE(groups.LoadVisibility());
        ASSERT_TRUE(groups.SaveVisibility());
        EXPECT_EQ(storedPairs(), c.expected);
    }
}

TEST_F(GroupsOnDatabase, GroupsThatSeeEachOtherShowEachOthersMembersAfterTheSave) {
    addGroups();
    // anna (11) is in group A and bert (12) in group B.
    database->exec(
        QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_GROUP) values (11, 'anna', 1)"));
    database->exec(
        QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_GROUP) values (12, 'bert', 2)"));
    GroupAdministration groups(*session);
    ASSERT_TRUE(groups.LoadVisibility());
    VisibilityMatrixModel model(groups.graph());
    const int a = groups.graph().position(A), b = groups.graph().position(B);
    // Both directions are ticked through setData, the way the view passes on a click.
    ASSERT_TRUE(model.setData(model.index(a, b), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(model.index(b, a), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.cell(a, b), Cell::Stored);
    EXPECT_EQ(model.cell(b, a), Cell::Stored);
    ASSERT_TRUE(groups.SaveVisibility());
    EXPECT_EQ(storedPairs(), (Pairs{{A, B}, {B, A}}));
    std::set<int> usersOfA;
    db::Transaction tr(database->attachment(), db::TransactionParams::concurrencyWait());
    // After the save, the users shown for group 1 include B's member bert as well as A's own
    // member anna.
    db::Statement q(tr, QStringLiteral("select USER_NR from PROZSHOWUSERS_GROUPS('1')"));
    for (const auto& row : q.fetchAll())
        usersOfA.insert(row[0].toInt());
    tr.commit();
    EXPECT_EQ(usersOfA, (std::set<int>{11, 12}));
    // Reopened, both pairs are ticked and may be changed.
    GroupAdministration again(*session);
    ASSERT_TRUE(again.LoadVisibility());
    VisibilityMatrixModel reopened(again.graph());
    // Although each pair of the cycle follows from the other, both reload as Stored and so stay
    // changeable.
    EXPECT_EQ(reopened.cell(a, b), Cell::Stored);
    EXPECT_EQ(reopened.cell(b, a), Cell::Stored);
}

// The clicks of the matrix: the relation is what the changeable ticked cells say.
TEST_F(GroupsOnDatabase, MatrixCellsFollowTheClicks) {
    addGroups();
    GroupAdministration groups(*session);
    ASSERT_TRUE(groups.LoadVisibility());
    VisibilityMatrixModel model(groups.graph());
    const TGruppen& g = groups.graph();
    // Toggles a cell as a user's click would, by reading its check state and setting the opposite;
    // the result is false when setData refuses.
    auto click = [&](int nr, int seen) {
        const QModelIndex index = model.index(g.position(nr), g.position(seen));
        const bool ticked = model.data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
        return model.setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    auto cell = [&](int nr, int seen) { return model.cell(g.position(nr), g.position(seen)); };
    // A→C is ticked first and stored. Once A→B and B→C are ticked, it becomes Implied and
    // disabled.
    ASSERT_TRUE(click(A, C));
    ASSERT_TRUE(click(A, B));
    ASSERT_TRUE(click(B, C));
    EXPECT_EQ(cell(A, C), Cell::Implied);
    EXPECT_FALSE(model.flags(model.index(g.position(A), g.position(C))) & Qt::ItemIsEnabled);
    EXPECT_FALSE(click(A, C)) << "an implied cell cannot be changed";
    // Index (0,0) is a diagonal cell.
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole)) << "the diagonal stays";
    // Unticking A→B also clears A→C: the tick A→C had before it became implied is not kept.
    ASSERT_TRUE(click(A, B));
    EXPECT_EQ(cell(A, B), Cell::None);
    EXPECT_EQ(cell(A, C), Cell::None) << "the implied pair goes with the pair it came from";
    EXPECT_EQ(cell(B, C), Cell::Stored);
    // With C→B ticked, B and C see each other and both cells are Stored.
    ASSERT_TRUE(click(C, B));
    EXPECT_EQ(cell(B, C), Cell::Stored);
    EXPECT_EQ(cell(C, B), Cell::Stored);
    ASSERT_TRUE(click(D, E));
    EXPECT_EQ(cell(B, C), Cell::Stored) << "a click elsewhere keeps the cycle";
    ASSERT_TRUE(groups.SaveVisibility());
    // Only the changeable ticked cells end up stored.
    EXPECT_EQ(storedPairs(), (Pairs{{B, C}, {C, B}, {D, E}}));
}

TEST_F(GroupsOnDatabase, FailedLoadIsNeverSaved) {
    addGroups();
    store({{A, B}, {B, C}});
    GroupAdministration groups(*session);
    // The connection breaks after construction, so LoadVisibility fails with its message.
    session->IBDatabase1.disconnect();
    EXPECT_FALSE(groups.LoadVisibility());
    EXPECT_TRUE(messages.contains(QStringLiteral("Gruppen-Sichtbarkeiten können nicht gelesen werden!")));
    // A failed load makes SaveVisibility refuse, so the stored pairs are untouched.
    EXPECT_FALSE(groups.SaveVisibility());
    EXPECT_EQ(storedPairs(), (Pairs{{A, B}, {B, C}}));
}

TEST_F(GroupsOnDatabase, AddAndDeleteGroups) {
    GroupAdministration groups(*session);
    // A name of blanks only is refused with 0 and a message.
    EXPECT_EQ(groups.InsertGroup(QStringLiteral("  ")), 0);
    EXPECT_TRUE(messages.contains(QStringLiteral("Gruppe / Abteilung angeben!")));
    // The surrounding blanks are dropped: the result is 101 from the generator, and the later
    // 'Vertrieb' counts as a duplicate and is refused.
    const int vertrieb = groups.InsertGroup(QStringLiteral(" Vertrieb "));
    EXPECT_EQ(vertrieb, 101);
    EXPECT_EQ(groups.InsertGroup(QStringLiteral("Vertrieb")), 0);
    EXPECT_TRUE(messages.contains(QStringLiteral("Datensatz ist schon vorhanden!")));
    const int technik = groups.InsertGroup(QStringLiteral("Technik"));
    ASSERT_GT(technik, 0);
    // After reloading, the groups come back sorted by name, Technik before Vertrieb.
    ASSERT_TRUE(groups.laden_groups());
    ASSERT_EQ(groups.groups().size(), 2u);
    EXPECT_EQ(groups.groups()[0].name, QStringLiteral("Technik"));
    EXPECT_EQ(groups.groups()[1].name, QStringLiteral("Vertrieb"));

    // Only a deleted user is left in the group: it still cannot be deleted.
    database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_GROUP, USER_DELETED) values "
                                  "(30, 'alt', %1, 'Y')")
                       .arg(technik));
    messages.clear();
    EXPECT_FALSE(groups.DeleteGroup(technik));
    EXPECT_TRUE(messages.contains(QStringLiteral("Es befinden sich noch Nutzer in der Gruppe!")));
    // Declining the confirmation leaves both groups; accepting it deletes Vertrieb.
    messages.queueAnswer(false);
    EXPECT_FALSE(groups.DeleteGroup(vertrieb));
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from GROUPS")).toInt(), 2);
    messages.queueAnswer(true);
    EXPECT_TRUE(groups.DeleteGroup(vertrieb));
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from GROUPS")).toInt(), 1);

    // Administrators with the statistics right only change nothing.
    auto stat = login(QStringLiteral("stat"), QStringLiteral("zahlen"));
    // The statistics-only administrator can load the visibility but cannot add a group or save.
    GroupAdministration readOnly(*stat);
    EXPECT_EQ(readOnly.InsertGroup(QStringLiteral("Lager")), 0);
    ASSERT_TRUE(readOnly.LoadVisibility());
    EXPECT_FALSE(readOnly.SaveVisibility());
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from GROUPS")).toInt(), 1);
}

} // namespace
