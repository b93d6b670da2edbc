#pragma once

#include "SheetCells.h"

#include <QString>
#include <vector>

namespace hx::reports {

// A spreadsheet file format. The engine hands it the sheets one after the other and each sheet's
// rows in ascending order; the styles grow while the cells come. Every operation gives false with
// a German description in *error when the file cannot be written.
class TTabellen {
public:
    virtual ~TTabellen() = default;
    virtual QString endung() const = 0; // file name extension
    virtual bool starten(const QString& fileName, const std::vector<CellStyle>& styles, QString* error) = 0;
    // Begins the next sheet; the rows that follow belong to it.
    virtual bool blatt_neu(const QString& name, QString* error) = 0;
    virtual bool zeile_schreiben(int row, const std::vector<SheetCell>& cells, QString* error) = 0;
    // Completes the file.
    virtual bool anzeigen(QString* error) = 0;
    // Gives up the file; what was written of it is removed.
    virtual void beenden() = 0;
};

// Office Open XML workbook (.xlsx), as Microsoft Excel and LibreOffice Calc open it.
class TMSExcel : public TTabellen {
public:
    TMSExcel();
    ~TMSExcel() override;
    QString endung() const override { return QStringLiteral("xlsx"); }
    bool starten(const QString& fileName, const std::vector<CellStyle>& styles, QString* error) override;
    bool blatt_neu(const QString& name, QString* error) override;
    bool zeile_schreiben(int row, const std::vector<SheetCell>& cells, QString* error) override;
    bool anzeigen(QString* error) override;
    void beenden() override;

private:
    struct Impl;
    Impl* d_;
};

// OpenDocument spreadsheet (.ods), as LibreOffice Calc opens it.
class TOOCalc : public TTabellen {
public:
    TOOCalc();
    ~TOOCalc() override;
    QString endung() const override { return QStringLiteral("ods"); }
    bool starten(const QString& fileName, const std::vector<CellStyle>& styles, QString* error) override;
    bool blatt_neu(const QString& name, QString* error) override;
    bool zeile_schreiben(int row, const std::vector<SheetCell>& cells, QString* error) override;
    bool anzeigen(QString* error) override;
    void beenden() override;

private:
    struct Impl;
    Impl* d_;
};

} // namespace hx::reports
