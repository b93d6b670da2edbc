#pragma once

#include "SheetCells.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hx::reports {

class TTabellen;

// Edges of a border pair.
enum Kante : std::uint8_t { KanteLinks = 1, KanteRechts = 2, KanteOben = 4, KanteUnten = 8 };

// Edges (Kante flags) and their line: 0 continuous, 1 dotted, 2 dashed, 3 double, 4 dash-dot,
// 5 dash-dot-dot, 6 slanted dash-dot, 7 none, 8 hair, 9 dash-dot, 10 continuous.
struct Rand {
    std::uint8_t kanten = 0;
    std::uint8_t linie = 0;
};

// Cell types of zelle_schreiben.
enum Zellentyp {
    ZelleText = 0,
    ZelleWaehrung = 1,
    ZelleZahl2 = 2,
    ZelleGanzzahl = 3,
    ZelleFormel = 4,
    ZelleZahl5 = 5
};

// Fills a new spreadsheet file and hands it to the user, who sees it in the desktop's spreadsheet
// application: construct with the back-end, starten, zelle_schreiben for every cell,
// optionally blatt_benennen and blatt_neu, abschliessen.
//
// Cells may come in any order within the last 512 rows of the current sheet; rows further back
// are already in the file (a cell for one of them ends the export with a message). A sheet's name
// is taken when its first rows go out or when the next sheet begins.
//
// A failure (the file cannot be written) is shown once through the messages; the export then
// stops, the operations do nothing more and abschliessen gives false. The program goes on.
class TTabellenKalkulation {
public:
    enum Backend { OOCalc = 0, MSExcel = 1, ExcelDatei = 2 };

    // backend: 0 OpenDocument (.ods), 1 and 2 Office Open XML (.xlsx). Without a file name the
    // document is written to a new file in the exports folder (Dokumente/Horavia-Exporte).
    explicit TTabellenKalkulation(int backend, QString fileName = {});
    ~TTabellenKalkulation();
    TTabellenKalkulation(const TTabellenKalkulation&) = delete;
    TTabellenKalkulation& operator=(const TTabellenKalkulation&) = delete;

    bool starten();
    // row and column are 1-based. style: three '0'/'1' for bold, italic, underlined. Colours
    // 0x00BBGGRR, background -1 for none. An empty text gives an empty (styled) cell of any type.
    void zelle_schreiben(int zeile, int spalte, const std::vector<Rand>& raender, int hintergrund,
                         const QString& stil, const QString& schriftart, int schriftgroesse, int schriftfarbe,
                         int zellentyp, const QString& text);
    void blatt_benennen(const QString& name);
    void blatt_neu(const QString& name);
    // Completes the file and opens it with the desktop's application. False when the file could
    // not be written (shown already).
    bool abschliessen();
    // Drops the document: nothing is written, nothing opened.
    void beenden();

    const QString& dateiname() const { return fileName_; }
    bool fehlgeschlagen() const { return failed_; }

    static constexpr int kRowWindow = 512;

private:
    int styleIndex(const CellStyle& style);
    void fail(const QString& detail);
    bool flushRows(int keep);
    bool beginSheetInFile();
    double numberAt(int row, int column) const;
    void remember(int row, int column, double value);
    QString uniqueSheetName(QString name) const;

    std::unique_ptr<TTabellen> backend_;
    QString fileName_;
    QString partName_;
    std::vector<CellStyle> styles_;
    std::vector<QString> usedNames_;
    QString sheetName_;
    bool sheetInFile_ = false;
    int flushedThrough_ = -1; // last row of the current sheet that is in the file
    std::map<int, std::vector<SheetCell>> rows_;
    std::vector<std::vector<double>> numbers_; // per column, per row: the numbers of the sheet
    int lastStyle_ = -1;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
};

// Whether the desktop has an application for each kind of document: four '1'/'0' flags, "1111"
// when everything is there. Character 1 text documents (Word, Writer), 2 .xlsx (Excel),
// 3 and 4 .ods (OpenOffice/LibreOffice Calc).
QString office_verfuegbar();

// The one way a finished document reaches the user's application. The programs install the
// desktop's opener (window library); tests install their own. Gives whether it could be opened.
using DocumentOpener = std::function<bool(const QString& fileName)>;
void setDocumentOpener(DocumentOpener opener);
bool openDocument(const QString& fileName);

// A new file name in the exports folder: "Horavia-Export 2024-03-05 14.30.12.xlsx".
QString newExportFileName(const QString& extension);

} // namespace hx::reports
