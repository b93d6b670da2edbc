/*
 * Builds the booking-edit callbacks for the client and the day dialog that uses them. The dialog
 * lists the day's bookings from the shared MonthEvaluation through a booking-grid model. After
 * every insert, change, delete or note, it calls laden_detail_monat, which reloads the
 * evaluation's details and puts the focus back on the same booking, matched by dataNr, or else on
 * the nearest row. A button whose callback is empty is disabled, and every action works on
 * focusedBooking().
 */
#include "TForm_Auswertung_Monat_Detail.h"

#include "BookingGrid.h"
#include "ClientBookingEditor.h"
#include "ClientDataModule.h"
#include "Help.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"
#include "TableModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace hx::evaluation {

MonthDetailDialogs MonthDetailDialogs::forClient(client::TDM1& dm, int userNr, int changeDays) {
    MonthDetailDialogs dialogs;
    // dm is captured by reference, so the TDM1 must outlive the callbacks; userNr and changeDays
    // are copied.
    dialogs.insert = [&dm, userNr, changeDays](QWidget* parent, const QDate& day,
                                               const std::function<void()>& reloadDetail) {
        TFormAuswertung_Insert dialog(ClientBookingEditor(dm, userNr, changeDays), parent);
        dialog.setDay(day);
        // With parent as the context object, reloadDetail runs after each insert while the insert
        // dialog is still open; the connection ends when either object is destroyed.
        QObject::connect(&dialog, &TFormAuswertung_Insert::inserted, parent,
                         [reloadDetail] { reloadDetail(); });
        dialog.exec();
    };
    dialogs.change = [&dm, userNr, changeDays](QWidget* parent, const BookingRef& booking) {
        // The change callback has no reload hook; its caller reloads after exec returns.
        TFormAuswertung_Change dialog(ClientBookingEditor(dm, userNr, changeDays), booking, parent);
        dialog.exec();
    };
    return dialogs;
}

TForm_Auswertung_Monat_Detail::TForm_Auswertung_Monat_Detail(client::TDM1& dm, MonthEvaluation& evaluation,
                                                             const QDate& day, MonthDetailDialogs dialogs,
                                                             QWidget* parent)
    : QDialog(parent), dm_(dm), evaluation_(evaluation), day_(day), dialogs_(std::move(dialogs)),
      model_(NewBookingGridModel(evaluation.details(),
                                 {QStringLiteral("Datum"), QStringLiteral("Minuten"), -1, 40}, this)) {
    buildWindow();
}

void TForm_Auswertung_Monat_Detail::buildWindow() {
    setObjectName(QStringLiteral("TForm_Auswertung_Monat_Detail"));
    setWindowTitle(QStringLiteral("Auswertung Monat Detail"));
    setFixedSize(776, 518);

    cxGrid1 = ui::NewGrid(model_, "cxGrid1", this);
    const int widths[] = {180, 80, 70, 70, 60};
    // Only columns 0 to 4 get fixed widths; any later column keeps the grid's default width.
    for (int column = 0; column < 5; ++column)
        cxGrid1->setColumnWidth(column, widths[column]);

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    bEinfuegen = button(QStringLiteral("Einfügen"), "bEinfuegen");
    bAendern = button(QStringLiteral("Ändern"), "bAendern");
    bLoeschen = button(QStringLiteral("Löschen"), "bLoeschen");
    bSchliessen = button(QStringLiteral("&Schließen"), "bSchliessen");
    sbNotiz = new QToolButton(this);
    sbNotiz->setObjectName(QStringLiteral("sbNotiz"));
    sbNotiz->setText(QStringLiteral("Notiz"));
    sbNotiz->setToolTip(QStringLiteral("Notiz ändern"));
    // Insert and change are enabled only when their callback is set; delete and note stay enabled
    // always.
    bEinfuegen->setEnabled(bool(dialogs_.insert));
    bAendern->setEnabled(bool(dialogs_.change));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bEinfuegen);
    buttons->addWidget(bAendern);
    buttons->addWidget(bLoeschen);
    buttons->addWidget(sbNotiz);
    buttons->addStretch();
    buttons->addWidget(bSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(buttons);

    connect(bEinfuegen, &QPushButton::clicked, this, &TForm_Auswertung_Monat_Detail::bEinfuegenClick);
    connect(bAendern, &QPushButton::clicked, this, &TForm_Auswertung_Monat_Detail::bAendernClick);
    connect(bLoeschen, &QPushButton::clicked, this, &TForm_Auswertung_Monat_Detail::bLoeschenClick);
    connect(sbNotiz, &QToolButton::clicked, this, &TForm_Auswertung_Monat_Detail::sbNotizClick);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row is made current first because the actions read focusedBooking(). A double-click
        // on the note column edits the note; anywhere else it opens the change dialog, but only
        // when that callback exists.
        cxGrid1->setCurrentIndex(index);
        if (index.column() == kNoteColumn)
            sbNotizClick();
        else if (dialogs_.change)
            bAendernClick();
    });
    ui::BindHelpKey(this, ui::HelpTopic::MonthEvaluation);
}

void TForm_Auswertung_Monat_Detail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, not only the first one.
    laden_detail_monat();
}

void TForm_Auswertung_Monat_Detail::laden_detail_monat() {
    const DayBooking* focused = focusedBooking();
    // The dataNr and the row are saved before the reload, because the reload replaces details and
    // leaves the old pointer invalid; 0 stands for no focused booking.
    const int focusedNr = focused ? focused->dataNr : 0;
    const int focusedRow = cxGrid1->currentIndex().row();
    evaluation_.laden_detail_monat(day_);
    model_->reload();
    const auto& details = evaluation_.details();
    // With an empty list no row is selected.
    if (details.empty()) return;
    const auto same = std::find_if(details.begin(), details.end(),
                                   [&](const DayBooking& b) { return b.dataNr == focusedNr; });
    const int row = same != details.end() ? int(same - details.begin())
                                          : std::clamp(focusedRow, 0, int(details.size()) - 1);
    cxGrid1->setCurrentIndex(model_->index(row, 0));
}

const DayBooking* TForm_Auswertung_Monat_Detail::focusedBooking() const {
    const int row = cxGrid1->currentIndex().row();
    const auto& details = evaluation_.details();
    // The returned pointer points into details and holds only until the next laden_detail_monat.
    return row >= 0 && row < int(details.size()) ? &details[row] : nullptr;
}

void TForm_Auswertung_Monat_Detail::bEinfuegenClick() {
    dialogs_.insert(this, day_, [this] { laden_detail_monat(); });
    // The list is read once more after the insert dialog closes, besides the reloads after each
    // insert.
    laden_detail_monat();
}

void TForm_Auswertung_Monat_Detail::bAendernClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    dialogs_.change(this, booking->ref());
    laden_detail_monat();
}

void TForm_Auswertung_Monat_Detail::bLoeschenClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    // The list is read again only when buchung_loeschen reports success.
    if (evaluation_.buchung_loeschen(*booking)) laden_detail_monat();
}

void TForm_Auswertung_Monat_Detail::sbNotizClick() {
    const DayBooking* booking = focusedBooking();
    if (!booking) return;
    // Opens the note of the booking's dataNr on the data module's transaction; the reload
    // afterwards shows the changed note in the list.
    TFormNotiz note(dm_.IBTransaction1, booking->projectName, booking->dataNr, this);
    note.exec();
    laden_detail_monat();
}

} // namespace hx::evaluation
