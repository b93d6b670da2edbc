/*
 * Builds the pieces the export windows share: a group of three output radio buttons, the continue
 * and cancel buttons, a save dialog for the target file, and a runner that drives an export under
 * a progress dialog. The runner installs a message presenter that keeps the messages of the run
 * and passes them to the previous presenter only after the progress dialog has been destroyed.
 * Questions are passed on at once. Widgets are created with the given parent; the button layout
 * has no parent and must be placed by the caller.
 */
#include "ExportDialogParts.h"

#include "Messages.h"
#include "TTabellenKalkulation.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
    // The group is parented to the caller's widget rather than to the box.
    choice.group = new QButtonGroup(parent);
    const QString texts[3] = {QStringLiteral("Textdatei"), QStringLiteral("MS Excel"),
                              QStringLiteral("Open Office")};
    for (int i = 0; i < 3; ++i) {
        choice.buttons[i] = new QRadioButton(texts[i], choice.box);
        // Ids equal the array index, so checkedId() gives 0 for text, 1 for xlsx and 2 for ods,
        // and -1 while none is checked.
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
    // Without this, focusing Abbrechen would make it the button that Enter presses.
    buttons.abbruch->setAutoDefault(false);
    // Created without a parent: the caller must add it to a layout of its own, which then owns it.
    buttons.layout = new QHBoxLayout;
    buttons.layout->addWidget(buttons.weiter);
    buttons.layout->addWidget(buttons.abbruch);
    return buttons;
}

QString ChooseExportFile(QWidget* parent, const QString& extension) {
    QFileDialog dialog(parent, QStringLiteral("Horavia Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    // Text files get no proposed folder or name; the dialog starts where QFileDialog starts by
    // default.
    if (extension == QLatin1String("txt")) {
        dialog.setNameFilter(QStringLiteral("Textdateien (*.txt)"));
    } else {
        // Any extension other than "txt" or "ods" gets the xlsx filter.
        dialog.setNameFilter(extension == QLatin1String("ods")
                                 ? QStringLiteral("OpenDocument-Tabellen (*.ods)")
                                 : QStringLiteral("Excel-Tabellen (*.xlsx)"));
        const QString proposed = reports::newExportFileName(extension);
        // The exports folder is created first so that the dialog can open in it.
        QDir().mkpath(QFileInfo(proposed).absolutePath());
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

namespace {

// Keeps the messages of a run and hands them on at its end; questions go on at once.
class HeldMessages : public MessagePresenter {
public:
    // Registers itself as the global presenter for the run; the destructor puts the previous one
    // back, so an exception in the export cannot leave this one installed.
    HeldMessages() : previous_(Messages::presenter()) { Messages::setPresenter(this); }
    ~HeldMessages() override { Messages::setPresenter(previous_); }

    void show(const QString& text, Kind kind) override { held_.push_back({text, kind}); }
    // The export needs the answer now, so it cannot be held; with no previous presenter the
    // default answer stands.
    bool ask(const QString& text, bool defaultAnswer) override {
        return previous_ ? previous_->ask(text, defaultAnswer) : defaultAnswer;
    }
    void release() {
        // The previous presenter goes back first, so messages raised while these are shown go
        // straight through.
        Messages::setPresenter(previous_);
        for (const auto& [text, kind] : held_)
            if (previous_) previous_->show(text, kind);
        held_.clear();
    }

private:
    MessagePresenter* previous_;
    std::vector<std::pair<QString, Kind>> held_;
};

} // namespace

void RunExportWithProgress(QWidget* parent, int minimumMs,
                           const std::function<void(const ExportStep&)>& work) {
    // Declared outside the progress scope so that it outlives the dialog and can release its
    // messages after the dialog is gone.
    HeldMessages messages;
    {
        QProgressDialog progress(QStringLiteral("Die Daten werden exportiert ..."),
                                 QStringLiteral("Abbrechen"), 0, 1, parent);
        progress.setObjectName(QStringLiteral("ExportProgress"));
        // Uses the parent's title, so parent must not be null.
        progress.setWindowTitle(parent->windowTitle());
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(minimumMs);
        // With both switches off, reaching the maximum neither hides nor resets the dialog in the
        // middle of an export.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        work([&progress](int done, int total) {
            // A total of 0 would make the range 0..0, which shows a busy indicator; clamped to 1.
            // With done 5 and total 3, the value is 3.
            progress.setMaximum(std::max(1, total));
            progress.setValue(std::min(done, std::max(1, total)));
            // Returning false tells the export that Abbrechen was pressed.
            return !progress.wasCanceled();
        });
        // The reset hides the dialog; leaving the scope destroys it before the held messages are
        // shown.
        progress.reset();
    }
    messages.release();
}

} // namespace hx::ui
