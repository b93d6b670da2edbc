// Text as people type it: every kind of text the programs write keeps every character (euro sign,
// dash, Polish, Czech and Turkish letters, Japanese, emoji, a full note of non-Latin characters),
// stored and read back through the programs' own functions; names compare regardless of case
// beyond Latin-1 (log-in, project look-up); lists sorted by name follow German order.
#include "AdminTestSupport.h"
#include "BookingNote.h"
#include "CalendarStorage.h"
#include "ClientDataModule.h"
#include "ClientStartup.h"
#include "Clock.h"
#include "Funktionen.h"
#include "GroupAdministration.h"
#include "InternalMessages.h"
#include "Localization.h"
#include "Login.h"
#include "Messages.h"
#include "ProjectMasterData.h"
#include "TestDatabase.h"
#include "Todos.h"
#include "UserAdministration.h"
#include "UserSession.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace hx;

namespace {

// `count` characters of Greek, Cyrillic, Japanese, Turkish letters and emoji in turn (lower case
// where the script has cases, so that comparisons ignoring case have work to do).
QString nonLatin(int count) {
    // Ten code points used in turn. The two emoji lie outside the Basic Multilingual Plane, so
    // each takes two UTF-16 units while counting as one character: nonLatin(10) holds 10
    // characters but has a QString::size() of 12.
    const char32_t cycle[] = {U'ω', U'ж', U'日', U'😀', U'ş', U'ł', U'本', U'я', U'λ', U'🎉'};
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUcs4(&cycle[i % std::size(cycle)], 1);
    return text;
}

// The text with the case of every letter turned ("Łukasz" -> "łUKASZ"); ß stays, as it has no
// upper case of one letter.
QString otherCase(const QString& text) {
    QString out;
    // toUcs4 yields whole code points, so the two surrogate halves of an emoji are never turned
    // one by one.
    for (const char32_t c : text.toUcs4()) {
        // Upper case goes to lower and everything else to upper. Characters without case, such as
        // 日 or an emoji, come back unchanged from QChar::toUpper. Example: "Şahin" becomes
        // "şAHIN".
        const char32_t turned = QChar::isUpper(c) ? QChar::toLower(c) : c == U'ß' ? c : QChar::toUpper(c);
        out += QString::fromUcs4(&turned, 1);
    }
    return out;
}

// These are the seven samples each kind is tried with. The last one is longer than most columns,
// so the loop below cuts it to each kind's length. A sample's index also serves as the case
// number, which keeps rows and days apart.
const QStringList kTexts{QString::fromUtf8("50 €"),
                         QString::fromUtf8("Montag – Freitag"),
                         QString::fromUtf8("Łukasz Dvořák"),
                         QString::fromUtf8("Şahin"),
                         QString::fromUtf8("日本"),
                         QString::fromUtf8("Grüße 😀"),
                         nonLatin(250)};

// These are the numbers of the two plain users inserted in SetUp, used in the SQL and as arguments
// of the client calls below.
constexpr int kAnna = 2, kBert = 3;

class UnicodeText : public ::testing::Test {
public:
    void SetUp() override {
        test::CoreApplication("unicode_text_test");
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        // Both users are active and carry 'Y' in USER_L_TERMINPLANER. The appointment case books
        // for kAnna, and the message case sends between the two.
        for (auto [nr, name] : {std::pair{kAnna, "anna"}, {kBert, "bert"}})
            database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_ACTIVE, "
                                          "USER_L_TERMINPLANER) values (%1, '%2', 'Y', 'Y')")
                               .arg(nr)
                               .arg(QLatin1String(name)));
        // The generators are moved past the fixed numbers used here (2, 3 and 11 to 20 in the
        // sorting test), so users and groups created through the programs get numbers above 100
        // and never collide with them.
        database->exec("set generator GEN_USER_NR to 100");
        database->exec("set generator Gen_GROUP_NR to 100");
        // The data module is created only after the database is prepared, then connected to it.
        // The admin session logs in afterwards and uses the temporary folder.
        dm.emplace();
        database->connect(*dm);
        admin = test::AdminLogin(*database, folder.path(), QStringLiteral("chef"), QStringLiteral("geheim"));
    }
    void TearDown() override {
        // The objects are released in the reverse order of their creation: the admin session
        // first, then the data module.
        admin.reset();
        dm.reset();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
    std::unique_ptr<admin::AdminSession> admin;
    QTemporaryDir folder;
    // This collects what the programs would show the user. Each case clears it and expects it to
    // be empty afterwards, so a silent failure still shows up.
    ScriptedMessages messages;
};

