/*
 * Shows one user's bookings of one day in a grid and lets an administrator edit them. laden reads
 * the bookings on the session's IBTransaction1 into bookings_, whose order matches the grid rows,
 * so focused() can map the current row back to a booking. Insert, change, note and delete go
 * through access_, which supplies the editor, the note transaction and the delete, and each action
 * reloads the list afterwards. Without edit rights the three buttons are hidden and double-clicks
 * do nothing.
 */
#include "TFormAuswert1Detail.h"

#include "AdminSession.h"
#include "Messages.h"
#include "TFormAuswertung_Change.h"
#include "TFormAuswertung_Insert.h"
#include "TFormNotiz.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::evaluation {

namespace {
// Indexes of the grid's columns, in the order of its headers; only kMinuten is numeric.
enum Column { kProjekt, kDatum, kVon, kBis, kMinuten, kArt, kNotiz, kUserAenderung };
}

TFormAuswert1Detail::TFormAuswert1Detail(AdminSession& session, int userNr, const QDate& day, QWidget* parent)
    : QDialog(parent), session_(session), access_(session, userNr), userNr_(userNr), day_(day) {
    setObjectName(QStringLiteral("TFormAuswert1Detail"));
    setWindowTitle(QStringLiteral("Auswertung Detail"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(851, 420);
    auto* layout = new QVBoxLayout(this);
    grid = std::make_unique<EvaluationGrid>(
        QStringList{QStringLiteral("Projekt"), QStringLiteral("Datum"), QStringLiteral("Zeit von"),
                    QStringLiteral("Zeit bis"), QStringLiteral("Minuten"), QStringLiteral("Art"),
                    QStringLiteral("Notiz"), QStringLiteral("User Änderung")},
        QSet<int>{kMinuten}, "cxGrid1", this);
    layout->addWidget(grid->view());
    auto* buttons = new QHBoxLayout;
    bEinfuegen = new QPushButton(QStringLiteral("&Einfügen"), this);
    bAendern = new QPushButton(QStringLiteral("&Ändern"), this);
    bLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    auto* close = new QPushButton(QStringLiteral("&Schließen"), this);
    for (QPushButton* b : {bEinfuegen, bAendern, bLoeschen}) {
        buttons->addWidget(b);
        // The buttons are hidden rather than disabled. The double-click handler checks mayEdit
        // itself, since the grid stays usable either way.
        b->setVisible(access_.mayEdit());
    }
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(bEinfuegen, &QPushButton::clicked, this, &TFormAuswert1Detail::EinfuegenClick);
    connect(bAendern, &QPushButton::clicked, this, &TFormAuswert1Detail::AendernClick);
    connect(bLoeschen, &QPushButton::clicked, this, &TFormAuswert1Detail::LoeschenClick);
    connect(grid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!access_.mayEdit()) return;
        // A double-click on the note cell edits the note; a double-click on any other cell edits
        // the booking.
        if (index.column() == kNotiz)
            NotizClick();
        else
            AendernClick();
    });
}

void TFormAuswert1Detail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Loads once, on the first show.
    laden();
}

void TFormAuswert1Detail::laden() {
    std::vector<DetailBooking> rows;
    // On a failed read neither bookings_ nor the grid changes, so the two stay in step.
    if (!runOperation(
            session_.IBTransaction1,
            Failure::report(QStringLiteral("(Fehler 959) Userprojekte können nicht gelesen werden!")),
            [&] { rows = LoadDetailBookings(session_.IBTransaction1, userNr_, day_); }))
        return;
    bookings_ = std::move(rows);
    std::vector<QStringList> texts;
    for (const DetailBooking& b : bookings_)
        texts.push_back({b.booking.projectName.left(40),
                         b.booking.dateFrom.toString(QStringLiteral("dd.MM.yyyy")),
                         b.booking.timeFrom.toString(QStringLiteral("HH:mm:ss")),
                         b.booking.timeTo.toString(QStringLiteral("HH:mm:ss")),
                         QString::number(b.booking.minutes), b.mark, b.booking.text.left(100), b.changedBy});
    grid->setRows(std::move(texts));
}

const DetailBooking* TFormAuswert1Detail::focused() const {
    const int row = grid->currentRow();
    // The pointer is valid only until the next laden replaces bookings_, so each caller takes what
    // it needs before reloading.
    return row < 0 ? nullptr : &bookings_[row];
}

void TFormAuswert1Detail::EinfuegenClick() {
    const auto editor = access_.editor();
    // No editor means no edit rights, and nothing opens.
    if (!editor) return;
    hx::evaluation::TFormAuswertung_Insert insert(*editor, this);
    insert.setDay(day_);
    // Each insert reloads the list while the dialog stays open, and one more load follows when it
    // closes.
    connect(&insert, &hx::evaluation::TFormAuswertung_Insert::inserted, this, &TFormAuswert1Detail::laden);
    insert.exec();
    laden();
}

void TFormAuswert1Detail::AendernClick() {
    const DetailBooking* booking = focused();
    if (!booking) return;
    const auto editor = access_.editor();
    if (!editor) return;
    hx::evaluation::TFormAuswertung_Change change(*editor, booking->booking.ref(), this);
    change.exec();
    laden();
}

void TFormAuswert1Detail::NotizClick() {
    const DetailBooking* booking = focused();
    if (!booking) return;
    db::Transaction* transaction = access_.noteTransaction();
    // No note transaction means nothing opens.
    if (!transaction) return;
    hx::evaluation::TFormNotiz note(*transaction, booking->booking.projectName, booking->booking.dataNr, this,
                                    hx::evaluation::EditVariant::Admin);
    note.exec();
    laden();
}

void TFormAuswert1Detail::LoeschenClick() {
    const DetailBooking* booking = focused();
    if (!booking) return;
    // The question defaults to no. After the delete call the list is read again.
    if (!Messages::ask(QStringLiteral("Datensatz löschen?"), false)) return;
    access_.deleteBooking(booking->booking.dataNr);
    laden();
}

} // namespace hx::admin::evaluation
