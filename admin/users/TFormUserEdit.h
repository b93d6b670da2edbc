#pragma once

#include "DecimalEdit.h"
#include "UserAdministration.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace hx::admin::users {

// A button showing a colour 0x00BBGGRR; its menu offers a palette and the full colour dialog.
class ColorButton : public QWidget {
    Q_OBJECT
public:
    ColorButton(const QString& caption, QWidget* parent = nullptr);
    int color() const { return color_; }
    void setColor(int color);
    QToolButton* button() const { return button_; }

    static QColor toQColor(int color);
    static int fromQColor(const QColor& color);

signals:
    void colorChanged(int color);

private:
    QToolButton* button_;
    int color_ = 0;
};

// "User bearbeiten": every setting of one user. Saving closes the dialog only when the user was
// saved; a refusal or an error keeps the input.
class TFormUserEdit : public QDialog {
    Q_OBJECT
public:
    TFormUserEdit(UserAdministration& users, int userNr, QWidget* parent = nullptr);
    bool loaded() const { return loaded_; }

    // Fills the fields; read false shows the values the administration already holds.
    void LoadUserForEdit(bool read = true);
    void SaveUser();

    QLineEdit* Edit1_UserNr;
    QLineEdit* Edit2_UserName;
    QLineEdit* Edit3_UserPass; // a new password; empty keeps the stored one
    QLineEdit* Edit4_UserNameFull;
    std::array<QLineEdit*, 7> workFrom, workTo;
    std::array<QSpinBox*, 7> pause;
    QComboBox* ComboBoxGroup;
    QComboBox* ComboBoxLang;
    QCheckBox* CheckBox_Admin;
    QCheckBox* CheckBox_statadmin;
    QCheckBox* cb_UserEditAuswerten;
    QCheckBox* CheckBox_Pr_Anlage;
    QCheckBox* CheckBox_SeeAll;
    QCheckBox* cbFax;
    QCheckBox* CheckBox_Active;
    QCheckBox* cbUSER_AUTONOTIZ;
    QCheckBox* cbUSER_AUTONOTIZ2;
    QSpinBox* vePROJ_ASK_TIME;
    QSpinBox* veCHANGE_DAYS;
    QCheckBox* cbUSER_L_AUTOANMELDUNG;
    QComboBox* ComboBox3;
    QCheckBox* cbTerminplaner;
    QCheckBox* cbTermine;
    QCheckBox* cbKalenderDock;
    QCheckBox* cbUSER_L_tagessoll;
    QCheckBox* cbUSER_L_monatssoll;
    ui::DecimalEdit* veUSER_N_STUNDENSATZ;
    QCheckBox* cbInaktiv;
    ColorButton* JvColorButtonVor;
    ColorButton* JvColorButtonHinter;
    QLabel* LabelSample;
    QLabel* LabelUserStatus;
    QLabel* LabelProj;

private:
    void updateSample();

    UserAdministration& users_;
    int userNr_;
    bool loaded_ = false;
};

} // namespace hx::admin::users
