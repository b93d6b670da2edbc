// "&Drucken" of the project-time overview: the printed list of the range with the layout
// "p_time_1" beside the program, saved as PDF from the preview.
#include "ClientDataModule.h"
#include "Clock.h"
#include "Messages.h"
#include "TForm_Auswert_Projekte.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hx;
using namespace hx::evaluation;

namespace {

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext fehlt oder scheiterte>");
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Acts on a modal dialog of type T as soon as it is shown.
template <class T> void whenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(dialog);
            return;
        }
    });
    timer->start();
}

class ProjectTimePrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        database->exec("insert into USERS (USER_NR, USER_NAME) values (5, 'anna')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (2, 'Beta')");
        database->exec("insert into PROJ (PROJ_NR, PROJ_NAME) values (4, 'Alpha')");
        // 15.03.2024: Alpha 2.50 h, Beta 1.25 h.
        database->exec(
            "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
            "DATA_DATE_BIS, DATA_ZEIT_BIS) values (1, 5, 4, 1, '2024-03-15', '08:00:00', '2024-03-15', "
            "'10:30:00')");
        database->exec(
            "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
            "DATA_DATE_BIS, DATA_ZEIT_BIS) values (2, 5, 2, 1, '2024-03-15', '10:30:00', '2024-03-15', "
            "'11:45:00')");
        dm.emplace();
        database->connect(*dm);
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    }
    void TearDown() override {
        Clock::reset();
        dm.reset();
    }

    std::unique_ptr<test::TestDatabase> database;
    std::optional<client::TDM1> dm;
    ScriptedMessages messages;
};

TEST_F(ProjectTimePrintTest, DruckenPrintsTheOverviewWithItsHeader) {
    TForm_Auswert_Projekte window(*dm, 5);
    window.setReportIdentity(QStringLiteral("Muster Software und Beratung GmbH"),
                             QStringLiteral("Abteilung Zeit"), QStringLiteral("anna"));
    window.show();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("projekte.pdf"));
    bool previewShown = false;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        previewShown = true;
        auto* savePdf = preview->findChild<QAction*>(QStringLiteral("SavePdf"));
        if (!savePdf) {
            ADD_FAILURE() << "no action to save as PDF";
            preview->reject();
            return;
        }
        whenShown<QFileDialog>([&](QFileDialog* files) {
            files->selectFile(pdf);
            if (auto* name = qobject_cast<QLineEdit*>(files->focusWidget())) name->setText(pdf);
            static_cast<QDialog*>(files)->accept();
        });
        savePdf->trigger();
        preview->reject();
    });
    window.bDrucken->click();
    ASSERT_TRUE(previewShown);
    EXPECT_TRUE(messages.texts().empty());
    const QString text = pdfText(pdf);
    for (const char* expected :
         {"Projektzeiten im Zeitraum vom 15.03.2024 bis 15.03.2024", "Muster Software und Beratung GmbH",
          "Abteilung Zeit", "Mitarbeiter: anna", "Projekt Stunden", "Alpha 2,50", "Beta 1,25",
          "Gesamtarbeitszeit: 3,75 Stunden"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Datum"))) << "the overview has no days";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
