// The save dialogs of both programs when the database refuses the save, headless: the dialog stays
// open with what was typed and its message names the cause; and the admin program's edit windows,
// when another administrator changed the row meanwhile, stay open and show the current values.
#include "AdminTestSupport.h"
#include "ClientBookingEditor.h"
#include "FailureCause.h"
#include "Messages.h"
#include "ReadValues.h"
#include "TEventEditorForm.h"
#include "TFormAuswertung_Change.h"
#include "TFormGruppenViews.h"
#include "TFormKonfiguration.h"
#include "TFormMessage.h"
#include "TFormNotiz.h"
#include "TFormProjekte.h"
#include "TFormUserEdit.h"
#include "TSchedulerMainForm.h"
#include "VisibilityMatrixModel.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;

namespace {

// The busy cause that ends the expected messages of the lock-refused saves.
const QString kBusy = QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                                     "Bitte später noch einmal speichern.");

class SaveDialogs : public ::testing::Test {
protected:
    // Besides the groups, users, project 7 and booking 1, user 2 is assigned to project 7 through
    // USERPROJ. SetUp also connects the client data module and logs the admin session in, so the
    // dialogs of both programs share one database.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->useForPrograms();
        test::AddChef(*database);
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Technik')"));
        database->exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'Vertrieb')"));
        database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_CHANGE_DAYS, USER_GROUP, "
                                      "USER_L_TERMINPLANER) values (2, 'anna', 3, 1, 'Y')"));
        database->exec(QStringLiteral("insert into USERS (USER_NR, USER_NAME) values (3, 'bert')"));
        database->exec(QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME) values (7, 'Bau')"));
        database->exec(
            QStringLiteral("insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (2, 7)"));
        database->exec(QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, "
                                      "DATA_DATE_VON, DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values "
                                      "(1, 2, 7, 1, CURRENT_DATE, '08:00', CURRENT_DATE, '09:00')"));
        // Taken from the database's CURRENT_DATE, the same value booking 1 was inserted with, so
        // the dates the tests build match that row.
        today = database->scalar(QStringLiteral("select CURRENT_DATE from RDB$DATABASE")).toDate();
        database->connect(dm);
        // A failed login is fatal in SetUp, and gtest then skips the test body.
        ASSERT_TRUE(test::AdminLogin(session, *database, folder.path()));
        other.connect(database->path(), database->user(), database->password());
    }
    void TearDown() override {
        // Frees a lock left by a test that stopped before release(), then closes the second
        // connection.
        if (held) held->rollbackQuietly();
        held.reset();
        other.disconnect();
    }

    // Another workstation changes a row and keeps it locked, unsaved, until release().
    void hold(const QString& sql) {
        held = std::make_unique<db::Transaction>(other, db::TransactionParams::readCommittedNowait());
        held->start();
        db::Statement(*held, sql).execute();
    }
    void release() {
        // Does nothing when no row is held.
        if (held) held->rollback();
        held.reset();
    }
    QString text(const QString& sql) { return database->scalar(sql).toString(); }

    // Message texts shown during a step, compared after each save and cleared before it.
    ScriptedMessages messages;
    QTemporaryDir folder;
    std::unique_ptr<test::TestDatabase> database;
    // The client program's data module, connected in SetUp. The message case disconnects and
    // reconnects its database.
    client::TDM1 dm;
    // Admin session logged in during SetUp; the project window works on its DM1 transaction.
    admin::AdminSession session;
    db::Attachment other;
    std::unique_ptr<db::Transaction> held;
    QDate today;
};

// A dialog whose save the database refuses: opened, typed into, refused, saved.
struct FailedSave {
    const char* name;
    std::function<QDialog*()> open;
    std::function<void(QDialog*)> type;
    // refuse runs after typing and before the first save. restore undoes it by releasing the lock
    // or reconnecting, after which the same dialog must save.
    std::function<void()> refuse; // makes the database refuse the save
    std::function<void()> restore;
    std::function<void(QDialog*)> save;
    std::function<QString(QDialog*)> input; // what the dialog holds after the save
    QString typed;
    QString message;
    QString stored; // the row afterwards: nothing written
    // Reads what the save would write. It must equal stored after the refusal and differ from it
    // after the second save.
    std::function<QString()> readStored;
};

