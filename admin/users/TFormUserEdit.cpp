/*
 * A dialog that edits one user record held by UserAdministration, plus a colour picker used for
 * the scheduler colours. The constructor builds and wires every widget, then calls
 * LoadUserForEdit, which reads the record into users_.current() and copies it into the widgets.
 * SaveUser copies the widgets back into that same record and asks users_ to store it. The dialog
 * closes with accept only when storing succeeds. When users_ reports the record changed elsewhere,
 * the widgets are refilled from current() without reading again. Colours travel as ints with red
 * in the low byte, converted by ColorButton's two static helpers.
 */
#include "TFormUserEdit.h"

#include "EnterMovesFocus.h"
#include "Help.h"
#include "WorkWeekBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace hx::admin::users {

namespace {

// Shared builder, so every switch gets its object name and hint in one call; placing the box is
// left to the caller.
QCheckBox* checkBox(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

// Number fields accept 0 to UserAdministration::kNumberMax. QSpinBox clamps a value outside that
// range, so a negative stored value loads as 0 and is saved back as 0.
QSpinBox* numberEdit(const QString& name, const QString& hint, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, UserAdministration::kNumberMax);
    edit->setToolTip(hint);
    return edit;
}

} // namespace

// Shows a caption and a tool button whose instant popup menu offers fifteen fixed colours and a
// colour dialog. The chosen colour is kept in color_ as an int and announced by colorChanged.
ColorButton::ColorButton(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, this));
    button_ = new QToolButton(this);
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setMinimumWidth(60);
    layout->addWidget(button_);
    auto* menu = new QMenu(button_);
    const QColor palette[] = {
        Qt::black,     Qt::white,   Qt::red,      Qt::darkRed,   Qt::green,
        Qt::darkGreen, Qt::blue,    Qt::darkBlue, Qt::yellow,    Qt::darkYellow,
        Qt::cyan,      Qt::magenta, Qt::gray,     Qt::lightGray, QColor(0xFE, 0xFF, 0xDF)};
    // Each action captures its colour by value and shows a 16 by 16 swatch, with the colour's
    // #rrggbb name as its text.
    for (const QColor& c : palette) {
        QPixmap swatch(16, 16);
        swatch.fill(c);
        menu->addAction(QIcon(swatch), c.name(), this, [this, c] { setColor(fromQColor(c)); });
    }
    menu->addSeparator();
    // The dialog starts from the current colour. Cancelling returns an invalid colour, which
    // leaves color_ unchanged.
    menu->addAction(QStringLiteral("&Andere..."), this, [this] {
        const QColor c = QColorDialog::getColor(toQColor(color_), this);
        if (c.isValid()) setColor(fromQColor(c));
    });
    button_->setMenu(menu);
    // Starts at 0, black. Nothing is connected yet, so this emission reaches no slot.
    setColor(0);
}

// Red sits in the low byte and blue in bits 16 to 23: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ColorButton::toQColor(int color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse of toQColor. The alpha channel is dropped, so fromQColor(Qt::blue) is 0xFF0000.
int ColorButton::fromQColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void ColorButton::setColor(int color) {
    // Masking keeps only the 24 colour bits, so 0x01FF0000 is stored as 0xFF0000. colorChanged is
    // emitted even when the colour did not change.
    color_ = color & 0xFFFFFF;
    button_->setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(color_).name()));
    emit colorChanged(color_);
}

