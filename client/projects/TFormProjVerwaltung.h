#pragma once

#include "ProjectAssignment.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::client {

class TDM1;

// "Projekte verwalten": the projects the user may still take on the left, his own projects with
// their shortcuts on the right. Modal; Esc closes it. The main window refills its project list
// afterwards.
class TFormProjVerwaltung : public QDialog {
    Q_OBJECT
public:
    TFormProjVerwaltung(TDM1& dm, int userNr, QWidget* parent = nullptr);
    ~TFormProjVerwaltung() override;

    ProjectAssignment& assignment() { return assignment_; }

    // The selected available project becomes the user's own.
    void AssignProject();
    // The selected own project is given back.
    void UnassignProject();
    // The text chosen in CB_shortcut becomes the selected own project's shortcut.
    void SetShortcut();

    QTableView* GridVerfuegbar;
    QTableView* GridEigene;
    QLineEdit* JvEditSuche;
    QPushButton* ButtonHinzufuegen;
    QPushButton* ButtonEntfernen;
    QPushButton* ButtonSchliessen;
    QComboBox* CB_shortcut;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // Reads both lists again and keeps the selected rows where they were; ownNr selects that
    // own project instead.
    void reload(int ownNr = 0);
    void showSearchResult();
    void showSelectedShortcut();
    int ownRowOf(int projNr) const;

    ProjectAssignment assignment_;
    ui::ReadOnlyTableModel* availableModel_;
    ui::ReadOnlyTableModel* ownModel_;
};

} // namespace hx::client
