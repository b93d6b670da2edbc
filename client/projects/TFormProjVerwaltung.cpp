/*
 * The "Projekte verwalten" dialog over a `ProjectAssignment`. It shows the filtered available
 * projects on the left and the user's own projects with their shortcuts on the right. Buttons and
 * double clicks assign or remove a project, the combo box sets the shortcut of the current
 * right-hand row, and both the search field and typing in the left table drive the filter. The
 * table models read straight from `assignment_` through lambdas, so every change is followed by a
 * model reload, which also restores or moves the selection. The data is loaded each time the
 * dialog is shown.
 */
#include "TFormProjVerwaltung.h"

#include "Help.h"
#include "TableModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace hx::client {

namespace {

// -1 when no cell is current; callers take this to mean that nothing is chosen.
int currentRow(const QTableView* grid) {
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The row is clamped into range: row 7 in a list that now has 5 rows selects row 4, and -1 selects
// row 0. An empty table is left without a selection.
void selectRow(QTableView* grid, int row) {
    const int rows = grid->model()->rowCount();
    if (rows == 0) return;
    grid->setCurrentIndex(grid->model()->index(std::clamp(row, 0, rows - 1), 0));
}

QPushButton* newButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without this, a button that takes the focus in a dialog would become the default, and Enter
    // would press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormProjVerwaltung::TFormProjVerwaltung(TDM1& dm, int userNr, QWidget* parent)
    : QDialog(parent), assignment_(dm, userNr) {
    // The lambdas capture `assignment_`, a member that lives as long as the dialog, which also
    // owns the models. Row indices come from the current list sizes and stay valid only because
    // every list change is followed by a model reload.
    const ProjectAssignment& a = assignment_;
    availableModel_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Beschreibung")},
        [&a] { return int(a.available().size()); },
        [&a](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole) return {};
            const AvailableProject& p = a.available()[row];
            return column == 0 ? p.name : p.beschr;
        },
        this);
    ownModel_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Projekt"), QStringLiteral("Tastenkürzel")}, [&a] { return int(a.own().size()); },
        [&a](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole) return {};
            const OwnProject& p = a.own()[row];
            return column == 0 ? p.name : p.shortcut;
        },
        this);
    buildWindow();
}

TFormProjVerwaltung::~TFormProjVerwaltung() = default;

void TFormProjVerwaltung::buildWindow() {
    setObjectName(QStringLiteral("TFormProjVerwaltung"));
    setWindowTitle(QStringLiteral("Projekte verwalten"));
    resize(827, 419);

    GridVerfuegbar = ui::NewGrid(availableModel_, "GridVerfuegbar", this);
    GridVerfuegbar->verticalHeader()->setDefaultSectionSize(GridVerfuegbar->fontMetrics().height() + 6);
    // Routes key presses in the left table to `eventFilter`, which turns typing into the search
    // text.
    GridVerfuegbar->installEventFilter(this);
    GridEigene = ui::NewGrid(ownModel_, "GridEigene", this);
    GridEigene->verticalHeader()->setDefaultSectionSize(GridEigene->fontMetrics().height() + 6);
    ui::FitColumns(GridVerfuegbar, 1); // "Beschreibung"
    ui::FitColumns(GridEigene, 0);     // "Projekt"
    JvEditSuche = new QLineEdit(this);
    JvEditSuche->setObjectName(QStringLiteral("JvEditSuche"));
    ButtonHinzufuegen = newButton(QStringLiteral("&Hinzufügen"), "ButtonHinzufuegen", this);
    ButtonEntfernen = newButton(QStringLiteral("&Entfernen"), "ButtonEntfernen", this);
    ButtonSchliessen = newButton(QStringLiteral("&Schließen"), "ButtonSchliessen", this);
    CB_shortcut = new QComboBox(this);
    CB_shortcut->setObjectName(QStringLiteral("CB_shortcut"));
    // The combo box entries keep the order of `ShortcutChoices`, so index 0 is the empty entry,
    // meaning no shortcut.
    CB_shortcut->addItems(ShortcutChoices());
    CB_shortcut->setMaxVisibleItems(20);

    auto* left = new QGroupBox(QStringLiteral("Verfügbare Projekte"), this);
    (new QVBoxLayout(left))->addWidget(GridVerfuegbar);
    auto* right = new QGroupBox(QStringLiteral("Eigene Projekte"), this);
    (new QVBoxLayout(right))->addWidget(GridEigene);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Suchen"), this));
    search->addWidget(JvEditSuche, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonHinzufuegen);
    buttons->addWidget(ButtonEntfernen);
    auto* shortcut = new QHBoxLayout;
    shortcut->addWidget(new QLabel(QStringLiteral("Tastenkürzel"), this));
    shortcut->addWidget(CB_shortcut, 1);
    shortcut->addWidget(ButtonSchliessen);

    auto* layout = new QGridLayout(this);
    layout->addWidget(left, 0, 0);
    layout->addWidget(right, 0, 2);
    layout->addLayout(search, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addLayout(shortcut, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(0, 1);

    connect(ButtonHinzufuegen, &QPushButton::clicked, this, &TFormProjVerwaltung::AssignProject);
    connect(ButtonEntfernen, &QPushButton::clicked, this, &TFormProjVerwaltung::UnassignProject);
    connect(ButtonSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(GridVerfuegbar, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        GridVerfuegbar->setCurrentIndex(index);
        AssignProject();
    });
    connect(GridEigene, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        GridEigene->setCurrentIndex(index);
        UnassignProject();
    });
    connect(GridEigene->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormProjVerwaltung::showSelectedShortcut);
    // `activated` fires only on a choice by the user, not on `setCurrentIndex`. Showing a row's
    // shortcut in `showSelectedShortcut` therefore never stores it again.
    connect(CB_shortcut, &QComboBox::activated, this, &TFormProjVerwaltung::SetShortcut);
    // `textChanged` also fires when the text is set in code, which is why `eventFilter` blocks
    // this field's signals while mirroring the search text.
    connect(JvEditSuche, &QLineEdit::textChanged, this, [this](const QString& text) {
        assignment_.ApplySearchFilter(text);
        showSearchResult();
    });
    // F1 on "&Entfernen" explains removing, anywhere else the window.
    ui::BindHelpKey(this, ui::HelpTopic::ProjectAssignment,
                    {{ButtonEntfernen, ui::HelpTopic::ProjectAssignmentRemove}});
}

void TFormProjVerwaltung::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading on every showing, not in the constructor, means a reopened dialog shows the current
    // assignments.
    reload();
}