// Builds the dialog top to bottom: login fields, working week, switches, numbers, scheduler
// colours, current state and buttons. Every widget must exist before the final LoadUserForEdit
// fills them.
TFormUserEdit::TFormUserEdit(UserAdministration& users, int userNr, QWidget* parent)
    : QDialog(parent), users_(users), userNr_(userNr) {
    setObjectName(QStringLiteral("TFormUserEdit"));
    setWindowTitle(QStringLiteral("User bearbeiten"));
    resize(741, 486);
    auto* main = new QVBoxLayout(this);

    auto* login = new QGridLayout;
    main->addLayout(login);
    // A length of 0 leaves QLineEdit's default maximum in place; the other lengths limit typed
    // text to UserAdministration's constants.
    auto line = [this](const QString& name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (length > 0) e->setMaxLength(length);
        return e;
    };
    Edit1_UserNr = line(QStringLiteral("Edit1_UserNr"), 0);
    // The number is only shown. SaveUser never reads this field, so the record's nr stays as
    // loaded.
    Edit1_UserNr->setReadOnly(true);
    Edit1_UserNr->setStyleSheet(QStringLiteral("background-color: lightgray;"));
    Edit2_UserName = line(QStringLiteral("Edit2_UserName"), UserAdministration::kNameLength);
    Edit3_UserPass = line(QStringLiteral("Edit3_UserPass"), UserAdministration::kPasswordLength);
    // The stored password is never shown: LoadUserForEdit clears the field on every load, and
    // SaveUser hands whatever was typed to UserRecord::newPassword.
    Edit3_UserPass->setEchoMode(QLineEdit::Password);
    Edit3_UserPass->setPlaceholderText(QStringLiteral("unverändert"));
    Edit4_UserNameFull = line(QStringLiteral("Edit4_UserNameFull"), UserAdministration::kFullNameLength);
    login->addWidget(new QLabel(QStringLiteral("User Nr."), this), 0, 0);
    login->addWidget(Edit1_UserNr, 0, 1);
    login->addWidget(new QLabel(QStringLiteral("Benutzername"), this), 0, 2);
    login->addWidget(Edit2_UserName, 0, 3);
    login->addWidget(new QLabel(QStringLiteral("Neues Passwort"), this), 1, 0);
    login->addWidget(Edit3_UserPass, 1, 1);
    login->addWidget(new QLabel(QStringLiteral("Name / Vorname"), this), 1, 2);
    login->addWidget(Edit4_UserNameFull, 1, 3);
    ComboBoxGroup = new QComboBox(this);
    ComboBoxGroup->setObjectName(QStringLiteral("ComboBoxGroup"));
    ComboBoxLang = new QComboBox(this);
    ComboBoxLang->setObjectName(QStringLiteral("ComboBoxLang"));
    // The item data, not the caption, is the stored language code. LoadUserForEdit selects by that
    // code and falls back to the first item for an unknown one.
    ComboBoxLang->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    ComboBoxLang->addItem(QStringLiteral("Englisch"), QStringLiteral("en"));
    login->addWidget(new QLabel(QStringLiteral("Gruppe"), this), 2, 0);
    login->addWidget(ComboBoxGroup, 2, 1);
    login->addWidget(new QLabel(QStringLiteral("Sprache"), this), 2, 2);
    login->addWidget(ComboBoxLang, 2, 3);

    // WorkWeekEdits fills the member arrays workFrom, workTo and pause here. LoadUserForEdit and
    // SaveUser later pass the same arrays to show and read.
    main->addWidget(ui::WorkWeekEdits{workFrom, workTo, pause}.build(QStringLiteral("Arbeitszeiten"),
                                                                     UserAdministration::kNumberMax, this));
    // Seven entries, one per weekday, each for both the start and the end field.
    for (std::size_t i = 0; i < 7; ++i)
        for (QLineEdit* e : {workFrom[i], workTo[i]})
            e->setPlaceholderText(QStringLiteral("hh:mm"));

    auto* switches = new QGridLayout;
    main->addLayout(switches);
    CheckBox_Admin =
        checkBox(QStringLiteral("CheckBox_Admin"), QStringLiteral("Administrator-Rechte"),
                 QStringLiteral("Der User darf das Admin-Tool mit allen Rechten starten."), this);
    CheckBox_statadmin =
        checkBox(QStringLiteral("CheckBox_statadmin"), QStringLiteral("Admintool Statistiken"),
                 QStringLiteral("Der User darf das Admin-Tool mit Statistiken starten."), this);
    cb_UserEditAuswerten = checkBox(
        QStringLiteral("cb_UserEditAuswerten"), QStringLiteral("in Auswertungen berücksichtigen"),
        QStringLiteral(
            "Dieses Feld legt fest, ob die Daten des Users in den \nAuswertungen berücksichtigt werden."),
        this);
    CheckBox_Pr_Anlage = checkBox(QStringLiteral("CheckBox_Pr_Anlage"), QStringLiteral("Projektanlage"),
                                  QStringLiteral("Der User darf Projekte anlegen und verwalten."), this);
    CheckBox_SeeAll = checkBox(QStringLiteral("CheckBox_SeeAll"), QStringLiteral("darf jeden sehen"),
                               QStringLiteral("Der User kann unabhängig von der Gruppe jeden sehen."), this);
    cbFax =
        checkBox(QStringLiteral("cbFax"), QStringLiteral("über neue Faxe informieren"),
                 QStringLiteral("Dieses Feld legt fest, ob der User über den EIngang neuer Faxe informiert "
                                "werden soll."),
                 this);
    CheckBox_Active =
        checkBox(QStringLiteral("CheckBox_Active"), QStringLiteral("angemeldet"),
                 QStringLiteral("Dieses Feld zeigt an, ob der User momentan angemeldet ist.\nDurch "
                                "deaktivieren des Feldes wird der User innerhalb einer \nMinute "
                                "abgemeldet."),
                 this);
    const QString noteHint = QStringLiteral("Notizfenster bei Projektwechsel automatisch öffnen");
    cbUSER_AUTONOTIZ = checkBox(QStringLiteral("cbUSER_AUTONOTIZ"),
                                QStringLiteral("Notizfenster bei Projektwechsel autom. öffnen (für nächsten "
                                               "Projekteintrag)"),
                                noteHint, this);
    cbUSER_AUTONOTIZ2 = checkBox(QStringLiteral("cbUSER_AUTONOTIZ2"),
                                 QStringLiteral("Notizfenster bei Projektwechsel autom. öffnen (für letzten "
                                                "Projekteintrag)"),
                                 noteHint, this);
    cbUSER_L_AUTOANMELDUNG = checkBox(
        QStringLiteral("cbUSER_L_AUTOANMELDUNG"), QStringLiteral("automatische Anmeldung"),
        QStringLiteral("Der User wird beim Start von HRX Client automatisch auf 'in Arbeit' gestellt."),
        this);
    cbTerminplaner = checkBox(QStringLiteral("cbTerminplaner"), QStringLiteral("Terminplaner anzeigen"),
                              QStringLiteral("Der User bekommt den Terminplaner angezeigt."), this);
    cbTermine =
        checkBox(QStringLiteral("cbTermine"), QStringLiteral("Termine Kurzansicht beim Start anzeigen"),
                 QStringLiteral("Der User sieht eine Kurzansicht der Termine in einem separaten "
                                "Fensterbereich."),
                 this);
    cbKalenderDock = checkBox(
        QStringLiteral("cbKalenderDock"), QStringLiteral("Kalender beim Start an Hauptfenster andocken"),
        QStringLiteral("Der Kalender wird automatisch mit gestartet und am Hauptfenster "
                       "angedockt."),
        this);
    cbUSER_L_tagessoll =
        checkBox(QStringLiteral("cbUSER_L_tagessoll"), QStringLiteral("Info Tagessollzeit"),
                 QStringLiteral("Der User sieht einen SOLL-IST Vergleich der Tagesarbeitszeit."), this);
    cbUSER_L_monatssoll =
        checkBox(QStringLiteral("cbUSER_L_monatssoll"), QStringLiteral("Info Monatssollzeit"),
                 QStringLiteral("Der User sieht einen SOLL-IST Vergleich der Monatsarbeitszeit."), this);
    cbInaktiv = checkBox(QStringLiteral("cbInaktiv"), QStringLiteral("inaktiv"),
                         QStringLiteral("Der Nutzer wird weder in den Terminen noch in der Anwesenheit mit "
                                        "aufgeführt"),
                         this);
    // This order fixes the grid positions below and need not match the order in which
    // LoadUserForEdit and SaveUser handle the boxes.
    const QList<QCheckBox*> boxes{CheckBox_Admin,      CheckBox_statadmin, cb_UserEditAuswerten,
                                  CheckBox_Pr_Anlage,  CheckBox_SeeAll,    cbFax,
                                  CheckBox_Active,     cbInaktiv,          cbTerminplaner,
                                  cbTermine,           cbKalenderDock,     cbUSER_L_tagessoll,
                                  cbUSER_L_monatssoll, cbUSER_AUTONOTIZ,   cbUSER_AUTONOTIZ2};
    for (int i = 0; i < boxes.size(); ++i)
        switches->addWidget(boxes[i], i < 13 ? i % 7 : 7 + i - 13, i < 13 ? i / 7 : 0, 1, i < 13 ? 1 : 2);

    auto* numbers = new QGridLayout;
    main->addLayout(numbers);
    vePROJ_ASK_TIME = numberEdit(QStringLiteral("vePROJ_ASK_TIME"),
                                 QStringLiteral("Es sind die Minuten einzustellen nach denen gefragt wird ob "
                                                "tatsächlich noch an dem Projekt gearbeitet wird."),
                                 this);
    veCHANGE_DAYS =
        numberEdit(QStringLiteral("veCHANGE_DAYS"),
                   QStringLiteral("Der User darf Änderungen an seinen gebuchten Zeiten nur in diesem "
                                  "Zeitinverall durchführen."),
                   this);
    // The cost rate is filled and read through setDecimal and decimal in LoadUserForEdit and
    // SaveUser, not through an integer value.
    veUSER_N_STUNDENSATZ = new ui::DecimalEdit(this);
    veUSER_N_STUNDENSATZ->setObjectName(QStringLiteral("veUSER_N_STUNDENSATZ"));
    veUSER_N_STUNDENSATZ->setRange(0, UserAdministration::kNumberMax);
    veUSER_N_STUNDENSATZ->setSpecialValueText(QStringLiteral(" "));
    veUSER_N_STUNDENSATZ->setToolTip(
        QStringLiteral("Hier ist der Betrag in € anzugeben die der Mitarbeiter mit "
                       "allen Nebenaufwendungen kostet."));
    // The start-project list. LoadUserForEdit fills it from users_.projects(), and index -1 (no
    // selection) is saved as startProject 0.
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setToolTip(
        QStringLiteral("Wenn der User auf automatisch anmelden eingestellt wurde, dann wird mit "
                       "diesem Projekt gestartet. Wenn es leer ist dann mit dem letzten Projekt "
                       "an dem der User gearbeitet hat."));
    numbers->addWidget(new QLabel(QStringLiteral("Intervall Projektnachfrage (Min.)"), this), 0, 0);
    numbers->addWidget(vePROJ_ASK_TIME, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Zeitraum rückwirkende Änderungen (Tage)"), this), 1, 0);
    numbers->addWidget(veCHANGE_DAYS, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("Mitarbeiterkosten / h"), this), 2, 0);
    numbers->addWidget(veUSER_N_STUNDENSATZ, 2, 1);
    numbers->addWidget(cbUSER_L_AUTOANMELDUNG, 0, 2);
    numbers->addWidget(new QLabel(QStringLiteral("mit Projekt"), this), 1, 2);
    numbers->addWidget(ComboBox3, 1, 3);

    auto* planner = new QGroupBox(QStringLiteral("Terminplaner"), this);
    main->addWidget(planner);
    auto* plannerLayout = new QHBoxLayout(planner);
    JvColorButtonVor = new ColorButton(QStringLiteral("Textfarbe"), planner);
    JvColorButtonVor->setObjectName(QStringLiteral("JvColorButtonVor"));
    JvColorButtonHinter = new ColorButton(QStringLiteral("Hintergrundfarbe"), planner);
    JvColorButtonHinter->setObjectName(QStringLiteral("JvColorButtonHinter"));
    LabelSample = new QLabel(QStringLiteral("Text Beispiel"), planner);
    LabelSample->setObjectName(QStringLiteral("LabelSample"));
    plannerLayout->addWidget(JvColorButtonVor);
    plannerLayout->addWidget(JvColorButtonHinter);
    plannerLayout->addWidget(LabelSample);
    // Either colour change restyles the sample. These connections are made after the buttons' own
    // setColor(0), so the sample is first coloured when LoadUserForEdit sets both colours.
    connect(JvColorButtonVor, &ColorButton::colorChanged, this, &TFormUserEdit::updateSample);
    connect(JvColorButtonHinter, &ColorButton::colorChanged, this, &TFormUserEdit::updateSample);

    auto* state = new QHBoxLayout;
    main->addLayout(state);
    LabelUserStatus = new QLabel(this);
    LabelUserStatus->setObjectName(QStringLiteral("LabelUserStatus"));
    LabelProj = new QLabel(this);
    LabelProj->setObjectName(QStringLiteral("LabelProj"));
    state->addWidget(new QLabel(QStringLiteral("aktueller Status:"), this));
    state->addWidget(LabelUserStatus);
    state->addWidget(new QLabel(QStringLiteral("aktuelles Projekt:"), this));
    state->addWidget(LabelProj);
    state->addStretch();

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* save = new QPushButton(QStringLiteral("&Speichern"), this);
    save->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("A&bbruch"), this);
    cancel->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    // With no auto-default button, Enter presses no button in the dialog; the key is left to
    // EnterMovesFocus, installed below.
    for (QPushButton* b : {help, save, cancel})
        b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { ui::ShowHelpTopic(ui::HelpTopic::Users, this); });
    ui::BindHelpKey(this, ui::HelpTopic::Users);
    // Save does not close the dialog by itself; SaveUser calls accept only once users_ has stored
    // the record.
    connect(save, &QPushButton::clicked, this, &TFormUserEdit::SaveUser);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // At most one of the two note windows; ticking the statistics right by hand drops the full one.
    connect(cbUSER_AUTONOTIZ, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires for setChecked, so this rule applies while loading too. A record with
        // both note flags set shows only the second, because LoadUserForEdit sets autoNote2 after
        // autoNote.
        if (on) cbUSER_AUTONOTIZ2->setChecked(false);
    });
    connect(cbUSER_AUTONOTIZ2, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cbUSER_AUTONOTIZ->setChecked(false);
    });
    // clicked, unlike toggled, fires only for the user's own click. So loading a record with both
    // rights set keeps the administrator box ticked.
    connect(CheckBox_statadmin, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CheckBox_Admin->setChecked(false);
    });
    ui::EnterMovesFocus::install(this);

    // Loading comes last, after all widgets and connections exist, so the colour sample and the
    // note rule already react to the loaded values.
    LoadUserForEdit();
}

