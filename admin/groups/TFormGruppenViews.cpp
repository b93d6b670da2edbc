/*
 * Builds the modal visibility dialog: a table of square check cells over a VisibilityMatrixModel
 * of the group graph held by this dialog's own GroupAdministration, with "Speichern" and
 * "Abbrechen" below it. The constructor loads the stored visibility pairs before it creates the
 * model, so the model's first refresh already shows them. Saving goes through GroupAdministration:
 * success closes the dialog with accept, and a failure that reports a change elsewhere redraws the
 * matrix from the graph.
 */
#include "TFormGruppenViews.h"

#include "Help.h"
#include "RotatedHeaderView.h"
#include "VisibilityMatrixModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hx::admin::groups {

namespace {
// Used for both header section sizes, so every check cell is a 22-pixel square and the turned
// column names fit the narrow columns.
constexpr int kCellSize = 22;
}

TFormGruppenViews::TFormGruppenViews(AdminSession& session, QWidget* parent)
    : QDialog(parent), groups_(session) {
    setObjectName(QStringLiteral("TFormGruppenViews"));
    setWindowTitle(QStringLiteral("Gruppen Sichtbarkeiten/Hierarchien"));
    ui::BindHelpKey(this, ui::HelpTopic::Groups);
    setSizeGripEnabled(true);
    resize(807, 574);
    auto* main = new QVBoxLayout(this);
    Matrix = new QTableView(this);
    Matrix->setObjectName(QStringLiteral("Matrix"));
    // The rotated header must be set before the resize mode and section size below, which
    // otherwise would go to the default header that this call replaces.
    Matrix->setHorizontalHeader(new RotatedHeaderView(Matrix));
    Matrix->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Matrix->horizontalHeader()->setDefaultSectionSize(kCellSize);
    Matrix->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Matrix->verticalHeader()->setDefaultSectionSize(kCellSize);
    Matrix->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Matrix->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells change only through their check indicator (setData with CheckStateRole), never through
    // an editor.
    Matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    main->addWidget(Matrix);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    Button1 = new QPushButton(QStringLiteral("&Speichern"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BExit = new QPushButton(QStringLiteral("&Abbrechen"), this);
    BExit->setObjectName(QStringLiteral("BExit"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(BExit);
    // With auto-default off, neither button becomes the dialog's default, so Enter alone neither
    // saves nor cancels.
    for (QPushButton* b : {Button1, BExit})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFormGruppenViews::SaveVisibility);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);

    // A failed load shows an empty matrix and is never saved over the stored pairs.
    Button1->setEnabled(groups_.LoadVisibility());
    // Created after the load so its constructor's RefreshMatrix reads the loaded graph; the dialog
    // is its parent and owns it.
    model_ = new VisibilityMatrixModel(groups_.graph(), this);
    Matrix->setModel(model_);
}

// The matrix reads the group graph while it is hidden on destruction: it goes before the graph.
TFormGruppenViews::~TFormGruppenViews() {
    // Deleting the view also takes it out of the dialog's children, so the later QObject cleanup
    // does not delete it a second time.
    delete Matrix;
}

void TFormGruppenViews::SaveVisibility() {
    // Any other failure leaves the matrix as edited, so the user can try again or cancel.
    if (groups_.SaveVisibility())
        accept();
    else if (groups_.changedElsewhere())
        model_->RefreshMatrix(); // the current pairs, as the message says
}

} // namespace hx::admin::groups
