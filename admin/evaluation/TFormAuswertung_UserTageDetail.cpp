/*
 * Shows one user's bookings of the period and lets an administrator with edit rights insert,
 * change, annotate and delete them through the admin variants of the booking dialogs.
 * UserDayDetail holds the list and the access rights; each editing action opens its dialog modally
 * and then calls laden, which reloads the list and redraws the grid while keeping the focused row
 * where it can. Printing and export work from the list as last loaded.
 */
#include "TFormAuswertung_UserTageDetail.h"

#include "Help.h"
#include "Messages.h"
#include "ReportPrinter.h"
#include "ShowExport.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

TFormAuswertung_UserTageDetail::TFormAuswertung_UserTageDetail(AdminSession& session, const Period& period,
                                                               int userNr, const QString& userName,
                                                               QWidget* parent)
    : QDialog(parent), detail_(session, period, userNr, userName) {
    setObjectName(QStringLiteral("TFormAuswertung_UserTageDetail"));
    setWindowTitle(detail_.caption());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1114, 569);
    auto* layout = new QVBoxLayout(this);
    grid = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Datum"), QStringLiteral("User Name"), QStringLiteral("Projekt"),
                    QStringLiteral("Zeit von"), QStringLiteral("Zeit bis"), QStringLiteral("Art"),
                    QStringLiteral("Minuten"), QStringLiteral("Notiz"), QStringLiteral("User Änderung")},
        QSet<int>{kMinuten}, "cxGrid1", this);
    grid->view()->setColumnWidth(kNotiz, 360);
    layout->addWidget(grid->view());

    auto* buttons = new QHBoxLayout;
    const DetailControls controls = MakeDetailControls(this);
    bDrucken = controls.drucken;
    bExport = controls.exportieren;
    CheckBoxNotizen = controls.notizen;
    bEinfuegen = new QPushButton(QStringLiteral("&Einfügen"), this);
    bEinfuegen->setObjectName(QStringLiteral("bEinfuegen"));
    bAendern = new QPushButton(QStringLiteral("&Ändern"), this);
    bAendern->setObjectName(QStringLiteral("bAendern"));
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    bLoeschen->setObjectName(QStringLiteral("bLoeschen"));
    buttons->addWidget(bDrucken);
    buttons->addWidget(bExport);
    buttons->addWidget(CheckBoxNotizen);
    buttons->addStretch();
    // All three editing buttons follow the same mayEdit check; the double-click handler below
    // checks it again, because a double-click does not pass through the disabled buttons.
    for (QPushButton* b : {bEinfuegen, bAendern, bLoeschen}) {
        buttons->addWidget(b);
        b->setEnabled(detail_.access().mayEdit());
    }
    buttons->addSpacing(16);
    buttons->addWidget(controls.schliessen);
    layout->addLayout(buttons);

    connect(bDrucken, &QPushButton::clicked, this, &TFormAuswertung_UserTageDetail::DruckenClick);
    connect(bExport, &QPushButton::clicked, this, &TFormAuswertung_UserTageDetail::ExportClick);
    connect(bEinfuegen, &QPushButton::clicked, this, &TFormAuswertung_UserTageDetail::EinfuegenClick);
    connect(bAendern, &QPushButton::clicked, this, &TFormAuswertung_UserTageDetail::AendernClick);
    connect(bLoeschen, &QPushButton::clicked, this, &TFormAuswertung_UserTageDetail::LoeschenClick);
    connect(grid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!detail_.access().mayEdit()) return;
        // A double-click on the Notiz column opens the note dialog, on any other column the change
        // dialog, both for the focused booking.
        if (index.column() == kNotiz)
            NotizClick();
        else
            AendernClick();
    });
    ui::BindHelpKey(this, ui::HelpTopic::AdminPeriodEvaluation);
}

void TFormAuswertung_UserTageDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    laden();
}

void TFormAuswertung_UserTageDetail::laden() {
    detail_.load();
    showRows();
}

