#pragma once

#include "Configuration.h"
#include "DecimalEdit.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace hx::admin::configuration {

// "Horavia Konfiguration": the configuration row, one page per entry of the tree on the left.
// "Übernehmen" saves and stays, "OK" saves and closes, "Abbrechen" and Esc close without saving.
// A refused or failed save keeps the window open with its input.
class TFormKonfiguration : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonfiguration(AdminSession& session, QWidget* parent = nullptr);
    bool loaded() const { return loaded_; }
    Configuration& data() { return configuration_; }

    // Fills the fields; read false shows the values the configuration already holds.
    void LoadConfiguration(bool read = true);
    // Saves the input; false when refused or failed.
    bool speichern();
    // Shows the page of a tree entry counted over the whole tree (0 Firmendaten ... 4 Sonstiges).
    void showPage(int entry);

    QTreeWidget* TreeView1;
    QStackedWidget* Pages;
    // Firmendaten
    std::array<QLineEdit*, 12> company; // Edit1, Edit2, Edit3, MaskEditKonfLand, Edit5 ... Edit12
    QLineEdit* MaskEditKonfLand;
    // User
    QSpinBox* veAskProj;
    QSpinBox* veChangeDays;
    std::array<QLineEdit*, 7> workFrom, workTo;
    std::array<QSpinBox*, 7> pause;
    QCheckBox* cbKONF_L_USER_AUTOANMELDUNG;
    QCheckBox* cbKONF_USER_PERSKOSTEN;
    QCheckBox* cbKONF_USER_AUTOPAUSE;
    std::array<ui::DecimalEdit*, 3> pauseFrom; // veKONF_USER_AUTOP1_AB ...
    std::array<QSpinBox*, 3> pauseMinutes;    // veKONF_USER_AUTOP1 ...
    QCheckBox* cbKONF_USER_AUTOPFR;
    QSpinBox* veKONF_USER_AUTOPFRM;
    // Projekte
    QCheckBox* cbProjPreis;
    QCheckBox* cb_SUMGES;
    ui::DecimalEdit* veTimeTag;
    ui::DecimalEdit* veTimeWoche;
    QCheckBox* cbZeitenSum;
    QCheckBox* cbsubproj;
    QSpinBox* veTimeMonth;
    QSpinBox* veTimeAll;
    // Sonstiges
    QComboBox* ComboBoxLang;
    QCheckBox* cbKonfSingleUser;
    QCheckBox* cbKONF_L_SHOW_TAGESZEIT;
    QCheckBox* cbFax;
    QLineEdit* eFaxDir;
    QSpinBox* seFaxTimer;
    QCheckBox* cxReminder;
    QSpinBox* seTerminDauer;
    QCheckBox* cxTerminFrei;

    QPushButton* ButtonUebernehmen;
    QPushButton* ButtonOK;
    QPushButton* ButtonAbbrechen;

private:
    void applyPauseRule();
    void collect();
    void watchChanges();

    Configuration configuration_;
    bool loaded_ = false;
    bool filling_ = false;
};

} // namespace hx::admin::configuration