TEST_F(SaveDialogs, AFailedSaveKeepsTheDialogOpenWithItsInputAndNamesTheCause) {
    admin::users::UserAdministration users(session);
    std::unique_ptr<QDialog> dialog;
    // Booking 1's note and end time as one text. coalesce keeps an empty note from making the
    // whole text NULL, so the untouched row reads "/09:00:00.0000".
    const auto dataText = [&] {
        return text(QStringLiteral(
            "select coalesce(DATA_TEXT, '') || '/' || DATA_ZEIT_BIS from DATA where DATA_NR = 1"));
    };
    // Locks booking 1 from the second connection, which refuses the saves of both booking dialogs.
    const auto lockBooking = [&] {
        hold(QStringLiteral("update DATA set DATA_TEXT = 'B' where DATA_NR = 1"));
    };
    // Wraps the fixture's release() so it fits the restore slot of a case.
    auto release_ = [&] { release(); };
    FailedSave cases[] = {
        {"Notiz", [&] { return new evaluation::TFormNotiz(dm.IBTransaction1, QStringLiteral("Bau"), 1); },
         [](QDialog* d) {
             static_cast<evaluation::TFormNotiz*>(d)->MemoNotiz->setText(QStringLiteral("Kunde angerufen"));
         },
         lockBooking, release_,
         [](QDialog* d) { static_cast<evaluation::TFormNotiz*>(d)->bSpeichern->click(); },
         [](QDialog* d) { return static_cast<evaluation::TFormNotiz*>(d)->MemoNotiz->text(); },
         QStringLiteral("Kunde angerufen"),
         QStringLiteral("Notiz zum Data-Eintrag kann nicht gespeichert werden!\r\n") + kBusy,
         QStringLiteral("/09:00:00.0000"), dataText},
        {"Datensatz ändern",
         [&] {
             // The booking handed in repeats booking 1 as inserted: number 1, today, 08:00 to
             // 09:00, project 7 "Bau".
             return new evaluation::TFormAuswertung_Change(evaluation::ClientBookingEditor(dm, 2, 3),
                                                           {1, today, QTime(8, 0), QTime(9, 0), 7, "Bau"});
         },
         [](QDialog* d) {
             static_cast<evaluation::TFormAuswertung_Change*>(d)->DateTimePicker2->setText(
                 QStringLiteral("09:30:00"));
         },
         lockBooking, release_,
         [](QDialog* d) { static_cast<evaluation::TFormAuswertung_Change*>(d)->bSpeichern->click(); },
         [](QDialog* d) {
             return static_cast<evaluation::TFormAuswertung_Change*>(d)->DateTimePicker2->text();
         },
         QStringLiteral("09:30:00"),
         QStringLiteral("(Fehler 663) Datensatz kann nicht geändert werden!\r\n") + kBusy,
         QStringLiteral("09:00:00.0000"),
         [&] {
             // Cast to text so the unchanged end time compares as "09:00:00.0000".
             return text(
                 QStringLiteral("select cast(DATA_ZEIT_BIS as varchar(20)) from DATA where DATA_NR = 1"));
         }},
        {"Nachricht senden", [&] { return new client::TFormMessage(dm, 2, 3); },
         [](QDialog* d) {
             // Refused by disconnecting the client data module's database, which yields the
             // connection-lost cause. Restore reconnects it with the test database's credentials,
             // and the MAILS count must move away from 0 after the second send.
             static_cast<client::TFormMessage*>(d)->Memo1->setPlainText(QStringLiteral("Bitte zurückrufen"));
         },
         [&] { dm.IBDatabase1.disconnect(); },
         [&] { dm.IBDatabase1.connect(database->path(), database->user(), database->password()); },
         [](QDialog* d) { static_cast<client::TFormMessage*>(d)->ButtonSenden->click(); },
         [](QDialog* d) { return static_cast<client::TFormMessage*>(d)->Memo1->toPlainText(); },
         QStringLiteral("Bitte zurückrufen"),
         QStringLiteral(
             "Message kann nicht gesendet werden!\r\nDie Verbindung zur Datenbank ist unterbrochen."),
         QStringLiteral("0"), [&] { return text(QStringLiteral("select count(*) from MAILS")); }},
        {"Projekte",
         [&] {
             // The window loads project 7 before typing. The refusal comes from a lock on the
             // project row held by the second connection.
             auto* w = new projects::TFormProjekte(session.DM1.IBTransaction1,
                                                   projects::TFormProjekte::Variant::Admin);
             w->LoadProject(7);
             return w;
         },
         [](QDialog* d) {
             static_cast<projects::TFormProjekte*>(d)->ePROJ_BESCHR->setText(QStringLiteral("Halle 3"));
         },
         [&] { hold(QStringLiteral("update PROJ set PROJ_INACTIV = 'N' where PROJ_NR = 7")); }, release_,
         [](QDialog* d) { static_cast<projects::TFormProjekte*>(d)->ButtonSpeichern->click(); },
         [](QDialog* d) { return static_cast<projects::TFormProjekte*>(d)->ePROJ_BESCHR->text(); },
         QStringLiteral("Halle 3"),
         QStringLiteral(
             "Fehler(905), Vorgang konnte nicht abgeschlossen werden!\r\n\r\nDas Projekt wird gerade "
             "von einem anderen Benutzer gespeichert. Es wurde nichts geändert, bitte später noch "
             "einmal speichern."),
         QString(),
         [&] {
             // Empty before any save, so the second save must leave the typed description here.
             return text(QStringLiteral("select coalesce(PROJ_BESCHR, '') from PROJ where PROJ_NR = 7"));
         }},
        {"User bearbeiten", [&] { return new admin::users::TFormUserEdit(users, 2); },
         [](QDialog* d) {
             // The save button is found by its object name "Button1". The refusal comes from an
             // unsaved status change held on user 2's row.
             static_cast<admin::users::TFormUserEdit*>(d)->Edit4_UserNameFull->setText(
                 QStringLiteral("Anna Berg"));
         },
         [&] { hold(QStringLiteral("update USERS set USER_STATUS = 1 where USER_NR = 2")); }, release_,
         [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); },
         [](QDialog* d) { return static_cast<admin::users::TFormUserEdit*>(d)->Edit4_UserNameFull->text(); },
         QStringLiteral("Anna Berg"),
         QStringLiteral("(Fehler 930) User kann nicht gespeichert werden!\r\n\r\n") + kBusy, QString(),
         [&] {
             return text(QStringLiteral("select coalesce(USER_NAME_FULL, '') from USERS where USER_NR = 2"));
         }},
        {"Konfiguration", [&] { return new admin::configuration::TFormKonfiguration(session); },
         [](QDialog* d) {
             // company[0] is stored as KONF_A_FIRMA_NAME1. The lock rewrites the reminder with its
             // own value, holding the row without changing it.
             static_cast<admin::configuration::TFormKonfiguration*>(d)->company[0]->setText(
                 QStringLiteral("Muster GmbH"));
         },
         [&] { hold(QStringLiteral("update KONF set KONF_REMINDER = KONF_REMINDER")); }, release_,
         [](QDialog* d) { static_cast<admin::configuration::TFormKonfiguration*>(d)->ButtonOK->click(); },
         [](QDialog* d) {
             return static_cast<admin::configuration::TFormKonfiguration*>(d)->company[0]->text();
         },
         QStringLiteral("Muster GmbH"),
         QStringLiteral("(Fehler 915) Konfiguration kann nicht gespeichert werden!\r\n") + kBusy, QString(),
         [&] { return text(QStringLiteral("select coalesce(KONF_A_FIRMA_NAME1, '') from KONF")); }},
    };
    // Each case opens a new dialog, and reset deletes the one before. The dialog is shown first
    // because the checks rely on isVisible().
    for (FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        dialog.reset(c.open());
        dialog->show();
        c.type(dialog.get());
        // The input is typed before the refusal, so the dialog already holds it when the save
        // fails.
        c.refuse();
        c.save(dialog.get());
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(c.input(dialog.get()), c.typed) << "with what was typed";
        EXPECT_EQ(messages.texts(), std::vector<QString>{c.message});
        // The refusal is undone before the row is read, so the second save below runs against an
        // unlocked, connected database.
        c.restore();
        EXPECT_EQ(c.readStored(), c.stored) << "nothing written";

        // Once the database takes it, the same dialog saves what was typed and closes.
        messages.clear();
        // Saves again with the input kept from the refused attempt, without typing it anew.
        c.save(dialog.get());
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
        // Differs from the value read after the refusal, so the kept input was written.
        EXPECT_NE(c.readStored(), c.stored);
        dialog->hide();
        dialog.reset();
    }
}

