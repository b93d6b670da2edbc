#pragma once

#include "DayStatistics.h"
#include "EvaluationGrid.h"

#include <QDialog>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace hx::evaluation {
class ProjectHoursChart;
}
namespace hx::admin {
class AdminSession;
}

namespace hx::admin::evaluation {

// "Tagesauswertung": one day of the company. "Gesamt" lists every evaluated user's hours, costs
// and pause deduction, "User" one user's hours per project with a pie chart; "&Details" opens the
// user's bookings of the day. Both pages show the same day: a change of either calendar, month
// box or year box moves the other page along. Modal; Esc closes.
class TFormAuswert1 : public QDialog {
    Q_OBJECT
public:
    enum Page { Gesamt, User };

    TFormAuswert1(AdminSession& session, QWidget* parent = nullptr);

    QDate day() const;
    int userNr() const;
    QString userName() const;
    void laden_gesamt();
    void laden();
    void DetailsClick();

    QTabWidget* PageControl1;
    QCalendarWidget* Calendar2; // "Gesamt"
    QCalendarWidget* Calendar1; // "User"
    QComboBox* monthBoxes[2];
    QComboBox* yearBoxes[2];
    QLabel* L_stunden;
    QLabel* L_kosten;
    QLabel* L_pausen;
    QComboBox* ComboBox1; // user
    QLabel* lSumStdUser;
    QLabel* LabelPausenNicht;
    QPushButton* bDetails;
    std::unique_ptr<EvaluationGrid> gridGesamt;
    std::unique_ptr<EvaluationGrid> gridUser;
    hx::evaluation::ProjectHoursChart* chart;

    // Esc and "&Schließen": a load still running is cancelled, then the window closes.
    void reject() override;
    bool loading() const { return loader_.running(); }
    // The window has read its lists and its first page.
    bool ready() const { return ready_ && !loader_.running(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void setDay(const QDate& day);
    void loadPage();

    AdminSession& session_;
    EvaluationLoader loader_;
    QWidget* body_;
    DayOverview overview_;
    UserDay userDay_;
    bool shown_ = false;
    bool listed_ = false; // the user box is filled
    bool ready_ = false;
    bool syncing_ = false;
};

} // namespace hx::admin::evaluation
