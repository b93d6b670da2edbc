#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace hx::ui {

// The help window: a help page of the program's own, with its links, "&Zurück", "&Vor" and
// "&Schließen" (Esc). It does not block the window it belongs to.
class TFormHilfe : public QDialog {
    Q_OBJECT
public:
    explicit TFormHilfe(QWidget* parent);

    // Shows the page (an existing, readable HTML file).
    void showPage(const QString& path);
    // The file shown.
    QString page() const;

    QTextBrowser* Browser;
    QPushButton* ButtonZurueck;
    QPushButton* ButtonVor;
    QPushButton* ButtonSchliessen;
};

} // namespace hx::ui
