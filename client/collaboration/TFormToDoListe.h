#pragma once

#include "Todos.h"

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QTableView;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::client {

// "Aufgaben": the to-dos chosen by status and user, with "&Erfassen", "&Ändern" and "&Löschen".
// Modal; Esc closes it.
class TFormToDoListe : public QDialog {
    Q_OBJECT
public:
    TFormToDoListe(TDM1& dm, int userNr, QWidget* parent = nullptr);
    ~TFormToDoListe() override;

    const std::vector<TodoRow>& rows() const { return rows_; }
    void LoadTodoList();
    void Erfassen();
    void Aendern();
    void Loeschen();

    QTableView* cxGrid1;
    QPushButton* bErfassen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;
    QButtonGroup* Aufgabenstatus; // ids: Todos::Status
    QButtonGroup* Nutzer;         // ids: Todos::Users

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    void openDialog(int todoId);

    TDM1& dm_;
    Todos todos_;
    std::vector<TodoRow> rows_;
    ui::ReadOnlyTableModel* model_;
};

} // namespace hx::client
