/*
 * Builds the configuration dialog: a tree on the left selects one of five pages in a stacked
 * widget, whose edits mirror the fields of KonfRecord. LoadConfiguration copies
 * Configuration::current() into the widgets, collect copies them back, and speichern saves through
 * Configuration. OK saves and closes only on success; Übernehmen saves and stays open. Übernehmen
 * is enabled by any edit and disabled again after a fill or a successful save, with filling_
 * keeping programmatic fills from counting as edits. watchChanges must run after every widget
 * exists, since it connects only the children present at that moment.
 */
#include "TFormKonfiguration.h"

#include "Help.h"
#include "WorkWeekBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace hx::admin::configuration {

namespace {

// Creates a named check box with caption and tooltip, owned by parent.
QCheckBox* checkBox(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

// Spin box limited to low..high; setValue clamps into this range, which also bounds what collect
// reads back.
QSpinBox* numberEdit(const QString& name, int low, int high, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(low, high);
    return edit;
}

// Decimal edit for hours from 0 to high with two places, so e.g. 7,25 can be typed under the
// dialog's German locale.
ui::DecimalEdit* hoursEdit(const QString& name, double high, QWidget* parent) {
    auto* edit = new ui::DecimalEdit(parent);
    edit->setObjectName(name);
    edit->setRange(0, high);
    edit->setDecimals(2);
    return edit;
}

// Reads the edit's value as the db::Decimal that KonfRecord stores.
db::Decimal toDecimal(const ui::DecimalEdit* edit) {
    return edit->decimal();
}

// Entries of the tree, counted over the whole tree; "Vorgabewerte" has no page of its own.
enum Entry { Firmendaten, Vorgabewerte, User, Projekte, Sonstiges };

} // namespace

// Builds all pages in Entry order, then connects signals, watches for edits and loads the stored
// values last, so the fill runs with every connection in place and ends with Übernehmen disabled.
TFormKonfiguration::TFormKonfiguration(AdminSession& session, QWidget* parent)
    : QDialog(parent), configuration_(session) {
    setObjectName(QStringLiteral("TFormKonfiguration"));
    setWindowTitle(QStringLiteral("Horavia Konfiguration"));
    // Numbers are typed and shown the German way (7,5).
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    resize(762, 504);
    auto* main = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMaximumWidth(180);
    // Vorgabewerte is a parent item with User and Projekte below it; the item data set below, not
    // the tree position, picks the page.
    auto* firm = new QTreeWidgetItem(TreeView1, {QStringLiteral("Firmendaten")});
    auto* defaults = new QTreeWidgetItem(TreeView1, {QStringLiteral("Vorgabewerte")});
    auto* user = new QTreeWidgetItem(defaults, {QStringLiteral("User")});
    auto* projects = new QTreeWidgetItem(defaults, {QStringLiteral("Projekte")});
    auto* other = new QTreeWidgetItem(TreeView1, {QStringLiteral("Sonstiges")});
    const std::pair<QTreeWidgetItem*, int> entries[] = {{firm, Firmendaten},
                                                        {defaults, Vorgabewerte},
                                                        {user, User},
                                                        {projects, Projekte},
                                                        {other, Sonstiges}};
    // Each item carries its Entry value, which showPage uses directly as the stacked page index.
    for (const auto& [item, entry] : entries)
        item->setData(0, Qt::UserRole, entry);
    TreeView1->expandAll();
    body->addWidget(TreeView1);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    body->addWidget(Pages, 1);

    // Firmendaten
    auto* firmPage = new QWidget(Pages);
    auto* firmGrid = new QGridLayout(firmPage);
    // One line edit per company field, limited to the column width from kCompanyColumns, e.g. 2
    // for the country and 6 for index 4. Object names run Edit1 to Edit12, except that index 3 is
    // named MaskEditKonfLand.
    for (std::size_t i = 0; i < company.size(); ++i) {
        company[i] = new QLineEdit(firmPage);
        company[i]->setMaxLength(kCompanyColumns[i].length);
        company[i]->setObjectName(i == std::size_t(kCountryField) ? QStringLiteral("MaskEditKonfLand")
                                                                  : QStringLiteral("Edit%1").arg(i + 1));
    }
    MaskEditKonfLand = company[kCountryField];
    // Mask ">aa;_" converts letters to upper case and accepts at most two, in line with Refusal's
    // two-letter rule.
    MaskEditKonfLand->setInputMask(QStringLiteral(">aa;_"));
    MaskEditKonfLand->setMaximumWidth(40);
    // company[4] has a width of 6 characters and is kept narrow.
    company[4]->setMaximumWidth(80);
    firmGrid->addWidget(new QLabel(QStringLiteral("Firmenname"), firmPage), 0, 0);
    firmGrid->addWidget(company[0], 0, 1, 1, 3);
    firmGrid->addWidget(company[1], 1, 1, 1, 3);
    firmGrid->addWidget(new QLabel(QStringLiteral("Straße"), firmPage), 2, 0);
    firmGrid->addWidget(company[2], 2, 1, 1, 3);
    firmGrid->addWidget(new QLabel(QStringLiteral("Land / PLZ / Ort"), firmPage), 3, 0);
    firmGrid->addWidget(company[3], 3, 1);
    firmGrid->addWidget(company[4], 3, 2);
    firmGrid->addWidget(company[5], 3, 3);
    const char* const captions[] = {"Telefon 1", "Telefon 2",       "Telefax",
                                    "E-Mail",    "UST-Identnummer", "Steuernummer"};
    // Rows 4 to 9 pair the six captions with company[6] to company[11], in kCompanyColumns order.
    for (int i = 0; i < 6; ++i) {
        firmGrid->addWidget(new QLabel(QString::fromUtf8(captions[i]), firmPage), 4 + i, 0);
        firmGrid->addWidget(company[std::size_t(6 + i)], 4 + i, 1, 1, 3);
    }
    firmGrid->setRowStretch(10, 1);
    Pages->addWidget(firmPage);
    // The empty page holds index 1, so User, Projekte and Sonstiges land at 2, 3 and 4, as Entry
    // counts them.
    Pages->addWidget(new QWidget(Pages)); // Vorgabewerte itself

    // User
    auto* userPage = new QWidget(Pages);
    auto* userLayout = new QVBoxLayout(userPage);
    auto* numbers = new QGridLayout;
    userLayout->addLayout(numbers);
    // The ranges equal Refusal's 0 to kNumberMax, so these boxes cannot hold a value it refuses.
    veAskProj = numberEdit(QStringLiteral("veAskProj"), 0, Configuration::kNumberMax, userPage);
    veChangeDays = numberEdit(QStringLiteral("veChangeDays"), 0, Configuration::kNumberMax, userPage);
    numbers->addWidget(new QLabel(QStringLiteral("Intervall Projekt nachfragen (Min.)"), userPage), 0, 0);
    numbers->addWidget(veAskProj, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Zeitraum rückwirkende Änderungen (Tage)"), userPage), 1, 0);
    numbers->addWidget(veChangeDays, 1, 1);
    // build fills workFrom, workTo and pause with the seven days' edits, which the tooltip loop
    // below dereferences.
    userLayout->addWidget(ui::WorkWeekEdits{workFrom, workTo, pause}.build(
        QStringLiteral("Arbeitszeit"), Configuration::kNumberMax, userPage));
    for (std::size_t d = 0; d < 7; ++d)
        for (QLineEdit* e : {workFrom[d], workTo[d]})
            e->setToolTip(QStringLiteral("hh:mm, leer für keine Arbeitszeit"));
    cbKONF_L_USER_AUTOANMELDUNG = checkBox(
        QStringLiteral("cbKONF_L_USER_AUTOANMELDUNG"), QStringLiteral("automatische Anmeldung"),
        QStringLiteral(
            "Wenn diese Checkbox aktiviert ist wird der User beim Anmelden automatisch auf 'in Arbeit' "
            "gesetzt."),
        userPage);
    cbKONF_USER_PERSKOSTEN = checkBox(
        QStringLiteral("cbKONF_USER_PERSKOSTEN"), QStringLiteral("Verwaltung Personalkosten"),
        QStringLiteral("Wird diese Checkbox aktiviert dann können Mitarbeiterkosten ausgewertet werden."),
        userPage);
    cbKONF_USER_AUTOPAUSE = checkBox(
        QStringLiteral("cbKONF_USER_AUTOPAUSE"), QStringLiteral("automatischer Pausenabzug"),
        QStringLiteral(
            "Wird diese Checkbox aktiviert dann können Einträge für den Pausenabzug vorgenommen werden."),
        userPage);
    userLayout->addWidget(cbKONF_L_USER_AUTOANMELDUNG);
    userLayout->addWidget(cbKONF_USER_PERSKOSTEN);
    userLayout->addWidget(cbKONF_USER_AUTOPAUSE);
    auto* stages = new QGridLayout;
    userLayout->addLayout(stages);
    // Three stages, each with threshold hours up to kNumberMax at two places and deduction minutes
    // from 0 to kNumberMax, named after the stored columns.
    for (int s = 0; s < 3; ++s) {
        pauseFrom[std::size_t(s)] = hoursEdit(QStringLiteral("veKONF_USER_AUTOP%1_AB").arg(s + 1),
                                              Configuration::kNumberMax, userPage);
        pauseFrom[std::size_t(s)]->setToolTip(QStringLiteral("Pausenabzug ab Stunden"));
        pauseMinutes[std::size_t(s)] = numberEdit(QStringLiteral("veKONF_USER_AUTOP%1").arg(s + 1), 0,
                                                  Configuration::kNumberMax, userPage);
        pauseMinutes[std::size_t(s)]->setToolTip(QStringLiteral("Pausenabzug in Minuten"));
        stages->addWidget(new QLabel(QStringLiteral("Abzug %1 ab Stunden").arg(s + 1), userPage), s, 0);
        stages->addWidget(pauseFrom[std::size_t(s)], s, 1);
        stages->addWidget(pauseMinutes[std::size_t(s)], s, 2);
        stages->addWidget(new QLabel(QStringLiteral("Minuten"), userPage), s, 3);
    }
    cbKONF_USER_AUTOPFR = checkBox(QStringLiteral("cbKONF_USER_AUTOPFR"),
                                   QStringLiteral("Fester Pausenabzug Freitag"), {}, userPage);
    veKONF_USER_AUTOPFRM =
        numberEdit(QStringLiteral("veKONF_USER_AUTOPFRM"), 0, Configuration::kNumberMax, userPage);
    // The Friday deduction takes row 3, with its minutes in the same column as the stage minutes.
    stages->addWidget(cbKONF_USER_AUTOPFR, 3, 0);
    stages->addWidget(veKONF_USER_AUTOPFRM, 3, 2);
    stages->addWidget(new QLabel(QStringLiteral("Minuten"), userPage), 3, 3);
    userLayout->addStretch();
    Pages->addWidget(userPage);

    // Projekte
    auto* projectPage = new QWidget(Pages);
    auto* projectGrid = new QGridLayout(projectPage);
    cbProjPreis =
        checkBox(QStringLiteral("cbProjPreis"), QStringLiteral("Projekte mit Preisen"), {}, projectPage);
    cb_SUMGES = checkBox(QStringLiteral("cb_SUMGES"), QStringLiteral("Gesamtbetrag Export"), {}, projectPage);
    cbZeitenSum =
        checkBox(QStringLiteral("cbZeitenSum"), QStringLiteral("Zeiten aufsummieren"), {}, projectPage);
    cbsubproj =
        checkBox(QStringLiteral("cbsubproj"), QStringLiteral("Unterprojekte verwalten"), {}, projectPage);
    // Hours per day and per week reach up to kPlannedMax, matching Refusal.
    veTimeTag = hoursEdit(QStringLiteral("veTimeTag"), Configuration::kPlannedMax, projectPage);
    veTimeWoche = hoursEdit(QStringLiteral("veTimeWoche"), Configuration::kPlannedMax, projectPage);
    for (ui::DecimalEdit* e : {veTimeTag, veTimeWoche})
        e->setSuffix(QStringLiteral(" h"));
    // veTimeMonth and veTimeAll are hidden but still filled and collected, so their stored values
    // are written back; their range of 0 to kPlannedMax clamps a stored value outside it.
    veTimeMonth = numberEdit(QStringLiteral("veTimeMonth"), 0, Configuration::kPlannedMax, projectPage);
    veTimeAll = numberEdit(QStringLiteral("veTimeAll"), 0, Configuration::kPlannedMax, projectPage);
    veTimeMonth->hide();
    veTimeAll->hide();
    projectGrid->addWidget(cbProjPreis, 0, 0, 1, 2);
    projectGrid->addWidget(cb_SUMGES, 1, 0, 1, 2);
    projectGrid->addWidget(new QLabel(QStringLiteral("Stunden pro Tag"), projectPage), 2, 0);
    projectGrid->addWidget(veTimeTag, 2, 1);
    projectGrid->addWidget(new QLabel(QStringLiteral("Stunden pro Woche"), projectPage), 3, 0);
    projectGrid->addWidget(veTimeWoche, 3, 1);
    projectGrid->addWidget(cbZeitenSum, 4, 0, 1, 2);
    projectGrid->addWidget(cbsubproj, 5, 0, 1, 2);
    projectGrid->setRowStretch(6, 1);
    projectGrid->setColumnStretch(2, 1);
    Pages->addWidget(projectPage);

    // Sonstiges
    auto* otherPage = new QWidget(Pages);
    auto* otherLayout = new QVBoxLayout(otherPage);
    auto* language = new QHBoxLayout;
    otherLayout->addLayout(language);
    ComboBoxLang = new QComboBox(otherPage);
    ComboBoxLang->setObjectName(QStringLiteral("ComboBoxLang"));
    ComboBoxLang->setToolTip(QStringLiteral("Sprache wählen"));
    // The item data holds the code kept in KonfRecord::language; the visible text is only the
    // caption.
    ComboBoxLang->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    ComboBoxLang->addItem(QStringLiteral("Englisch"), QStringLiteral("en"));
    language->addWidget(new QLabel(QStringLiteral("Sprache"), otherPage));
    language->addWidget(ComboBoxLang);
    language->addStretch();
    cbKonfSingleUser = checkBox(
        QStringLiteral("cbKonfSingleUser"), QStringLiteral("Einzelplatzversion"),
        QStringLiteral(
            "Wenn Sie Einzelplatzversion auswählen, wird die Aktualisierung \ndes eigenen Status und der "
            "Projektzeit nur noch einmal pro Minute\ndurchgeführt."),
        otherPage);
    cbKONF_L_SHOW_TAGESZEIT = checkBox(
        QStringLiteral("cbKONF_L_SHOW_TAGESZEIT"), QStringLiteral("Tagesarbeitszeit permanent anzeigen"),
        QStringLiteral(
            "Im Horavia-Client wird die Arbeitszeit des aktuellen Tages\nin der Statusleiste am unteren "
            "Fensterrand angezeigt."),
        otherPage);
    otherLayout->addWidget(cbKonfSingleUser);
    otherLayout->addWidget(cbKONF_L_SHOW_TAGESZEIT);
    auto* faxGroup = new QGroupBox(QStringLiteral("Computerfax-Kontrolle"), otherPage);
    otherLayout->addWidget(faxGroup);
    auto* faxGrid = new QGridLayout(faxGroup);
    cbFax = checkBox(QStringLiteral("cbFax"), QStringLiteral("Faxempfang anzeigen"), {}, faxGroup);
    eFaxDir = new QLineEdit(faxGroup);
    eFaxDir->setObjectName(QStringLiteral("eFaxDir"));
    eFaxDir->setMaxLength(Configuration::kFaxFolderLength);
    auto* browse = new QPushButton(QStringLiteral("..."), faxGroup);
    browse->setAutoDefault(false);
    // A cancelled dialog returns an empty string and leaves the field unchanged; a chosen folder
    // is shown with the platform's separators.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Verzeichnis"), eFaxDir->text());
        if (!folder.isEmpty()) eFaxDir->setText(QDir::toNativeSeparators(folder));
    });
    // The ranges start at the same minimums that Refusal and LoadConfiguration enforce: 60 seconds
    // for the fax interval and, further down, 10 minutes for appointments.
    seFaxTimer = numberEdit(QStringLiteral("seFaxTimer"), KonfRecord::kFaxSecondsMin, 86400, faxGroup);
    seFaxTimer->setSingleStep(10);
    faxGrid->addWidget(cbFax, 0, 0, 1, 3);
    faxGrid->addWidget(new QLabel(QStringLiteral("Verzeichnis"), faxGroup), 1, 0);
    faxGrid->addWidget(eFaxDir, 1, 1);
    faxGrid->addWidget(browse, 1, 2);
    faxGrid->addWidget(new QLabel(QStringLiteral("Intervall (Sekunden)"), faxGroup), 2, 0);
    faxGrid->addWidget(seFaxTimer, 2, 1);
    auto* appointments = new QGroupBox(QStringLiteral("Termine"), otherPage);
    otherLayout->addWidget(appointments);
    auto* appointmentGrid = new QGridLayout(appointments);
    cxReminder =
        checkBox(QStringLiteral("cxReminder"), QStringLiteral("Erinnerungsfunktion"), {}, appointments);
    seTerminDauer =
        numberEdit(QStringLiteral("seTerminDauer"), KonfRecord::kAppointmentMinutesMin, 1440, appointments);
    seTerminDauer->setSingleStep(10);
    cxTerminFrei = checkBox(QStringLiteral("cxTerminFrei"), QStringLiteral("Termin -> Frei markieren"), {},
                            appointments);
    appointmentGrid->addWidget(cxReminder, 0, 0, 1, 2);
    appointmentGrid->addWidget(new QLabel(QStringLiteral("Standarddauer für Termin"), appointments), 1, 0);
    appointmentGrid->addWidget(seTerminDauer, 1, 1);
    appointmentGrid->addWidget(cxTerminFrei, 2, 0, 1, 2);
    otherLayout->addStretch();
    Pages->addWidget(otherPage);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    ButtonUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    ButtonUebernehmen->setObjectName(QStringLiteral("ButtonUebernehmen"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonAbbrechen->setObjectName(QStringLiteral("ButtonAbbrechen"));
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonAbbrechen);
    buttons->addWidget(ButtonUebernehmen);
    // No button is an auto default, so pressing Enter in a field neither saves nor closes the
    // dialog.
    for (QPushButton* b : {help, ButtonUebernehmen, ButtonOK, ButtonAbbrechen})
        b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { ui::ShowHelpTopic(ui::HelpTopic::Configuration, this); });
    ui::BindHelpKey(this, ui::HelpTopic::Configuration);
    // Übernehmen saves and keeps the dialog open; OK closes only when the save succeeded, so a
    // refusal leaves the edits on screen.
    connect(ButtonUebernehmen, &QPushButton::clicked, this, &TFormKonfiguration::speichern);
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        if (speichern()) accept();
    });
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires only for user clicks, not for setChecked, so LoadConfiguration calls
    // applyPauseRule itself after filling.
    connect(cbKONF_USER_AUTOPAUSE, &QCheckBox::clicked, this, &TFormKonfiguration::applyPauseRule);
    // A null item leaves the current page unchanged.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) showPage(item->data(0, Qt::UserRole).toInt());
    });
    // Connected here, after all widgets exist, because it only sees the children present at this
    // point.
    watchChanges();

    // Selecting the first item shows the company page through the currentItemChanged connection
    // above.
    TreeView1->setCurrentItem(firm);
    LoadConfiguration();
}

