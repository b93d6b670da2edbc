/*
 * A dialog for editing project master data, built over one ProjectMasterData that holds the list,
 * the project being edited and every database operation. The grid model reads data_.projects()
 * directly, so after each list load listLoaded reloads the model and then refreshes the columns
 * and controls that depend on configuration. Each button first copies the fields into
 * data_.current() with readFields and calls the matching data_ operation. It then redraws the list
 * with listLoaded, the fields with showFields, and the grid selection with selectProject. While
 * movingGrid_ is set, grid selection changes made by code do not load a project again.
 */
#include "TFormProjekte.h"

#include "GridPrinter.h"
#include "Help.h"
#include "TableModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace hx::projects {

namespace {

// Sets the wait cursor on construction and restores it on destruction, so every exit from the
// enclosing method restores it, including an exception raised by a failed load.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Zero minutes shows as an empty field instead of "0". readFields turns the empty text back into 0
// through toInt, so 0 keeps its value.
QString timeText(int minutes) {
    return minutes == 0 ? QString() : QString::number(minutes);
}

// Turns a flag into a check state for Qt::CheckStateRole, so the grid draws the flag columns as
// check boxes.
QVariant checkState(bool on) {
    return on ? Qt::Checked : Qt::Unchecked;
}

// The grid over the project list as LoadProjectList read it. Deleted projects are red on silver.
ui::ReadOnlyTableModel* newProjectListModel(const ProjectMasterData& data, TFormProjekte::Variant variant,
                                            QObject* parent) {
    const bool admin = variant == TFormProjekte::Variant::Admin;
    // The captions are indexed by the Col constants, so their order follows the column numbering
    // and not the order of these assignments.
    QStringList headers(TFormProjekte::ColumnCount);
    headers[TFormProjekte::ColNr] = QStringLiteral("Projekt Nr.");
    headers[TFormProjekte::ColName] = QStringLiteral("Projekt Name");
    headers[TFormProjekte::ColBeschr] = QStringLiteral("Beschreibung");
    headers[TFormProjekte::ColTimeMonth] =
        admin ? QStringLiteral("geplant h / Monat") : QStringLiteral("geplante Zeit/Monat");
    headers[TFormProjekte::ColTimeAll] =
        admin ? QStringLiteral("geplant gesamt") : QStringLiteral("geplante Zeit gesamt");
    headers[TFormProjekte::ColInactiv] = QStringLiteral("inaktiv");
    headers[TFormProjekte::ColAusblend] = QStringLiteral("ausblenden");
    headers[TFormProjekte::ColPreis] = QStringLiteral("Preis");
    headers[TFormProjekte::ColPreistyp] = QStringLiteral("Typ");
    headers[TFormProjekte::ColSubProj] = QStringLiteral("U-Proj.");
    headers[TFormProjekte::ColDeleted] = QStringLiteral("del.");
    // Both callbacks read data.projects() on every call and keep no copy. The row count and cells
    // follow whatever LoadProjectList last read, and listLoaded reloads the model after each list
    // load.
    return new ui::ReadOnlyTableModel(
        headers, [&data] { return int(data.projects().size()); },
        [&data](int row, int column, int role) -> QVariant {
            const ProjectRecord& p = data.projects()[row];
            switch (role) {
            case Qt::DisplayRole:
                switch (column) {
                case TFormProjekte::ColNr:
                    return p.nr;
                case TFormProjekte::ColName:
                    // Only the display is cut: a name shows at most 60 characters and a
                    // description 40. The stored texts stay whole.
                    return p.name.left(60);
                case TFormProjekte::ColBeschr:
                    return p.beschr.left(40);
                case TFormProjekte::ColTimeMonth:
                    return p.timeMonth;
                case TFormProjekte::ColTimeAll:
                    return p.timeAll;
                case TFormProjekte::ColPreis:
                    // Formatted as German currency; for example, 1234.5 shows as "1.234,50 €".
                    return QLocale(QLocale::German, QLocale::Germany).toCurrencyString(p.preis.toDouble());
                case TFormProjekte::ColPreistyp:
                    return PriceTypeLetter(p.preisTyp);
                }
                return {};
            // The flag columns return only a check state and no display text.
            case Qt::CheckStateRole:
                switch (column) {
                case TFormProjekte::ColInactiv:
                    return checkState(p.inactiv);
                case TFormProjekte::ColAusblend:
                    return checkState(p.ausblend);
                case TFormProjekte::ColSubProj:
                    return checkState(p.subProj);
                case TFormProjekte::ColDeleted:
                    return checkState(p.deleted);
                }
                return {};
            case Qt::TextAlignmentRole:
                switch (column) {
                case TFormProjekte::ColNr:
                case TFormProjekte::ColTimeMonth:
                case TFormProjekte::ColTimeAll:
                case TFormProjekte::ColPreis:
                    // Numeric columns are right-aligned and all others left-aligned.
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                }
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            case Qt::ForegroundRole:
                // Deleted rows, which appear only when "gelöschte Projekte anzeigen" is checked,
                // get red text; the next role gives them a silver background.
                return p.deleted ? QVariant(QColor(Qt::red)) : QVariant();
            case Qt::BackgroundRole:
                return p.deleted ? QVariant(QColor(192, 192, 192)) : QVariant();
            }
            return {};
        },
        parent);
}

} // namespace