// Rows are taken before `Load` because the reload resets the views. With a nonzero `ownNr` the
// right list selects that project wherever its name sorted it; otherwise the old row numbers are
// kept, clamped to the new sizes.
void TFormProjVerwaltung::reload(int ownNr) {
    const int availableRow = currentRow(GridVerfuegbar);
    const int ownRow = ownNr != 0 ? -1 : currentRow(GridEigene);
    assignment_.Load();
    availableModel_->reload();
    ownModel_->reload();
    selectRow(GridVerfuegbar, availableRow);
    selectRow(GridEigene, ownNr != 0 ? ownRowOf(ownNr) : ownRow);
    // The combo box follows whichever own row is current after the reload.
    showSelectedShortcut();
}

void TFormProjVerwaltung::showSearchResult() {
    availableModel_->reload();
    // After a change of the filter, the first match becomes current.
    selectRow(GridVerfuegbar, 0);
}

void TFormProjVerwaltung::showSelectedShortcut() {
    const int row = currentRow(GridEigene);
    const QString text = row >= 0 ? assignment_.own()[row].shortcut : QString();
    // `findText` gives -1 for a text that is not one of the choices, and `max` then falls back to
    // index 0, the empty entry.
    CB_shortcut->setCurrentIndex(std::max(0, CB_shortcut->findText(text)));
}

int TFormProjVerwaltung::ownRowOf(int projNr) const {
    const std::vector<OwnProject>& own = assignment_.own();
    for (int row = 0; row < int(own.size()); ++row)
        if (own[row].nr == projNr) return row;
    return -1;
}

void TFormProjVerwaltung::AssignProject() {
    const int row = currentRow(GridVerfuegbar);
    if (row < 0) return;
    // The row indexes `available()`, the filtered list the left model shows, not the full list.
    const int projNr = assignment_.available()[row].nr;
    assignment_.AssignProject(projNr);
    reload(projNr);
}

void TFormProjVerwaltung::UnassignProject() {
    const int row = currentRow(GridEigene);
    if (row < 0) return;
    assignment_.UnassignProject(assignment_.own()[row].nr);
    // Without a project number the right list keeps the row position, so the project that moved up
    // into it becomes current.
    reload();
}

void TFormProjVerwaltung::SetShortcut() {
    const int row = currentRow(GridEigene);
    if (row < 0) return;
    assignment_.SetShortcut(assignment_.own()[row].nr, CB_shortcut->currentText());
    // Only this row is redrawn, because `SetShortcut` patches the list in place. When the text is
    // taken or the update fails, the list is unchanged and the next line puts the stored text back
    // into the combo box.
    ownModel_->refreshRow(row);
    showSelectedShortcut();
}

bool TFormProjVerwaltung::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the left table are handled here; everything else gets the dialog's
    // normal handling.
    if (watched != GridVerfuegbar || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Typing in the left list goes to the search text.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace) {
        assignment_.EraseSearchCharacter();
    } else if (key->text().size() == 1 && key->text()[0].isPrint()) {
        // A printable character that may not be searched for is swallowed without changing the
        // search.
        if (!assignment_.TypeSearchCharacter(key->text()[0])) return true;
    } else {
        return QDialog::eventFilter(watched, event);
    }
    // The blocker stops `textChanged` from filtering a second time; the field only mirrors the
    // text that was already applied.
    const QSignalBlocker blocker(JvEditSuche);
    JvEditSuche->setText(assignment_.searchText());
    showSearchResult();
    return true;
}

} // namespace hx::client
