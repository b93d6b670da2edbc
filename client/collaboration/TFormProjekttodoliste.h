#pragma once

#include "ProjectTodos.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::client {

// "Projektaufgaben <Projekt>": the to-dos of the project the main window handed over, with
// "&Erfassen", "&Ändern", "&Löschen" and "nur unerledigte". Modal; Esc closes it.
class TFormProjekttodoliste : public QDialog {
    Q_OBJECT
public:
    // The project by its number; the name is the caption's.
    TFormProjekttodoliste(TDM1& dm, int userNr, int projNr, const QString& projectName,
                          QWidget* parent = nullptr);
    ~TFormProjekttodoliste() override;

    const std::vector<ProjectTodoRow>& rows() const { return rows_; }
    void LoadProjectTodoList();
    void Erfassen();
    void Aendern();
    void Loeschen();

    QTableView* cxGrid1;
    QPushButton* bErfassen;
    QPushButton* bAendern;
    QPushButton* bLoeschen;
    QCheckBox* cbUnerledigt;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int currentRow() const;
    void openDialog(int todoId);

    TDM1& dm_;
    ProjectTodos todos_;
    int userNr_;
    int projNr_;
    bool listable_ = false;
    std::vector<ProjectTodoRow> rows_;
    ui::ReadOnlyTableModel* model_;
};

} // namespace hx::client