// data_ is built before the model, which captures it by reference. The list itself is not read
// here but on the first show, and NewProject starts with empty fields.
TFormProjekte::TFormProjekte(db::Transaction& transaction, Variant variant, QWidget* parent)
    : QDialog(parent), variant_(variant), data_(transaction) {
    model_ = newProjectListModel(data_, variant_, this);
    buildWindow();
    NewProject();
}

TFormProjekte::~TFormProjekte() = default;

void TFormProjekte::buildWindow() {
    const bool admin = variant_ == Variant::Admin;
    setObjectName(QStringLiteral("TFormProjekte"));
    setWindowTitle(QStringLiteral("Stammdaten Projekte"));
    if (admin) ui::BindHelpKey(this, ui::HelpTopic::Projects);
    resize(1150, 720);

    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    ePROJ_NR = new QLineEdit(this);
    named(ePROJ_NR, "ePROJ_NR");
    ePROJ_NR->setReadOnly(true);
    // The grey background marks the number as not editable; the number comes from the stored
    // project.
    QPalette grey = ePROJ_NR->palette();
    grey.setColor(QPalette::Base, QColor(212, 208, 200));
    ePROJ_NR->setPalette(grey);
    ePROJ_NAME = new QLineEdit(this);
    named(ePROJ_NAME, "ePROJ_NAME");
    ePROJ_NAME->setMaxLength(ProjectMasterData::kNameLength);
    ePROJ_BESCHR = new QLineEdit(this);
    named(ePROJ_BESCHR, "ePROJ_BESCHR");
    ePROJ_BESCHR->setMaxLength(ProjectMasterData::kBeschrLength);
    vePROJ_TIME_MONTH = new QLineEdit(this);
    named(vePROJ_TIME_MONTH, "vePROJ_TIME_MONTH");
    vePROJ_TIME_ALL = new QLineEdit(this);
    named(vePROJ_TIME_ALL, "vePROJ_TIME_ALL");
    // The validator accepts up to six digits, so a typed time cannot exceed kTimeMax (999999). An
    // empty field is accepted and read as 0.
    for (QLineEdit* time : {vePROJ_TIME_MONTH, vePROJ_TIME_ALL}) {
        time->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), time));
        time->setAlignment(Qt::AlignRight);
    }
    CheckBoxInaktiv = new QCheckBox(QStringLiteral("inaktiv"), this);
    named(CheckBoxInaktiv, "CheckBoxInaktiv");
    CheckBoxAusblenden = new QCheckBox(QStringLiteral("in Auswertung ausblenden"), this);
    named(CheckBoxAusblenden, "CheckBoxAusblenden");
    CheckBoxGeloescht = new QCheckBox(QStringLiteral("gelöscht"), this);
    named(CheckBoxGeloescht, "CheckBoxGeloescht");

    auto* fields = new QGridLayout;
    int line = 0;
    // Each caption becomes a grid row and line counts them, so the flag check boxes go on the row
    // after the last field.
    const std::pair<const char*, QLineEdit*> captions[] = {{"Projekt Nr.", ePROJ_NR},
                                                           {"Projekt Name", ePROJ_NAME},
                                                           {"Beschreibung", ePROJ_BESCHR},
                                                           {"geplante Zeit/Monat", vePROJ_TIME_MONTH},
                                                           {"geplante Zeit gesamt", vePROJ_TIME_ALL}};
    for (const auto& [caption, field] : captions) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
        fields->addWidget(field, line++, 1);
    }
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBoxInaktiv);
    flags->addWidget(CheckBoxAusblenden);
    flags->addWidget(CheckBoxGeloescht);
    flags->addStretch();
    fields->addLayout(flags, line, 1);

    GroupBoxPreis = new QGroupBox(QStringLiteral("Preis"), this);
    named(GroupBoxPreis, "GroupBoxPreis");
    JvValidateEdit1 = new ui::DecimalEdit(GroupBoxPreis);
    named(JvValidateEdit1, "JvValidateEdit1");
    JvValidateEdit1->setSuffix(QStringLiteral(" €"));
    JvValidateEdit1->setGroupSeparatorShown(true);
    JvValidateEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    JvValidateEdit1->setAlignment(Qt::AlignRight);
    RadioGroupPreistyp = new QGroupBox(QStringLiteral("Preistyp"), GroupBoxPreis);
    named(RadioGroupPreistyp, "RadioGroupPreistyp");
    ButtonGroupPreistyp = new QButtonGroup(this);
    auto* types = new QHBoxLayout(RadioGroupPreistyp);
    // The button ids equal the PriceType values. checkedId therefore yields preisTyp directly, and
    // button(p.preisTyp) finds the matching radio.
    const std::pair<const char*, int> priceTypes[] = {
        {"Stunde", PerHour}, {"Tag", PerDay}, {"Woche", PerWeek}};
    for (const auto& [caption, id] : priceTypes) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), RadioGroupPreistyp);
        ButtonGroupPreistyp->addButton(radio, id);
        types->addWidget(radio);
    }
    auto* price = new QGridLayout(GroupBoxPreis);
    price->addWidget(new QLabel(QStringLiteral("Projektpreis"), GroupBoxPreis), 0, 0);
    price->addWidget(JvValidateEdit1, 0, 1);
    price->addWidget(RadioGroupPreistyp, 1, 0, 1, 2);

    GroupBoxUnterprojekt = new QGroupBox(QStringLiteral("Unterprojekt"), this);
    named(GroupBoxUnterprojekt, "GroupBoxUnterprojekt");
    CheckBoxUnterprojekt = new QCheckBox(QStringLiteral("Unterprojekt"), GroupBoxUnterprojekt);
    named(CheckBoxUnterprojekt, "CheckBoxUnterprojekt");
    CB_subpro = new QComboBox(GroupBoxUnterprojekt);
    named(CB_subpro, "CB_subpro");
    CB_subpro->setMinimumContentsLength(25);
    auto* sub = new QGridLayout(GroupBoxUnterprojekt);
    sub->addWidget(CheckBoxUnterprojekt, 0, 0, 1, 2);
    sub->addWidget(new QLabel(QStringLiteral("Hauptprojekt"), GroupBoxUnterprojekt), 1, 0);
    sub->addWidget(CB_subpro, 1, 1);

    auto* groups = new QVBoxLayout;
    groups->addWidget(GroupBoxPreis);
    groups->addWidget(GroupBoxUnterprojekt);
    groups->addStretch();

    // setAutoDefault(false) keeps any button from becoming the dialog's default, so Enter in a
    // field does not click one.
    auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    ButtonNeu = button("&Neu", "ButtonNeu");
    ButtonSpeichern = button("&Speichern", "ButtonSpeichern");
    ButtonKopieren = button("&Kopieren", "ButtonKopieren");
    ButtonLoeschen = button("&Löschen", "ButtonLoeschen");
    ButtonDrucken = button("Drucken", "ButtonDrucken");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ButtonNeu, ButtonSpeichern, ButtonKopieren, ButtonLoeschen, ButtonDrucken})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 3);
    top->addLayout(groups, 2);
    top->addLayout(buttons);

    CheckBoxInaktiveAusblenden = new QCheckBox(admin ? QStringLiteral("inaktive Projekte ausblenden")
                                                     : QStringLiteral("Inaktive Projekte ausblenden"),
                                               this);
    named(CheckBoxInaktiveAusblenden, "CheckBoxInaktiveAusblenden");
    // Checked at start, matching hideInactive's initial value of true.
    CheckBoxInaktiveAusblenden->setChecked(true);
    CheckBoxGeloeschteAnzeigen = new QCheckBox(QStringLiteral("gelöschte Projekte anzeigen"), this);
    named(CheckBoxGeloeschteAnzeigen, "CheckBoxGeloeschteAnzeigen");
    e_suche = new QLineEdit(this);
    named(e_suche, "e_suche");
    e_suche->setMaxLength(ProjectMasterData::kSearchLength);
    auto* filter = new QHBoxLayout;
    filter->addWidget(CheckBoxInaktiveAusblenden);
    filter->addWidget(CheckBoxGeloeschteAnzeigen);
    filter->addStretch();
    filter->addWidget(new QLabel(QStringLiteral("Suchbegriff"), this));
    filter->addWidget(e_suche);

    GridProjekte = ui::NewGrid(model_, "GridProjekte", this);
    // Column widths in Col order, one entry for each of the ColumnCount columns.
    const int widths[ColumnCount] = {80, 250, 300, 130, 110, 60, 80, 80, 30, 60, 40};
    for (int c = 0; c < ColumnCount; ++c)
        GridProjekte->setColumnWidth(c, widths[c]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filter);
    layout->addWidget(GridProjekte, 1);

    if (admin) {
        ePROJ_NAME->setToolTip(QStringLiteral("Kurzname des Projektes"));
        ePROJ_BESCHR->setToolTip(QStringLiteral("Beschreibung"));
        vePROJ_TIME_MONTH->setToolTip(QStringLiteral("geplante Zeit aller Mitarbeiter je Monat"));
        vePROJ_TIME_ALL->setToolTip(QStringLiteral("geplante Zeit aller Mitarbeiter"));
        JvValidateEdit1->setToolTip(QStringLiteral("Verrechnungspreis je Einheit (Stund,Tag,Woche)"));
        CheckBoxInaktiv->setToolTip(QStringLiteral("Projekt ist inaktiv und nicht mehr bebuchbar"));
        CB_subpro->setToolTip(QStringLiteral("Nummer des Hauptprojektes"));
    }

    // Enter in the first fields moves on.
    connect(ePROJ_NR, &QLineEdit::returnPressed, ePROJ_NAME, qOverload<>(&QWidget::setFocus));
    connect(ePROJ_NAME, &QLineEdit::returnPressed, ePROJ_BESCHR, qOverload<>(&QWidget::setFocus));
    connect(ePROJ_BESCHR, &QLineEdit::returnPressed, vePROJ_TIME_MONTH, qOverload<>(&QWidget::setFocus));

    // Unchecking selects entry 0, the empty main project with number 0, and disables the box. A
    // non-subproject therefore never shows a main project.
    connect(CheckBoxUnterprojekt, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) CB_subpro->setCurrentIndex(0);
        CB_subpro->setEnabled(on);
    });
    connect(ButtonNeu, &QPushButton::clicked, this, &TFormProjekte::NewProject);
    connect(ButtonSpeichern, &QPushButton::clicked, this, &TFormProjekte::SaveProject);
    connect(ButtonKopieren, &QPushButton::clicked, this, &TFormProjekte::CopyProject);
    connect(ButtonLoeschen, &QPushButton::clicked, this, &TFormProjekte::DeleteProject);
    connect(ButtonDrucken, &QPushButton::clicked, this, &TFormProjekte::PrintProjectList);
    connect(CheckBoxInaktiveAusblenden, &QCheckBox::toggled, this, &TFormProjekte::LoadProjectList);
    connect(CheckBoxGeloeschteAnzeigen, &QCheckBox::toggled, this, &TFormProjekte::LoadProjectList);
    // Every keystroke reloads the list. editingFinished reloads it once more when Enter is pressed
    // or the field loses focus.
    connect(e_suche, &QLineEdit::textChanged, this, &TFormProjekte::LoadProjectList);
    connect(e_suche, &QLineEdit::editingFinished, this, &TFormProjekte::LoadProjectList);
    // Moving through the grid with the keyboard loads the project of the new row. This is skipped
    // while selectProject sets the selection, so a save does not load the saved project again over
    // the fields just shown.
    connect(GridProjekte->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!movingGrid_ && current.isValid()) gridRowChosen(current.row());
            });
    // A click on the row that is already current raises no currentRowChanged. The click handler
    // catches that case and loads the row unless its project is already in the fields, for example
    // after Neu.
    connect(GridProjekte, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (projNrAt(index.row()) != data_.current().nr) gridRowChosen(index.row());
    });
}

