#include "ExportDialogParts.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ui {

OutputChoice MakeOutputChoice(QWidget* parent) {
    OutputChoice choice;
    choice.box = new QGroupBox(QStringLiteral("Ausgabe"), parent);
    auto* layout = new QVBoxLayout(choice.box);
    choice.group = new QButtonGroup(parent);
    const QString texts[3] = {QStringLiteral("Textdatei"), QStringLiteral("MS Excel"),
                              QStringLiteral("Open Office")};
    for (int i = 0; i < 3; ++i) {
        choice.buttons[i] = new QRadioButton(texts[i], choice.box);
        choice.group->addButton(choice.buttons[i], i);
        layout->addWidget(choice.buttons[i]);
    }
    return choice;
}

ContinueButtons MakeContinueButtons(QWidget* parent) {
    ContinueButtons buttons;
    buttons.weiter = new QPushButton(QStringLiteral("&Weiter"), parent);
    buttons.weiter->setObjectName(QStringLiteral("bWeiter"));
    buttons.weiter->setDefault(true);
    buttons.abbruch = new QPushButton(QStringLiteral("A&bbruch"), parent);
    buttons.abbruch->setObjectName(QStringLiteral("bAbbruch"));
    buttons.abbruch->setAutoDefault(false);
    buttons.layout = new QHBoxLayout;
    buttons.layout->addWidget(buttons.weiter);
    buttons.layout->addWidget(buttons.abbruch);
    return buttons;
}

QString ChooseExportTextFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Horavia Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Textdateien (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<QProgressDialog> MakeExportProgress(QWidget* parent, int minimumMs) {
    auto progress = std::make_unique<QProgressDialog>(QStringLiteral("Die Daten werden exportiert ..."),
                                                      QStringLiteral("Abbrechen"), 0, 1, parent);
    progress->setObjectName(QStringLiteral("ExportProgress"));
    progress->setWindowTitle(parent->windowTitle());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(minimumMs);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}

} // namespace hx::ui