// entry is an Entry value and equals the page index because the pages were added in Entry order.
void TFormKonfiguration::showPage(int entry) {
    Pages->setCurrentIndex(entry);
}

// Any text, toggle, value or language change enables Übernehmen, except while filling_ is set
// during LoadConfiguration.
void TFormKonfiguration::watchChanges() {
    auto changed = [this] {
        if (!filling_) ButtonUebernehmen->setEnabled(true);
    };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* b : findChildren<QCheckBox*>())
        connect(b, &QCheckBox::toggled, this, changed);
    for (QSpinBox* s : findChildren<QSpinBox*>())
        connect(s, &QSpinBox::valueChanged, this, changed);
    for (QDoubleSpinBox* s : findChildren<QDoubleSpinBox*>())
        connect(s, &QDoubleSpinBox::valueChanged, this, changed);
    connect(ComboBoxLang, &QComboBox::currentIndexChanged, this, changed);
}

// Clearing the switch zeroes all stage fields and the Friday deduction, the same values
// SaveConfiguration stores when the switch is off. The stage widgets are enabled only while the
// switch is on.
void TFormKonfiguration::applyPauseRule() {
    const bool on = cbKONF_USER_AUTOPAUSE->isChecked();
    if (!on) {
        for (ui::DecimalEdit* e : pauseFrom)
            e->setValue(0);
        for (QSpinBox* e : pauseMinutes)
            e->setValue(0);
        veKONF_USER_AUTOPFRM->setValue(0);
        cbKONF_USER_AUTOPFR->setChecked(false);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(cbKONF_USER_AUTOPFR), static_cast<QWidget*>(veKONF_USER_AUTOPFRM)})
        w->setEnabled(on);
    for (ui::DecimalEdit* e : pauseFrom)
        e->setEnabled(on);
    for (QSpinBox* e : pauseMinutes)
        e->setEnabled(on);
}