// The list is read once, on the first show, and not in the constructor. shown_ keeps later shows
// from reloading it.
void TFormProjekte::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    LoadProjectList();
    ePROJ_NAME->setFocus();
}

// The filter widgets are copied into data_ first, because data_.LoadProjectList applies the
// filters it holds.
void TFormProjekte::LoadProjectList() {
    WaitCursor wait;
    data_.hideInactive = CheckBoxInaktiveAusblenden->isChecked();
    data_.showDeleted = CheckBoxGeloeschteAnzeigen->isChecked();
    data_.searchText = e_suche->text();
    data_.LoadProjectList();
    listLoaded();
}

void TFormProjekte::listLoaded() {
    // Keeps the chosen main-project number before the combo box is refilled. findData then
    // restores it, and std::max falls back to index 0, the empty entry, when the number is no
    // longer listed (findData returns -1).
    const int mainProj = CB_subpro->currentData().toInt();
    model_->reload();
    // The price and subproject controls and grid columns follow the configuration switches that
    // LoadProjectList read.
    GroupBoxPreis->setVisible(data_.priceShown());
    GridProjekte->setColumnHidden(ColPreis, !data_.priceShown());
    GridProjekte->setColumnHidden(ColPreistyp, !data_.priceShown());
    GroupBoxUnterprojekt->setVisible(data_.subProjectsShown());
    GridProjekte->setColumnHidden(ColSubProj, !data_.subProjectsShown());
    fillMainProjects();
    CB_subpro->setCurrentIndex(std::max(0, CB_subpro->findData(mainProj)));
}

