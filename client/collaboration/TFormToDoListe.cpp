/*
 * Lists the to-dos picked by two radio groups, status and user, and opens TFormToDoEdit to add or
 * change one. rows_ holds the loaded to-dos and the model's lambdas read it by index, so each
 * change is followed by model_->reload(); the highlighted position survives reloads. Showing the
 * dialog, clicking a radio button and returning from an edit or delete all reload the list. Return
 * in the grid opens the highlighted to-do.
 */
#include "TFormToDoListe.h"

#include "ClientDataModule.h"
#include "Funktionen.h"
#include "Help.h"
#include "Messages.h"
#include "Operation.h"
#include "TFormToDoEdit.h"
#include "TableModel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::client {

namespace {

// An unset or invalid stamp gives an empty cell instead of a date.
QString stampText(const QDateTime& stamp) {
    return stamp.isValid() ? stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QButtonGroup* radioGroup(const QString& title, const QStringList& captions, QGroupBox*& box,
                         QWidget* parent) {
    box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int id = 0; id < captions.size(); ++id) {
        auto* button = new QRadioButton(captions[id], box);
        layout->addWidget(button);
        group->addButton(button, id);
    }
    // Checking the first button makes checkedId() a valid id from the start; captions must not be
    // empty.
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

TFormToDoListe::TFormToDoListe(TDM1& dm, int userNr, QWidget* parent)
    : QDialog(parent), dm_(dm), todos_(dm, userNr) {
    setObjectName(QStringLiteral("TFormToDoListe"));
    setWindowTitle(QStringLiteral("Aufgaben"));
    // Keeps the existing flags and adds only a maximize button.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1026, 637);

    model_ = new ui::ReadOnlyTableModel(
        {QStringLiteral("Für"), QStringLiteral("bis"), QStringLiteral("Uhrzeit"), QStringLiteral("von"),
         QStringLiteral("eingetragen"), QStringLiteral("Aufgabe"), QStringLiteral("erl."),
         QStringLiteral("wann"), QStringLiteral("Notiz")},
        [this] { return int(rows_.size()); },
        [this](int row, int column, int role) -> QVariant {
            // Other roles return an empty value, so the model supplies display text only.
            if (role != Qt::DisplayRole) return {};
            const TodoRow& t = rows_[row];
            switch (column) {
            case 0:
                return t.userName;
            case 1:
                return DateText(t.dueDate);
            case 2:
                return t.dueTime.toString(QStringLiteral("HH:mm"));
            case 3:
                return t.creatorName;
            case 4:
                return stampText(t.entered);
            case 5:
                return t.was.left(100);
            case 6:
                return BoolToYN(t.done);
            case 7:
                return stampText(t.doneAt);
            default:
                return t.note.left(30);
            }
        },
        this);
    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    // Filtered so that Return opens the highlighted to-do; see eventFilter.
    cxGrid1->installEventFilter(this);
    ui::FitColumns(cxGrid1, 5); // "Aufgabe"

    bErfassen = new QPushButton(QStringLiteral("&Erfassen"), this);
    bAendern = new QPushButton(QStringLiteral("&Ändern"), this);
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    // With autoDefault off, Return does not click a focused button; Return in the grid is handled
    // in eventFilter.
    for (QPushButton* button : {bErfassen, bAendern, bLoeschen})
        button->setAutoDefault(false);
    QGroupBox* statusBox = nullptr;
    QGroupBox* userBox = nullptr;
    Aufgabenstatus = radioGroup(
        QStringLiteral("Aufgabenstatus"),
        {QStringLiteral("nur unerledigte"), QStringLiteral("nur erledigte"), QStringLiteral("alle")},
        statusBox, this);
    Nutzer = radioGroup(
        QStringLiteral("Nutzer"),
        {QStringLiteral("nur meine"), QStringLiteral("nur meine erstellten"), QStringLiteral("alle")},
        userBox, this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bErfassen);
    bottom->addWidget(bAendern);
    bottom->addWidget(bLoeschen);
    bottom->addStretch();
    bottom->addWidget(statusBox);
    bottom->addWidget(userBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(bottom);

    connect(bErfassen, &QPushButton::clicked, this, &TFormToDoListe::Erfassen);
    connect(bAendern, &QPushButton::clicked, this, &TFormToDoListe::Aendern);
    connect(bLoeschen, &QPushButton::clicked, this, &TFormToDoListe::Loeschen);
    connect(cxGrid1, &QTableView::doubleClicked, this, &TFormToDoListe::Aendern);
    // idClicked fires on user clicks only, so the initial check in radioGroup loads nothing; the
    // first load comes from showEvent.
    for (QButtonGroup* group : {Aufgabenstatus, Nutzer})
        connect(group, &QButtonGroup::idClicked, this, &TFormToDoListe::LoadTodoList);
    ui::BindHelpKey(this, ui::HelpTopic::TodoList);
}

TFormToDoListe::~TFormToDoListe() = default;

void TFormToDoListe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadTodoList();
}

void TFormToDoListe::LoadTodoList() {
    // The position before the reload; -1 when nothing is highlighted.
    const int row = currentRow();
    rows_ =
        todos_.LoadTodoList(Todos::Status(Aufgabenstatus->checkedId()), Todos::Users(Nutzer->checkedId()));
    model_->reload();
    // Clamped: position 7 with 5 rows now highlights row 4, -1 highlights row 0, and an empty list
    // highlights nothing.
    if (!rows_.empty()) cxGrid1->setCurrentIndex(model_->index(std::clamp(row, 0, int(rows_.size()) - 1), 0));
}

int TFormToDoListe::currentRow() const {
    const QModelIndex current = cxGrid1->currentIndex();
    return current.isValid() && current.row() < int(rows_.size()) ? current.row() : -1;
}

void TFormToDoListe::openDialog(int todoId) {
    {
        // Scoped so that the edit dialog is gone before the reload.
        TFormToDoEdit dialog(dm_, todos_.userNr(), todoId, this);
        dialog.exec();
    }
    LoadTodoList();
}

void TFormToDoListe::Erfassen() {
    openDialog(0);
}

void TFormToDoListe::Aendern() {
    if (const int row = currentRow(); row >= 0) openDialog(rows_[row].id);
}

void TFormToDoListe::Loeschen() {
    const int row = currentRow();
    if (row < 0 || rows_[row].id == 0) return;
    // Only the creator may delete, after confirming; the list reloads in every case.
    if (rows_[row].creator != todos_.userNr())
        Messages::show(QStringLiteral("Nur selbst eingestellte Aufgaben können gelöscht werden !"));
    else if (Messages::ask(QStringLiteral("Aufgabe löschen ?")))
        todos_.DeleteTodo(rows_[row].id);
    LoadTodoList();
}

void TFormToDoListe::done(int result) {
    // accept, reject and Esc all pass through done, so an active IBTransaction2 gets an empty
    // operation with quiet failure on every way out.
    if (dm_.IBTransaction2.active()) runOperation(dm_.IBTransaction2, Failure::quiet(), [] {});
    QDialog::done(result);
}

bool TFormToDoListe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter key open the editor; other keys go on to
        // the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Aendern();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hx::client
