#pragma once

#include <QDialog>

namespace hx::ui {

// "über Horavia": product, version, client library and maker.
class TFormInfo : public QDialog {
    Q_OBJECT
public:
    enum class Program { Client, Admin };
    explicit TFormInfo(Program program, QWidget* parent = nullptr);

    QString versionLine() const;
    QString clientLibraryLine() const;

private:
    QString versionLine_;
    QString clientLibraryLine_;
};

} // namespace hx::ui