void TFormProjekte::fillMainProjects() {
    // Signals are blocked so that clearing and refilling the box emit no index changes.
    const QSignalBlocker block(CB_subpro);
    CB_subpro->clear();
    for (const MainProjectEntry& entry : data_.mainProjects())
        CB_subpro->addItem(entry.name, entry.nr);
}

void TFormProjekte::gridRowChosen(int row) {
    // A row without a project (number 0) loads nothing.
    if (const int projNr = projNrAt(row)) LoadProject(projNr);
}

void TFormProjekte::LoadProject(int projNr) {
    WaitCursor wait;
    // The result is not checked. When the project no longer exists, data_ clears the fields and
    // showFields shows them empty.
    data_.LoadProject(projNr);
    showFields();
}

void TFormProjekte::showFields() {
    const ProjectRecord& p = data_.current();
    ePROJ_NR->setText(p.nr ? QString::number(p.nr) : QString());
    // Names of copies and texts from other programs may be longer than typing allows.
    ePROJ_NAME->setMaxLength(std::max<int>(ProjectMasterData::kNameLength, p.name.size()));
    ePROJ_NAME->setText(p.name);
    // The same widening as for the name applies to a description longer than kBeschrLength.
    ePROJ_BESCHR->setMaxLength(std::max<int>(ProjectMasterData::kBeschrLength, p.beschr.size()));
    ePROJ_BESCHR->setText(p.beschr);
    vePROJ_TIME_MONTH->setText(timeText(p.timeMonth));
    vePROJ_TIME_ALL->setText(timeText(p.timeAll));
    CheckBoxInaktiv->setChecked(p.inactiv);
    CheckBoxAusblenden->setChecked(p.ausblend);
    CheckBoxGeloescht->setChecked(p.deleted);
    // A stored price outside the range is shown as it is; saving then asks for a valid one.
    const double price = p.preis.toDouble();
    // The range is widened to include the stored value so that setValue does not clamp it. For
    // example, a stored -5 gives the range -5 to 999999.
    JvValidateEdit1->setRange(std::min(0.0, price), std::max(double(ProjectMasterData::kPriceMax), price));
    JvValidateEdit1->setValue(price);
    // An unknown type matches no button, and the previously checked radio stays checked.
    if (QAbstractButton* type = ButtonGroupPreistyp->button(p.preisTyp)) type->setChecked(true);
    // The box is refilled from data_.mainProjects() before an entry is chosen, so the search below
    // looks at the current list.
    fillMainProjects();
    // Setting the check box can trigger the toggled handler, which resets the box to entry 0. The
    // index is therefore set last.
    CheckBoxUnterprojekt->setChecked(p.subProj);
    CB_subpro->setEnabled(p.subProj);
    // A subproject shows its main project, and every other project shows the empty entry. An
    // unlisted number also falls back to index 0.
    CB_subpro->setCurrentIndex(std::max(0, CB_subpro->findData(p.subProj ? p.mainProj : 0)));
}