// The appointment editor: a subject longer than the database takes keeps the editor open with it.
TEST_F(SaveDialogs, TheAppointmentEditorStaysOpenWhenTheSaveFails) {
    // The window works on the test database as user 2 of group 1, without starting its loader.
    calendar::CalendarContext context;
    context.userNr = 2;
    context.groupNr = 1;
    context.databasePath = database->path();
    context.credentials = database->credentials();
    context.startLoader = false;
    calendar::TSchedulerMainForm window(dm, context);
    window.resize(1000, 800);
    window.show();
    calendar::Appointment a;
    a.start = QDateTime(today.addDays(1), QTime(10, 0));
    a.finish = QDateTime(today.addDays(1), QTime(11, 0));
    a.caption = QStringLiteral("Kundentermin");
    a.resources = {2};
    // Written through the window's storage before the editor opens: tomorrow 10:00 to 11:00 with
    // user 2 as its resource.
    ASSERT_EQ(window.storage().Insert(a), calendar::WriteResult::Written);
    // Week view of the appointment's date, so the appointment is in the view that editAppointment
    // works from.
    window.showView(calendar::SchedulerViewKind::Week, a.start.date());

    // 300 characters, 45 more than the 255 the expected message names.
    const QString tooLong(300, u'x');
    bool open = false;
    QString kept;
    std::vector<QString> shown;
    // The editor runs inside editAppointment, so it is driven from this callback when it is shown.
    // Its state is copied into locals and checked after editAppointment returns.
    test::whenShown<calendar::TEventEditorForm>([&](calendar::TEventEditorForm* editor) {
        editor->teSubject->setText(tooLong);
        editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        open = editor->isVisible();
        kept = editor->teSubject->text();
        shown = messages.texts();
        // A caption short enough for the column; this second save must close the editor.
        editor->teSubject->setText(QStringLiteral("Kundentermin verschoben"));
        editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // An editor still open is rejected so that editAppointment can return instead of blocking
        // the test.
        if (editor->isVisible()) {
            ADD_FAILURE() << "the second save did not close the editor";
            editor->reject();
        }
    });
    window.editAppointment(a, a.start);
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, tooLong);
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Termin kann nicht gespeichert werden!\r\n"
                                                         "Der Text ist zu lang: höchstens 255 Zeichen.")});
    // The appointment's SCHEDULE row holds the caption of the second save; nothing of the refused
    // 300 characters was written.
    EXPECT_EQ(text(QStringLiteral("select CAPTION from SCHEDULE")),
              QStringLiteral("Kundentermin verschoben"));
}