// With read true, the row is fetched through Configuration first; with read false, current() is
// only redisplayed, as after a save that found the row changed elsewhere and had already reloaded
// it. Without a successful load the widgets keep their initial values and speichern refuses to
// save.
void TFormKonfiguration::LoadConfiguration(bool read) {
    if (read) loaded_ = configuration_.LoadConfiguration();
    if (!loaded_) return;
    // Set so the setValue and setText calls below do not enable Übernehmen; at the end Übernehmen
    // is disabled, because the shown values equal the stored ones.
    filling_ = true;
    const KonfRecord& r = configuration_.current();
    for (std::size_t i = 0; i < company.size(); ++i)
        company[i]->setText(r.company[i]);
    veAskProj->setValue(r.projAskTime);
    veChangeDays->setValue(r.changeDays);
    ui::WorkWeekEdits{workFrom, workTo, pause}.show(r);
    cbKONF_L_USER_AUTOANMELDUNG->setChecked(r.autoLogin);
    cbKONF_USER_PERSKOSTEN->setChecked(r.personnelCosts);
    cbKONF_USER_AUTOPAUSE->setChecked(r.autoPause);
    for (std::size_t s = 0; s < 3; ++s) {
        // Decimals go through double for display, e.g. 6.50 shows as 6,50 in the German locale.
        pauseFrom[s]->setValue(r.pauseFromHours[s].toDouble());
        pauseMinutes[s]->setValue(r.pauseMinutes[s]);
    }
    cbKONF_USER_AUTOPFR->setChecked(r.fridayPause);
    veKONF_USER_AUTOPFRM->setValue(r.fridayMinutes);
    // Called after the stage values are set, so a record with the switch off shows zeroed,
    // disabled stage fields.
    applyPauseRule();
    cbProjPreis->setChecked(r.projectPrices);
    cb_SUMGES->setChecked(r.exportTotal);
    veTimeTag->setValue(r.hoursPerDay.toDouble());
    veTimeWoche->setValue(r.hoursPerWeek.toDouble());
    cbZeitenSum->setChecked(r.sumTimes);
    cbsubproj->setChecked(r.subProjects);
    veTimeMonth->setValue(r.plannedMonth);
    veTimeAll->setValue(r.plannedAll);
    // findData returns -1 for an unknown code, and max turns that into index 0, Deutsch.
    ComboBoxLang->setCurrentIndex(std::max(0, ComboBoxLang->findData(r.language)));
    cbKonfSingleUser->setChecked(r.singleUser);
    cbKONF_L_SHOW_TAGESZEIT->setChecked(r.showDayTime);
    cbFax->setChecked(r.fax);
    eFaxDir->setText(r.faxFolder);
    seFaxTimer->setValue(r.faxSeconds);
    cxReminder->setChecked(r.reminder);
    seTerminDauer->setValue(r.appointmentMinutes);
    cxTerminFrei->setChecked(r.appointmentFree);
    filling_ = false;
    ButtonUebernehmen->setEnabled(false);
}

