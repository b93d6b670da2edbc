// The programs' languages: Qt's own dialogs in German under any system locale, the LANG table's
// texts and the main menu's captions from it.
#include "Localization.h"
#include "Messages.h"
#include "TFormMain.h"
#include "TestDatabase.h"
#include "Translations.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::client;

namespace {

// Collects the text of every QPushButton below the dialog with all '&' mnemonic markers removed,
// so a button shown as "&Speichern" compares equal to "Speichern".
QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->text().remove(u'&');
    return texts;
}

// Same as buttonTexts, but for QActions. The print preview offers its commands as toolbar actions
// rather than push buttons.
QStringList actionTexts(QWidget* dialog) {
    QStringList texts;
    for (QAction* action : dialog->findChildren<QAction*>())
        texts << action->text().remove(u'&');
    return texts;
}

// The test program runs under LANG=C (see main) with the translations the programs install.
TEST(QtTexts, StandardDialogsAreGermanUnderTheCLocale) {
    // The standard buttons get their texts from the installed Qt translation. Cancel is compared
    // as it stands. Save is compared with '&' stripped, so a mnemonic in the German text does not
    // matter.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(u'&'), "Speichern");

    QFileDialog files(nullptr, "Export");
    // Without this flag a platform dialog could be used, and it has no QPushButton children for
    // buttonTexts to find.
    files.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode makes the accept button carry the "Speichern" text instead of an open caption.
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_TRUE(buttonTexts(&files).contains("Abbrechen")) << buttonTexts(&files).join('|').toStdString();
    EXPECT_TRUE(buttonTexts(&files).contains("Speichern")) << buttonTexts(&files).join('|').toStdString();

    QPrinter printer;
    // The preview builds its toolbar actions in the constructor, so they can be read without
    // showing the window.
    QPrintPreviewDialog preview(&printer);
    const QStringList previewActions = actionTexts(&preview);
    for (const char* text : {"Drucken", "Nächste Seite", "Vorige Seite", "Seite einrichten"})
        EXPECT_TRUE(previewActions.contains(QString::fromUtf8(text)))
            << text << ": " << previewActions.join('|').toStdString();
    // Only the cancel button is checked here; it is read from the dialog's child widgets like the
    // file dialog's.
    QPrintDialog print(&printer);
    EXPECT_TRUE(buttonTexts(&print).contains("Abbrechen")) << buttonTexts(&print).join('|').toStdString();
}

// Each test gets a fresh TestDatabase and a data module connected to it. TearDown drops the data
// module explicitly, before the fixture's members are destroyed.
class LangTable : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        dm.emplace();
        database->connect(*dm);
    }
    void TearDown() override { dm.reset(); }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<TDM1> dm;
    // Collects what the code under test reports. The tests read it through entries() and
    // contains().
    ScriptedMessages messages;
};

TEST_F(LangTable, TranslateTextReadsTheRowOrSaysItIsMissing) {
    // LANG_MASKE '0' marks this row as no menu text, so only TranslateText should read it.
    database->exec("insert into LANG (LANG_ID, LANG_EN, LANG_MASKE) values (15, 'active since', '0')");
    EXPECT_EQ(TranslateText(dm->IBTransactionLocalize, 15), "active since");
    EXPECT_TRUE(messages.entries().empty());
    // A missing id gives an empty string and exactly one report with the text "Translation not
    // found.".
    EXPECT_EQ(TranslateText(dm->IBTransactionLocalize, 16), "");
    EXPECT_TRUE(messages.contains("Translation not found."));
}

TEST_F(LangTable, EnglishMenuCaptionsComeFromTheMenuRowsOnly) {
    const char* english[] = {"Options",          "Projects",      "Contacts",    "Day evaluation",
                             "Month evaluation", "Project times", "New message", "Inbox",
                             "Outbox",           "Hide",          "Quit",        "Help",
                             "Help topics",      "About Horavia", "Fifteen",     "Sixteen"};
    // Inserts ids 1 to 16 with LANG_MASKE '1'; english[id - 1] gives each id its caption, e.g. id
    // 7 gets "New message".
    for (int id = 1; id <= 16; ++id)
        database->exec(QString("insert into LANG (LANG_ID, LANG_EN, LANG_MASKE) values (%1, '%2', '1')")
                           .arg(id)
                           .arg(english[id - 1]));
    // For the interface language nothing is read: the German captions are the ones built into the
    // menu.
    EXPECT_TRUE(ReadMenuCaptions(dm->IBTransactionLocalize, kInterfaceLanguage).empty())
        << "German reads no row";
    const std::vector<MenuCaption> captions = ReadMenuCaptions(dm->IBTransactionLocalize, "en");
    // Sixteen rows carry mask '1', but only ids 1 to 14 belong to menu entries. captions[6] is id
    // 7, which maps to the action m_NeueNachricht.
    ASSERT_EQ(captions.size(), 14u) << "rows 15 and 16 are no menu entries";
    EXPECT_EQ(captions[6].entry, "m_NeueNachricht");
    EXPECT_EQ(captions[6].caption, "New message");

    // The client's main menu, as it stands before the start-up.
    TDM1 unused;
    // The window is built with a data module that is never connected and with no start arguments.
    TFormMain window(unused, {});
    // German leaves the built-in title in place, mnemonic included. English replaces it with the
    // row text, which carries no '&'.
    ui::LocalizeMainMenu(&window, dm->IBTransactionLocalize, kInterfaceLanguage);
    EXPECT_EQ(window.m_Optionen->title(), "&Optionen");
    ui::LocalizeMainMenu(&window, dm->IBTransactionLocalize, "en");
    EXPECT_EQ(window.m_Optionen->title(), "Options");
    QStringList entries;
    // Separators are skipped because they carry no text.
    for (QAction* action : window.m_Optionen->actions())
        if (!action->isSeparator()) entries << action->text();
    for (const char* text : {"Projects", "Day evaluation", "Month evaluation", "Project times", "New message",
                             "Inbox", "Outbox", "Hide", "Quit"})
        EXPECT_TRUE(entries.contains(text)) << text << ": " << entries.join('|').toStdString();
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    EXPECT_TRUE(menus.contains("Help")) << menus.join('|').toStdString();
}

} // namespace

// The locale variables are set before QApplication exists, so Qt sees the C locale. Only the
// translations installed below can make the dialogs German.
int main(int argc, char** argv) {
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", "");
    QTemporaryDir config;
    // Qt reads and writes its configuration in an empty directory that is removed when main
    // returns, so no stored desktop settings affect the texts.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    // Without the German Qt catalogue every test of StandardDialogsAreGermanUnderTheCLocale would
    // fail. The program ends with code 1 before any test runs, and the message names the missing
    // file and its package.
    if (!ui::InstallGermanTranslations()) {
        fprintf(stderr, "qtbase_de.qm fehlt (Paket qt6-translations-l10n)\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