// An edit window of the admin program whose row another administrator saved meanwhile.
struct ChangedElsewhere {
    const char* name;
    std::function<QDialog*()> open;
    std::function<void(QDialog*)> edit; // A's edit of another field
    QString changeElsewhere;            // B's saved change
    std::function<void(QDialog*)> save;
    std::function<QString(QDialog*)> shown; // the field B changed, as the window shows it
    QString current;
    // The start of the sentence ChangedElsewhereText builds the refusal message from, such as "Der
    // User wurde".
    QString what;
};

TEST_F(SaveDialogs, EditWindowsRefuseToUndoAnotherAdministratorsChangeAndShowTheCurrentValues) {
    admin::users::UserAdministration users(session);
    std::unique_ptr<QDialog> dialog;
    // Each case edits a field other than the one B changes, so only the comparison with the row as
    // loaded can refuse the save.
    ChangedElsewhere cases[] = {
        {"User bearbeiten", [&] { return new admin::users::TFormUserEdit(users, 2); },
         [](QDialog* d) {
             static_cast<admin::users::TFormUserEdit*>(d)->Edit4_UserNameFull->setText(
                 QStringLiteral("Anna Berg"));
         },
         QStringLiteral("update USERS set USER_NAME = 'anna.b' where USER_NR = 2"),
         [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); },
         [](QDialog* d) { return static_cast<admin::users::TFormUserEdit*>(d)->Edit2_UserName->text(); },
         QStringLiteral("anna.b"), QStringLiteral("Der User wurde")},
        {"Projekte",
         [&] {
             auto* w = new projects::TFormProjekte(session.DM1.IBTransaction1,
                                                   projects::TFormProjekte::Variant::Admin);
             w->LoadProject(7);
             return w;
         },
         [](QDialog* d) {
             static_cast<projects::TFormProjekte*>(d)->ePROJ_BESCHR->setText(QStringLiteral("Halle 3"));
         },
         QStringLiteral("update PROJ set PROJ_NAME = 'Neubau' where PROJ_NR = 7"),
         [](QDialog* d) { static_cast<projects::TFormProjekte*>(d)->ButtonSpeichern->click(); },
         [](QDialog* d) { return static_cast<projects::TFormProjekte*>(d)->ePROJ_NAME->text(); },
         QStringLiteral("Neubau"), QStringLiteral("Das Projekt wurde")},
        {"Konfiguration", [&] { return new admin::configuration::TFormKonfiguration(session); },
         [](QDialog* d) {
             static_cast<admin::configuration::TFormKonfiguration*>(d)->company[5]->setText(
                 QStringLiteral("Ulm"));
         },
         QStringLiteral("update KONF set KONF_A_FIRMA_NAME1 = 'Muster GmbH'"),
         [](QDialog* d) { static_cast<admin::configuration::TFormKonfiguration*>(d)->ButtonOK->click(); },
         [](QDialog* d) {
             return static_cast<admin::configuration::TFormKonfiguration*>(d)->company[0]->text();
         },
         QStringLiteral("Muster GmbH"), QStringLiteral("Die Konfiguration wurde")},
        {"Gruppen Sichtbarkeiten", [&] { return new admin::groups::TFormGruppenViews(session); },
         [](QDialog* d) {
             auto* w = static_cast<admin::groups::TFormGruppenViews*>(d);
             // Space toggles the check of the current cell, row 1 column 0.
             w->Matrix->setCurrentIndex(w->Matrix->model()->index(1, 0)); // Vertrieb sees Technik
             QTest::keyClick(w->Matrix, Qt::Key_Space);
         },
         QStringLiteral("insert into GROUPSVISIBILITY (GRVS_N_NR, GRVS_N_VISNR) values (1, 2)"),
         [](QDialog* d) { static_cast<admin::groups::TFormGruppenViews*>(d)->Button1->click(); },
         [](QDialog* d) {
             // Technik sees Vertrieb, as saved elsewhere; Vertrieb sees Technik no more.
             auto* m = static_cast<admin::groups::TFormGruppenViews*>(d)->Matrix->model();
             // CheckStateRole yields Qt::Checked as 2 and Qt::Unchecked as 0. "2/0" therefore
             // means that B's visibility is shown checked and A's unsaved toggle is gone.
             return QStringLiteral("%1/%2")
                 .arg(m->index(0, 1).data(Qt::CheckStateRole).toInt())
                 .arg(m->index(1, 0).data(Qt::CheckStateRole).toInt());
         },
         QStringLiteral("2/0"), QStringLiteral("Die Sichtbarkeit der Gruppen wurde")},
    };
    // B's change is committed through the test database's connection after A's edit and before A's
    // save. The window's save therefore meets a row that changed since it was loaded.
    for (ChangedElsewhere& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        dialog.reset(c.open());
        dialog->show();
        c.edit(dialog.get());
        database->exec(c.changeElsewhere);
        c.save(dialog.get());
        EXPECT_TRUE(dialog->isVisible()) << "the window stays open";
        EXPECT_EQ(messages.texts(), std::vector<QString>{ChangedElsewhereText(c.what)});
        EXPECT_EQ(c.shown(dialog.get()), c.current) << "and shows the current values";
        // Hidden before reset deletes it, so the next case starts with no window of this one left.
        dialog->hide();
        dialog.reset();
    }
}

} // namespace

// The QApplication is created before any test runs because the tests create and show widgets.
// InitGoogleTest then takes its own options from the command line.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