void TFormAuswertung_UserTageDetail::showRows() {
    // The current row is read before setRows replaces the rows, then selected again and clamped to
    // the new last row; row 7 of a list that shrinks to 5 rows selects row 4.
    const int row = grid->currentRow();
    std::vector<QStringList> texts;
    for (const PeriodBooking& b : detail_.bookings())
        texts.push_back({b.day.toString(QStringLiteral("dd.MM.yyyy")), b.userName, b.projectName,
                         b.zeitVon.toString(QStringLiteral("HH:mm:ss")),
                         b.zeitBis.toString(QStringLiteral("HH:mm:ss")), b.manuell, Hours(b.minutes), b.text,
                         b.changedBy});
    const int count = int(texts.size());
    grid->setRows(std::move(texts));
    // The row worked on stays focused.
    if (row > 0 && count > 0) grid->view()->selectRow(std::min(row, count - 1));
}

// The pointer refers into detail_.bookings(), so it holds only until the next laden or delete
// replaces that list; callers take what they need from it before opening a dialog.
const PeriodBooking* TFormAuswertung_UserTageDetail::focused() const {
    const int row = grid->currentRow();
    // A current row of -1 means no focus and gives null, which every caller checks.
    return row < 0 ? nullptr : &detail_.bookings()[row];
}

DetailReport TFormAuswertung_UserTageDetail::report() const {
    return detail_.report(CheckBoxNotizen->isChecked());
}

void TFormAuswertung_UserTageDetail::DruckenClick() {
    const DetailReport r = report();
    ui::PrintReport(r.layout, r.table, r.header, this);
}

void TFormAuswertung_UserTageDetail::EinfuegenClick() {
    // Without an editor from the access rights nothing opens.
    const auto editor = detail_.access().editor();
    if (!editor) return;
    hx::evaluation::TFormAuswertung_Insert insert(*editor, this);
    // Inserting needs no focused booking; a focused one only presets the day of the new booking.
    if (const PeriodBooking* booking = focused()) insert.setDay(booking->day);
    // Each insertion the dialog signals reloads the list while it stays open, and the list is read
    // once more after it closes.
    connect(&insert, &hx::evaluation::TFormAuswertung_Insert::inserted, this,
            &TFormAuswertung_UserTageDetail::laden);
    insert.exec();
    laden();
}

void TFormAuswertung_UserTageDetail::AendernClick() {
    const PeriodBooking* booking = focused();
    if (!booking) return;
    const auto editor = detail_.access().editor();
    if (!editor) return;
    // The reference is copied out of the booking before the dialog runs, because laden afterwards
    // replaces the list the pointer points into.
    const hx::evaluation::BookingRef ref{booking->dataNr,  booking->day,    booking->zeitVon,
                                         booking->zeitBis, booking->projNr, booking->projectName};
    hx::evaluation::TFormAuswertung_Change change(*editor, ref, this);
    change.exec();
    laden();
}

void TFormAuswertung_UserTageDetail::NotizClick() {
    const PeriodBooking* booking = focused();
    if (!booking) return;
    // The note dialog works on the transaction from noteTransaction(); when that is null nothing
    // opens.
    db::Transaction* transaction = detail_.access().noteTransaction();
    if (!transaction) return;
    hx::evaluation::TFormNotiz note(*transaction, booking->projectName, booking->dataNr, this,
                                    hx::evaluation::EditVariant::Admin);
    note.exec();
    laden();
}

void TFormAuswertung_UserTageDetail::LoeschenClick() {
    const PeriodBooking* booking = focused();
    if (!booking) return;
    // Deletes only after the question is confirmed; the grid is then redrawn from detail_ without
    // reading the database again.
    if (!Messages::ask(QStringLiteral("Datensatz löschen?"), false)) return;
    detail_.deleteBooking(booking->dataNr);
    showRows();
}

void TFormAuswertung_UserTageDetail::ExportClick() {
    exporting::ExportRequest r;
    // This mode adds the user name column after the date, which the user-project export leaves
    // out.
    r.mode = exporting::ModeUserDayDetail;
    r.exportFrom = detail_.period().von.toString(QStringLiteral("dd.MM.yyyy"));
    r.exportTo = detail_.period().bis.toString(QStringLiteral("dd.MM.yyyy"));
    r.employeeName = detail_.userName();
    r.withNotes = CheckBoxNotizen->isChecked();
    r.bookings = &detail_.bookings();
    exporting::ShowExport(this, detail_.session(), std::move(r));
}

} // namespace hx::admin::evaluation