// Rebuilds the sample's style from both buttons' current colours, whichever one changed.
void TFormUserEdit::updateSample() {
    LabelSample->setStyleSheet(QStringLiteral("color: %1; background-color: %2;")
                                   .arg(ColorButton::toQColor(JvColorButtonVor->color()).name(),
                                        ColorButton::toQColor(JvColorButtonHinter->color()).name()));
}

void TFormUserEdit::LoadUserForEdit(bool read) {
    // With read false, the last load result and users_.current() are reused, as SaveUser does
    // after a conflict; with read true, the record is read anew.
    if (read) loaded_ = users_.LoadUserForEdit(userNr_);
    // A failed load leaves the widgets as built, and SaveUser then ignores the save button.
    if (!loaded_) return;
    const UserRecord& r = users_.current();
    Edit1_UserNr->setText(QString::number(r.nr));
    Edit2_UserName->setText(r.name);
    Edit3_UserPass->clear();
    Edit4_UserNameFull->setText(r.fullName);
    ui::WorkWeekEdits{workFrom, workTo, pause}.show(r);
    // Cleared first so that a reload does not append the groups a second time.
    ComboBoxGroup->clear();
    for (const ListEntry& g : users_.groups())
        ComboBoxGroup->addItem(g.name, g.nr);
    // findData gives -1 for a group not in the list, and max turns that into the first entry. A
    // later save would store that first entry as the user's group.
    ComboBoxGroup->setCurrentIndex(std::max(0, ComboBoxGroup->findData(r.group)));
    ComboBoxLang->setCurrentIndex(std::max(0, ComboBoxLang->findData(r.language)));
    // The order matters for the two note boxes: autoNote2 is set after autoNote, so its toggled
    // handler wins when both are true.
    const std::pair<QCheckBox*, bool> flags[] = {{CheckBox_Admin, r.admin},
                                                 {CheckBox_statadmin, r.statAdmin},
                                                 {cb_UserEditAuswerten, r.evaluation},
                                                 {CheckBox_Pr_Anlage, r.projectCreation},
                                                 {CheckBox_SeeAll, r.canSeeAll},
                                                 {cbFax, r.fax},
                                                 {CheckBox_Active, r.active},
                                                 {cbUSER_AUTONOTIZ, r.autoNote},
                                                 {cbUSER_AUTONOTIZ2, r.autoNote2},
                                                 {cbUSER_L_AUTOANMELDUNG, r.autoLogin},
                                                 {cbTerminplaner, r.scheduler},
                                                 {cbTermine, r.appointments},
                                                 {cbKalenderDock, r.calendarDocking},
                                                 {cbUSER_L_tagessoll, r.dayTarget},
                                                 {cbUSER_L_monatssoll, r.monthTarget},
                                                 {cbInaktiv, r.disabled}};
    for (const auto& [box, on] : flags)
        box->setChecked(on);
    vePROJ_ASK_TIME->setValue(r.projAskTime);
    veCHANGE_DAYS->setValue(r.changeDays);
    veUSER_N_STUNDENSATZ->setDecimal(r.costRate);
    ComboBox3->clear();
    for (const ListEntry& p : users_.projects())
        ComboBox3->addItem(p.name, p.nr);
    // A start project of 0 or below, or one missing from the list, leaves no selection (-1), which
    // SaveUser stores back as 0.
    ComboBox3->setCurrentIndex(r.startProject > 0 ? ComboBox3->findData(r.startProject) : -1);
    // setColor emits colorChanged, so each of these two calls restyles LabelSample.
    JvColorButtonVor->setColor(r.colorText);
    JvColorButtonHinter->setColor(r.color);
    // Status and project are only shown; SaveUser writes neither back.
    LabelUserStatus->setText(UserAdministration::StatusText(r.status));
    LabelProj->setText(r.currentProject);
}