// One kind of text: how many characters it holds and how the programs store and read it back.
struct Kind {
    const char* what;
    // This is the most characters the kind stores, counted in code points, not UTF-16 units. The
    // loop cuts each sample to it with db::leftCharacters.
    int length;
    // Each lambda returns the text as read back, or an empty QString when reading fails, so the
    // comparison in the loop then fails with the kind's label.
    std::function<QString(UnicodeText&, const QString&, int)> storeAndRead; // text, case number
};

TEST_F(UnicodeText, EveryKindOfTextKeepsEveryCharacter) {
    const Kind kinds[] = {
        {"note of a booking", evaluation::kNoteLength,
         [](UnicodeText& t, const QString& text, int i) {
             // A booking row must exist before its note can be saved. 100 + i gives each sample
             // its own DATA_NR, 100 to 106.
             t.database->exec(
                 QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_DATE_VON, "
                                "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, 2, 1, "
                                "'2024-05-15', '08:00', '2024-05-15', '09:00')")
                     .arg(100 + i));
             EXPECT_EQ(evaluation::notiz_speichern(t.dm->IBTransaction1, 100 + i, text),
                       evaluation::NoteSave::Saved);
             // value_or turns a missing note into an empty string, which makes the comparison
             // fail.
             return evaluation::notiz_laden(t.dm->IBTransaction1, 100 + i).value_or(QString());
         }},
        {"message", 4000,
         [](UnicodeText& t, const QString& text, int) {
             EXPECT_TRUE(client::SendMessage(*t.dm, kBert, kAnna, text).has_value());
             const auto inbox = client::LoadInbox(*t.dm, kBert);
             // The first entry of the inbox is taken as the message just sent; an empty or failed
             // inbox yields an empty string.
             return inbox && !inbox->empty() ? inbox->front().text : QString();
         }},
        {"to-do and its note", 2000,
         [](UnicodeText& t, const QString& text, int) {
             client::TodoInput input;
             input.was = text;
             input.note = text;
             input.user = kBert;
             input.dueDate = Clock::today().addDays(1);
             input.dueTime = QTime(12, 0);
             EXPECT_EQ(client::Todos(*t.dm, kAnna).SaveTodo(input), client::TodoOutcome::Done);
             const int id = t.database->scalar("select max(TODO_ID) from TODO").toInt();
             const auto row = client::Todos(*t.dm, kAnna).LoadTodo(id);
             EXPECT_EQ(row ? row->note : QString(), text);
             return row ? row->was : QString();
         }},
        {"appointment subject, place and text", 255,
         [](UnicodeText& t, const QString& text, int i) {
             calendar::CalendarStorage storage(*t.dm, kAnna);
             calendar::Appointment a;
             // addDays(i) puts each sample on its own day, so the seven appointments of the same
             // resource never overlap.
             a.start = QDateTime(QDate(2030, 3, 4), QTime(9, 0)).addDays(i);
             a.finish = a.start.addSecs(3600);
             a.caption = text;
             a.location = text;
             a.message = text;
             a.resources = {kAnna};
             EXPECT_EQ(storage.Insert(a), calendar::WriteResult::Written);
             // The appointment is read back in a separate transaction by the id that Insert set.
             // An id still unset becomes 0 and finds nothing, which fails the size check.
             db::Transaction tr(t.dm->IBDatabase1, db::TransactionParams::concurrencyWait());
             const auto read = calendar::LoadAppointments(tr, {a.id.value_or(0)});
             tr.commit();
             if (read.size() != 1) return QString();
             EXPECT_EQ(read[0].location, text);
             EXPECT_EQ(read[0].message, text);
             return read[0].caption;
         }},
        {"project name and description", projects::ProjectMasterData::kNameLength,
         [](UnicodeText& t, const QString& text, int) {
             projects::ProjectMasterData data(t.dm->IBTrans_Funktionen);
             data.NewProject();
             data.current().name = text;
             data.current().beschr = text;
             const int nr = data.SaveProject();
             EXPECT_GT(nr, 0);
             // The look-ups by name ignore case, in every script that has cases.
             EXPECT_EQ(ProjectNrByName(t.dm->IBTrans_Funktionen, otherCase(text)), nr);
             EXPECT_EQ(data.ProjectNameExists(otherCase(text)), nr);
             // A fresh object reads from the database, so no field kept by the first object can
             // hide a loss.
             projects::ProjectMasterData reread(t.dm->IBTrans_Funktionen);
             EXPECT_TRUE(reread.LoadProject(nr));
             EXPECT_EQ(reread.current().beschr, text);
             return reread.current().name;
         }},
        {"user name and full name", 30,
         [](UnicodeText& t, const QString& text, int) {
             admin::users::UserAdministration users(*t.admin);
             const int nr = users.AddUser(text, QStringLiteral("pw"));
             EXPECT_GT(nr, 0);
             EXPECT_TRUE(users.LoadUserForEdit(nr));
             // The full name is the text twice, cut to the column's character limit, so the long
             // sample fills that column exactly.
             const QString full =
                 db::leftCharacters(text + text, admin::users::UserAdministration::kFullNameLength);
             users.current().fullName = full;
             EXPECT_TRUE(users.SaveUser());
             EXPECT_TRUE(users.LoadUserForEdit(nr));
             EXPECT_EQ(users.current().fullName, full);
             // The client's log-in finds the name typed in other case.
             client::StartOptions options;
             options.userName = otherCase(text);
             options.password = QStringLiteral("pw");
             client::UserSession session;
             // The log-in must map the name typed in the other case to the same user number.
             EXPECT_TRUE(client::LoginUser(*t.dm, options, session, {}));
             EXPECT_EQ(session.userNr, nr);
             return users.current().name;
         }},
        {"group name", 60,
         [](UnicodeText& t, const QString& text, int) {
             admin::groups::GroupAdministration groups(*t.admin);
             const int nr = groups.InsertGroup(text);
             EXPECT_GT(nr, 0);
             // The list is reloaded from the database, and the new group is found again by its
             // number.
             EXPECT_TRUE(groups.laden_groups());
             for (const auto& g : groups.groups())
                 if (g.nr == nr) return g.name;
             return QString();
         }},
    };
    for (const Kind& kind : kinds) {
        for (int i = 0; i < kTexts.size(); ++i) {
            // The long text as long as the kind allows: its length counts characters.
            const QString text = db::leftCharacters(kTexts[i], kind.length);
            // The label is only for failure output; it shows the kind and the start of the sample.
            const std::string label = std::string(kind.what) + ": " + text.left(20).toStdString();
            // Clearing here means the check below sees only the messages of this case.
            messages.clear();
            EXPECT_EQ(kind.storeAndRead(*this, text, i), text) << label;
            EXPECT_TRUE(messages.entries().empty())
                << label << ": " << messages.texts().front().toStdString();
        }
    }
    // This confirms that db::leftCharacters counts code points: cutting the 250-character sample
    // at 250 leaves all 250, emoji included.
    EXPECT_EQ(db::characterCount(db::leftCharacters(kTexts.last(), 250)), 250);
    // The last sample's note sits in DATA_NR 100 + 6. The database measures it as 250 characters,
    // the column's full length.
    EXPECT_EQ(database
                  ->scalar(QStringLiteral("select char_length(DATA_TEXT) from DATA where DATA_NR = %1")
                               .arg(100 + kTexts.size() - 1))
                  .toInt(),
              250)
        << "the note's 250 characters fill the column exactly";
}

