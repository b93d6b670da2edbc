#pragma once

#include "DecimalEdit.h"
#include "ProjectMasterData.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace hx::ui {
class GridPrinter;
class ReadOnlyTableModel;
} // namespace hx::ui

namespace hx::projects {

// "Stammdaten Projekte": the project list and the fields of one project, in both programs.
// The client's copy runs on IBTrans_Funktionen, the admin program's on its IBTransaction1 and
// carries hints and its own captions. Modal; Esc closes it.
class TFormProjekte : public QDialog {
    Q_OBJECT
public:
    enum class Variant { Client, Admin };
    enum Column {
        ColNr,
        ColName,
        ColBeschr,
        ColTimeMonth,
        ColTimeAll,
        ColInactiv,
        ColAusblend,
        ColPreis,
        ColPreistyp,
        ColSubProj,
        ColDeleted,
        ColumnCount
    };

    // transaction: the client's IBTrans_Funktionen, the admin program's IBTransaction1.
    TFormProjekte(db::Transaction& transaction, Variant variant, QWidget* parent = nullptr);
    ~TFormProjekte() override;

    Variant variant() const { return variant_; }
    ProjectMasterData& data() { return data_; }

    void LoadProjectList();
    void LoadProject(int projNr);
    void SaveProject();
    void NewProject();
    void CopyProject();
    void DeleteProject();
    void PrintProjectList();
    // The printed list as PrintProjectList shows it in the preview.
    std::unique_ptr<ui::GridPrinter> projectListPrinter() const;

    QLineEdit* ePROJ_NR;
    QLineEdit* ePROJ_NAME;
    QLineEdit* ePROJ_BESCHR;
    QLineEdit* vePROJ_TIME_MONTH;
    QLineEdit* vePROJ_TIME_ALL;
    QCheckBox* CheckBoxInaktiv;
    QCheckBox* CheckBoxAusblenden;
    QCheckBox* CheckBoxGeloescht;
    QGroupBox* GroupBoxPreis;
    ui::DecimalEdit* JvValidateEdit1;
    QGroupBox* RadioGroupPreistyp;
    QButtonGroup* ButtonGroupPreistyp;
    QGroupBox* GroupBoxUnterprojekt;
    QCheckBox* CheckBoxUnterprojekt;
    QComboBox* CB_subpro;
    QPushButton* ButtonNeu;
    QPushButton* ButtonSpeichern;
    QPushButton* ButtonKopieren;
    QPushButton* ButtonLoeschen;
    QPushButton* ButtonDrucken;
    QCheckBox* CheckBoxInaktiveAusblenden;
    QCheckBox* CheckBoxGeloeschteAnzeigen;
    QLineEdit* e_suche;
    QTableView* GridProjekte;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // Shows what the last LoadProjectList read: rows, configuration switches, main projects.
    void listLoaded();
    void showFields();
    void readFields();
    void fillMainProjects();
    void selectProject(int projNr);
    void gridRowChosen(int row);
    // The number of the project in the grid's row, 0 for none.
    int projNrAt(int row) const;

    Variant variant_;
    ProjectMasterData data_;
    ui::ReadOnlyTableModel* model_;
    bool shown_ = false;
    bool movingGrid_ = false;
};

} // namespace hx::projects