void TFormProjekte::readFields() {
    ProjectRecord& p = data_.current();
    p.name = ePROJ_NAME->text();
    p.beschr = ePROJ_BESCHR->text();
    // toInt returns 0 for empty text, so an empty time field is stored as 0.
    p.timeMonth = vePROJ_TIME_MONTH->text().toInt();
    p.timeAll = vePROJ_TIME_ALL->text().toInt();
    p.inactiv = CheckBoxInaktiv->isChecked();
    p.ausblend = CheckBoxAusblenden->isChecked();
    p.deleted = CheckBoxGeloescht->isChecked();
    p.preis = JvValidateEdit1->decimal();
    // checkedId is -1 when no radio is checked, and std::max turns that into PerHour (0).
    p.preisTyp = std::max(0, ButtonGroupPreistyp->checkedId());
    p.subProj = CheckBoxUnterprojekt->isChecked();
    // A non-subproject always gets main project 0, which the record stores as NULL.
    p.mainProj = p.subProj ? CB_subpro->currentData().toInt() : 0;
}

int TFormProjekte::projNrAt(int row) const {
    const auto& projects = data_.projects();
    // Rows outside the list give 0, which callers treat as no project.
    return row >= 0 && row < int(projects.size()) ? projects[row].nr : 0;
}

