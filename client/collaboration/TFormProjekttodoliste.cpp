/*
 * Lists one project's to-dos in a read-only grid and opens TFormPRToDo to add or change one. The
 * rows live in rows_, which the model's lambdas read by index, so every change to rows_ is
 * followed by model_->reload(), and each reload keeps the highlighted row by position. Showing the
 * dialog first checks whether the project may be listed. The check box and each edit or delete
 * reload the list.
 */
#include "TFormProjekttodoliste.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Help.h"
#include "Messages.h"
#include "Operation.h"
#include "TFormPRToDo.h"
#include "TableModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::client {

namespace {

// An unset or invalid stamp gives an empty cell.
QString stampText(const QDateTime& stamp) {
    return stamp.isValid() ? stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

} // namespace

TFormProjekttodoliste::TFormProjekttodoliste(TDM1& dm, int userNr, int projNr, const QString& projectName,
                                             QWidget* parent)
    : QDialog(parent), dm_(dm), todos_(dm, userNr), userNr_(userNr), projNr_(projNr) {
    setObjectName(QStringLiteral("TFormProjekttodoliste"));
    setWindowTitle(QStringLiteral("Projektaufgaben ") + projectName);
    resize(903, 655);

    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("bis"), QStringLiteral("von"), QStringLiteral("eingetragen"),
         QStringLiteral("Aufgabe"), QStringLiteral("erl."), QStringLiteral("wann"), QStringLiteral("Notiz")},
        [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            // Other roles return an empty value, so the model supplies display text only.
            if (role != Qt::DisplayRole) return {};
            const ProjectTodoRow& t = rows_[row];
            switch (column) {
            case 0:
                return DateText(t.dueDate);
            case 1:
                return t.creatorName;
            case 2:
                return stampText(t.entered);
            case 3:
                return t.was.left(100);
            case 4:
                return BoolToYN(t.done);
            case 5:
                return stampText(t.doneAt);
            default:
                return t.note.left(50);
            }
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    ui::FitColumns(cxGrid1, 3); // "Aufgabe"

    bErfassen = new QPushButton(QStringLiteral("&Erfassen"), this);
    bAendern = new QPushButton(QStringLiteral("&Ändern"), this);
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    // With autoDefault off, no button becomes the default when it gets focus, so Return does not
    // click the button that last had focus.
    for (QPushButton* button : {bErfassen, bAendern, bLoeschen})
        button->setAutoDefault(false);
    cbUnerledigt = new QCheckBox(QStringLiteral("nur unerledigte"), this);
    cbUnerledigt->setChecked(true);

    auto* top = new QHBoxLayout;
    top->addWidget(bErfassen);
    top->addWidget(bAendern);
    top->addWidget(bLoeschen);
    top->addStretch();
    top->addWidget(cbUnerledigt);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);

    connect(bErfassen, &QPushButton::clicked, this, &TFormProjekttodoliste::Erfassen);
    connect(bAendern, &QPushButton::clicked, this, &TFormProjekttodoliste::Aendern);
    connect(bLoeschen, &QPushButton::clicked, this, &TFormProjekttodoliste::Loeschen);
    connect(cxGrid1, &QTableView::doubleClicked, this, &TFormProjekttodoliste::Aendern);
    connect(cbUnerledigt, &QCheckBox::clicked, this, &TFormProjekttodoliste::LoadProjectTodoList);
    ui::BindHelpKey(this, ui::HelpTopic::ProjectTodoList);
}

TFormProjekttodoliste::~TFormProjekttodoliste() = default;

void TFormProjekttodoliste::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Checked again on every show, so a project that became inactive lists nothing the next time.
    listable_ = todos_.ListableProject(projNr_);
    LoadProjectTodoList();
}

void TFormProjekttodoliste::LoadProjectTodoList() {
    // Taken before the reload so that the same position stays highlighted; it is -1 when nothing
    // is current.
    const int row = currentRow();
    // An inactive or unknown project lists nothing.
    rows_ = listable_ ? todos_.LoadProjectTodoList(projNr_, cbUnerledigt->isChecked())
                    : std::vector<ProjectTodoRow>{};
    model_->reload();
    // Clamped to the new size: row 7 with 5 rows left highlights row 4, and -1 highlights row 0.
    if (!rows_.empty()) cxGrid1->setCurrentIndex(model_->index(std::clamp(row, 0, int(rows_.size()) - 1), 0));
}

int TFormProjekttodoliste::currentRow() const {
    const QModelIndex current = cxGrid1->currentIndex();
    // Also -1 for an index past the end of rows_, so callers can index rows_ with any non-negative
    // result.
    return current.isValid() && current.row() < int(rows_.size()) ? current.row() : -1;
}

void TFormProjekttodoliste::openDialog(int todoId) {
    {
        // Scoped so that the edit dialog is destroyed before the list reloads.
        TFormPRToDo dialog(dm_, userNr_, todoId, this);
        dialog.exec();
    }
    LoadProjectTodoList();
}

void TFormProjekttodoliste::Erfassen() {
    openDialog(0);
}

void TFormProjekttodoliste::Aendern() {
    if (const int row = currentRow(); row >= 0) openDialog(rows_[row].id);
}

void TFormProjekttodoliste::Loeschen() {
    const int row = currentRow();
    if (row < 0 || rows_[row].id == 0) return;
    // Only the to-do's creator may delete it, after confirming; anyone else gets a notice instead.
    if (rows_[row].creator != userNr_)
        Messages::show(QStringLiteral("Nur selbst eingestellte Aufgaben können gelöscht werden !"));
    else if (Messages::ask(QStringLiteral("Aufgabe löschen ?")))
        todos_.DeleteProjectTodo(rows_[row].id);
    // Reloads in every case, also after a refused or cancelled delete.
    LoadProjectTodoList();
}

void TFormProjekttodoliste::done(int result) {
    // accept, reject and Esc all end in done, so this is the one place where a still-active
    // IBTransaction2 gets an empty operation with quiet failure before the dialog closes.
    if (dm_.IBTransaction2.active()) runOperation(dm_.IBTransaction2, Failure::quiet(), [] {});
    QDialog::done(result);
}

} // namespace hx::client