TEST_F(UnicodeText, ATextLongerThanItsColumnIsRefusedAndNothingIsCut) {
    // 251 four-byte characters in a column of 250: the database refuses, by characters.
    database->exec("insert into DATA (DATA_NR, DATA_USER) values (1, 2)");
    db::Transaction tr(dm->IBDatabase1, db::TransactionParams::concurrencyWait());
    db::Statement update(tr, "update DATA set DATA_TEXT = :t where DATA_NR = 1");
    update.set("t", nonLatin(251));
    EXPECT_THROW(update.execute(), db::DbError);
    // Rolling back the failed update leaves the row as inserted, which the next line checks.
    tr.rollback();
    EXPECT_TRUE(database->scalar("select DATA_TEXT from DATA where DATA_NR = 1").isNull());
    // A lone half of a surrogate pair is no character: refused before it reaches the database.
    db::Statement lone(tr, "update DATA set DATA_TEXT = :t where DATA_NR = 1");
    // 0xD83D is the high half of a surrogate pair; following it with 'x' leaves it without its low
    // half.
    lone.set("t", QString(QChar(0xD83D)) + u'x');
    try {
        lone.execute();
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::DbError& e) {
        // The code tells a refusal by the client's own encoding apart from an error reported by
        // the database.
        EXPECT_EQ(e.code(), db::kClientUnencodableText);
    }
    tr.rollback();
}