void TFormUserEdit::SaveUser() {
    // Without a loaded record there is nothing to write into, so the click is ignored.
    if (!loaded_) return;
    // The widgets are written straight into the record users_ holds. users_.SaveUser takes no
    // record, so everything must be copied before that call.
    UserRecord& r = users_.current();
    r.name = Edit2_UserName->text();
    r.newPassword = Edit3_UserPass->text();
    r.fullName = Edit4_UserNameFull->text();
    ui::WorkWeekEdits{workFrom, workTo, pause}.read(r);
    // An empty group list gives an invalid current data, which toInt turns into 0.
    r.group = ComboBoxGroup->currentData().toInt();
    r.language = ComboBoxLang->currentData().toString();
    r.admin = CheckBox_Admin->isChecked();
    r.statAdmin = CheckBox_statadmin->isChecked();
    r.evaluation = cb_UserEditAuswerten->isChecked();
    r.projectCreation = CheckBox_Pr_Anlage->isChecked();
    r.canSeeAll = CheckBox_SeeAll->isChecked();
    r.fax = cbFax->isChecked();
    r.active = CheckBox_Active->isChecked();
    r.autoNote = cbUSER_AUTONOTIZ->isChecked();
    r.autoNote2 = cbUSER_AUTONOTIZ2->isChecked();
    r.autoLogin = cbUSER_L_AUTOANMELDUNG->isChecked();
    // currentIndex -1 means no start project and is stored as 0; LoadUserForEdit treats 0 the same
    // way when it loads.
    r.startProject = ComboBox3->currentIndex() >= 0 ? ComboBox3->currentData().toInt() : 0;
    r.scheduler = cbTerminplaner->isChecked();
    r.appointments = cbTermine->isChecked();
    r.calendarDocking = cbKalenderDock->isChecked();
    r.dayTarget = cbUSER_L_tagessoll->isChecked();
    r.monthTarget = cbUSER_L_monatssoll->isChecked();
    r.disabled = cbInaktiv->isChecked();
    r.projAskTime = vePROJ_ASK_TIME->value();
    r.changeDays = veCHANGE_DAYS->value();
    r.costRate = veUSER_N_STUNDENSATZ->decimal();
    r.colorText = JvColorButtonVor->color();
    r.color = JvColorButtonHinter->color();
    // On a failure without a conflict, the dialog stays open with the typed values. On a conflict,
    // the widgets are refilled from users_.current() without a new read.
    if (users_.SaveUser())
        accept();
    else if (users_.changedElsewhere())
        LoadUserForEdit(false); // the current values, as the message says
}

} // namespace hx::admin::users