// Writes every widget into Configuration's record through the non-const current(), so the edits
// are there even if the save is then refused.
void TFormKonfiguration::collect() {
    KonfRecord& r = configuration_.current();
    for (std::size_t i = 0; i < company.size(); ++i)
        r.company[i] = company[i]->text();
    r.projAskTime = veAskProj->value();
    r.changeDays = veChangeDays->value();
    ui::WorkWeekEdits{workFrom, workTo, pause}.read(r);
    r.autoLogin = cbKONF_L_USER_AUTOANMELDUNG->isChecked();
    r.personnelCosts = cbKONF_USER_PERSKOSTEN->isChecked();
    r.autoPause = cbKONF_USER_AUTOPAUSE->isChecked();
    for (std::size_t s = 0; s < 3; ++s) {
        r.pauseFromHours[s] = toDecimal(pauseFrom[s]);
        r.pauseMinutes[s] = pauseMinutes[s]->value();
    }
    r.fridayPause = cbKONF_USER_AUTOPFR->isChecked();
    r.fridayMinutes = veKONF_USER_AUTOPFRM->value();
    r.projectPrices = cbProjPreis->isChecked();
    r.exportTotal = cb_SUMGES->isChecked();
    r.hoursPerDay = toDecimal(veTimeTag);
    r.hoursPerWeek = toDecimal(veTimeWoche);
    r.sumTimes = cbZeitenSum->isChecked();
    r.subProjects = cbsubproj->isChecked();
    r.plannedMonth = veTimeMonth->value();
    r.plannedAll = veTimeAll->value();
    // The item data, not the caption, so the value taken is "de" or "en".
    r.language = ComboBoxLang->currentData().toString();
    r.singleUser = cbKonfSingleUser->isChecked();
    r.showDayTime = cbKONF_L_SHOW_TAGESZEIT->isChecked();
    r.fax = cbFax->isChecked();
    r.faxFolder = eFaxDir->text();
    r.faxSeconds = seFaxTimer->value();
    r.reminder = cxReminder->isChecked();
    r.appointmentMinutes = seTerminDauer->value();
    r.appointmentFree = cxTerminFrei->isChecked();
}

// Returns true only when the record was stored. It returns false when nothing is loaded, the
// record is refused, the row changed elsewhere or the save fails.
bool TFormKonfiguration::speichern() {
    if (!loaded_) return false;
    // Spin boxes take what is typed only when the focus leaves them; take it now.
    for (QAbstractSpinBox* s : findChildren<QAbstractSpinBox*>())
        s->interpretText();
    collect();
    // After a change elsewhere Configuration has already reloaded current(), so the widgets are
    // only refreshed, without a second read.
    if (!configuration_.SaveConfiguration()) {
        if (configuration_.changedElsewhere()) LoadConfiguration(false); // the current values
        return false;
    }
    // After a successful save the shown values equal the stored ones again.
    ButtonUebernehmen->setEnabled(false);
    return true;
}

} // namespace hx::admin::configuration