TEST_F(UnicodeText, TheLanguageTableKeepsEveryCharacter) {
    const QString text = QString::fromUtf8("Öffnen – 日本 😀 Łódź");
    database->exec(
        QStringLiteral("insert into LANG (LANG_ID, LANG_EN, LANG_MASKE) values (1, '%1', '1')").arg(text));
    EXPECT_EQ(TranslateText(dm->IBTransaction1, 1), text);
    const auto captions = ReadMenuCaptions(dm->IBTransaction1, QStringLiteral("en"));
    // ASSERT stops the test before captions[0] is read from an empty list.
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].caption, text);
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(UnicodeText, ListsSortedByNameFollowGermanOrderIgnoringCase) {
    // This is the expected order: letters compare by their base letter and ignore case. "anton" <
    // "Ärger" because n < r; "Łukasz" < "Lutz" because k < t; "Ofen" < "Öl" because f < l; "Şahin"
    // < "Sahne" because i < n.
    const QStringList german{"anton", "Ärger", "Bär",   "Łukasz", "Lutz",
                             "Ofen",  "Öl",    "Şahin", "Sahne",  "Zeta"};
    QStringList shuffled = german;
    // Reversing and then swapping two entries gives an insertion order that is neither the
    // expected order nor its reverse. Since the numbers 11 to 20 follow this order, sorting by
    // number cannot pass.
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[2], shuffled[7]);
    int nr = 10;
    for (const QString& name : shuffled) {
        ++nr;
        database->exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_GROUP) values (%1, '%2', 1)")
                .arg(nr)
                .arg(name));
        database->exec(
            QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (%1, '%2')").arg(nr).arg(name));
        database->exec(
            QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (%1, '%2')").arg(nr).arg(name));
        // Group 1 is made to see every new group, so PROZGROUPS(1) below returns all ten.
        database->exec(
            QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (1, %1)").arg(nr));
    }
    // Group 1 has a number below 11, so the filters below leave it out of the compared lists.
    database->exec("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Alle')");

    projects::ProjectMasterData data(dm->IBTrans_Funktionen);
    data.LoadProjectList();
    QStringList projectsShown;
    for (const auto& p : data.projects())
        projectsShown << p.name;
    EXPECT_EQ(projectsShown, german);

    admin::users::UserAdministration users(*admin);
    ASSERT_TRUE(users.laden());
    QStringList usersShown;
    for (const auto& u : users.users())
        if (u.nr > 10) usersShown << u.name;
    EXPECT_EQ(usersShown, german);

    admin::groups::GroupAdministration groups(*admin);
    ASSERT_TRUE(groups.laden_groups());
    QStringList groupsShown;
    for (const auto& g : groups.groups())
        if (g.nr > 10) groupsShown << g.name;
    EXPECT_EQ(groupsShown, german);

    // The calendar's group list: the visible groups of a procedure, sorted by their upper case.
    db::Transaction tr(dm->IBDatabase1, db::TransactionParams::concurrencyWait());
    db::Statement q(tr,
                    "select GROUP_NAME from PROZGROUPS(1) where GRVS_N_NR > 10 order by upper(GROUP_NAME)");
    QStringList calendarShown;
    for (const auto& row : q.fetchAll())
        calendarShown << row[0].toString();
    tr.commit();
    EXPECT_EQ(calendarShown, german);

    // A group name differing only in case is the same name.
    messages.clear();
    // The group administration reports a refused insert as number 0; "ZETA" differs from the
    // existing "Zeta" only in case.
    EXPECT_EQ(groups.InsertGroup("ZETA"), 0);
}

} // namespace
