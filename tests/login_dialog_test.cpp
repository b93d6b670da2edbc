// The login dialog, headless.
#include "TFormLogin.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using hx::client::TFormLogin;

namespace {

// Runs the dialog modally and lets `act` type into it once it is shown.
int runDialog(TFormLogin& dialog, const std::function<void()>& act) {
    // The zero-delay timer runs act only once exec has started its event loop, when the dialog is
    // up. Every act must accept or reject the dialog, or exec never returns.
    QTimer::singleShot(0, [&] { act(); });
    return dialog.exec();
}

TEST(LoginDialog, EnterMovesOnThenTakesNameAndPassword) {
    // The constructor takes the program's argument list. Here only the database path is given, so
    // no user name is preset.
    TFormLogin dialog({"/db.fdb"});
    EXPECT_EQ(dialog.windowTitle(), "Horavia Login");
    EXPECT_EQ(dialog.Label1->text(), "Benutzername");
    EXPECT_EQ(dialog.Label2->text(), "Passwort");
    // englishWords must find nothing, meaning every visible text is German.
    EXPECT_EQ(hx::test::englishWords(&dialog), QStringList());
    const int result = runDialog(dialog, [&] {
        QTest::keyClicks(dialog.Edit1, "anna");
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        // The first Return does not accept the dialog. It moves the focus from the name field to
        // the password field.
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit2);
        QTest::keyClicks(dialog.Edit2, "Geheim 1");
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.userName(), "anna");
    // Blanks and upper case are kept, so "Geheim 1" comes back unchanged.
    EXPECT_EQ(dialog.password(), "Geheim 1") << "the password is taken as typed";
    EXPECT_EQ(dialog.Edit2->echoMode(), QLineEdit::Password);
}

TEST(LoginDialog, EscapeRejects) {
    TFormLogin dialog({"/db.fdb"});
    EXPECT_EQ(runDialog(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), QDialog::Rejected);
}

TEST(LoginDialog, SecondArgumentIsTheUserNameUnlessItIsTheSwitch) {
    // A second argument becomes the preset name, and the focus then starts in the password field.
    // "-AD" is the switch, not a name, yet the focus still goes to the password. With the path
    // alone the focus stays on the name.
    struct Case {
        QStringList args;
        QString name;
        bool passwordFocus;
    } cases[] = {
        {{"/db.fdb", "bernd"}, "bernd", true}, {{"/db.fdb", "-AD"}, "", true}, {{"/db.fdb"}, "", false}};
    for (const Case& c : cases) {
        TFormLogin dialog(c.args);
        runDialog(dialog, [&] {
            EXPECT_EQ(dialog.Edit1->text(), c.name) << c.args.join(' ').toStdString();
            EXPECT_EQ(dialog.focusWidget() == dialog.Edit2, c.passwordFocus)
                << c.args.join(' ').toStdString();
            // Clicking Button1 ends exec, so the loop can go on to the next case.
            dialog.Button1->click();
        });
    }
}

TEST(LoginDialog, CreationModeAsksOnlyForThePassword) {
    // In creation mode the name is fixed: it is set from outside and the name field is disabled.
    // Only the password is typed.
    TFormLogin dialog({"/db.fdb", "-ad"}, TFormLogin::Mode::Create);
    dialog.setUserName("jdoe");
    EXPECT_EQ(dialog.windowTitle(), "Horavia Nutzer anlegen");
    EXPECT_EQ(dialog.Button1->text(), "Anlegen");
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    runDialog(dialog, [&] {
        QTest::keyClicks(dialog.Edit2, "pw");
        dialog.Button1->click();
    });
    EXPECT_EQ(dialog.userName(), "jdoe");
    EXPECT_EQ(dialog.password(), "pw");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