void TFormProjekte::selectProject(int projNr) {
    const auto& projects = data_.projects();
    const auto found = std::find_if(projects.begin(), projects.end(),
                                    [projNr](const ProjectRecord& p) { return p.nr == projNr; });
    if (found == projects.end()) return;
    const int row = int(found - projects.begin());
    // Set around the programmatic selection so that the currentRowChanged handler ignores it.
    movingGrid_ = true;
    GridProjekte->setCurrentIndex(model_->index(row, ColName));
    GridProjekte->scrollTo(model_->index(row, ColName));
    movingGrid_ = false;
}

void TFormProjekte::NewProject() {
    data_.NewProject();
    showFields();
    ePROJ_NAME->setFocus();
}

void TFormProjekte::SaveProject() {
    readFields();
    const int projNr = data_.SaveProject();
    // Changed elsewhere: data_ now holds the stored values. The list, fields and selection are
    // redrawn from them so the user sees what the message describes.
    if (projNr == 0 && data_.changedElsewhere()) {
        // the current values, as the message says
        listLoaded();
        showFields();
        selectProject(data_.current().nr);
        return;
    }
    // Refused or failed: the typed values stay in the fields. Only the name field is rewritten
    // from current().
    if (projNr == 0) {
        ePROJ_NAME->setText(data_.current().name);
        return;
    }
    // Saved: data_ has already cleared current() and reloaded the list. The dialog shows the
    // cleared fields and selects the saved project's row.
    listLoaded();
    showFields();
    selectProject(projNr);
    GridProjekte->setFocus();
}

void TFormProjekte::CopyProject() {
    readFields();
    const int projNr = data_.CopyProject();
    // Refused or failed copy: the fields are left unchanged.
    if (projNr == 0) return;
    listLoaded();
    showFields();
    selectProject(projNr);
    GridProjekte->setFocus();
}

void TFormProjekte::DeleteProject() {
    // None means nothing changed, so nothing is redrawn. Otherwise the list and fields are redrawn
    // from data_.
    if (data_.DeleteProject() == ProjectMasterData::DeleteOutcome::None) return;
    listLoaded();
    showFields();
}

std::unique_ptr<ui::GridPrinter> TFormProjekte::projectListPrinter() const {
    // The printer prints the same model the grid shows, with its column setup taken from the grid.
    auto printer = std::make_unique<ui::GridPrinter>(*model_, QStringLiteral("Projektliste"));
    printer->takeColumnsFrom(*GridProjekte);
    return printer;
}

void TFormProjekte::PrintProjectList() {
    // The temporary printer lives until preview returns.
    projectListPrinter()->preview(this);
}

} // namespace hx::projects
