/*
 * Writes an OpenDocument spreadsheet (.ods) for the TTabellen interface. starten only records the
 * target name and a pointer to the caller's style list. blatt_neu opens one temporary file per
 * sheet, and zeile_schreiben appends each row's XML to the newest sheet's file. anzeigen builds
 * content.xml in another temporary file: first the automatic styles, read from the style list as
 * it stands at that moment, then each sheet body copied in order. It zips this with the mimetype,
 * styles, meta and manifest parts. beenden, or a successful anzeigen, drops all temporary files.
 */
#include "TTabellen.h"

#include "AtomicFile.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <memory>
#include <zip.h>

namespace hx::reports {

namespace {

// Replaces the four XML special characters with entities. Apostrophes are left as they are,
// because every attribute written here is in double quotes.
void escapeInto(QString& out, const QString& text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
}

// Does the same escaping into a fresh string, for values passed through arg().
QString escaped(const QString& text) {
    QString out;
    escapeInto(out, text);
    return out;
}

// Paragraphs of a text cell: line breaks, tabs and runs of spaces as the format wants them.
void paragraphsInto(QString& out, const QString& text) {
    out += QLatin1String("<text:p>");
    int spaces = 0;
    // Spaces are counted and written only when a non-space character, a line break or the end
    // follows. At a paragraph start, all of them go into a text:s element; elsewhere the first is
    // literal and the rest are counted, because the format collapses plain runs of spaces. So "a
    // b" gives "a", a space, text:c="2", then "b".
    auto flushSpaces = [&](bool atStart) {
        if (spaces == 0) return;
        int literal = atStart ? 0 : 1;
        if (literal) out += u' ';
        if (spaces > literal) out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(spaces - literal);
        spaces = 0;
    };
    bool atStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ') {
            ++spaces;
            continue;
        }
        flushSpaces(atStart);
        atStart = false;
        // A CR directly followed by LF is skipped, so the pair makes one paragraph break at the
        // LF. A lone CR or a lone LF each starts a new paragraph.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (c == u'\n' || c == u'\r') {
            out += QLatin1String("</text:p><text:p>");
            atStart = true;
        } else if (c == u'\t') {
            out += QLatin1String("<text:tab/>");
        } else {
            escapeInto(out, QString(c));
        }
    }
    // Trailing spaces are flushed as if at a paragraph start, so all of them become one counted
    // text:s element.
    flushSpaces(true);
    out += QLatin1String("</text:p>");
}

// Code 1 is dotted; codes 2, 4, 5, 6 and 9 are dashed; 3 is double; 8 is thin solid; every other
// code, 0 included, is 0.74pt solid. A value of -1 means no border, and cellStyle filters it out
// before calling.
QString border(int line) {
    switch (line) {
    case 1:
        return QStringLiteral("0.74pt dotted #000000");
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
        return QStringLiteral("0.74pt dashed #000000");
    case 3:
        return QStringLiteral("2.01pt double #000000");
    case 8:
        return QStringLiteral("0.26pt solid #000000");
    default:
        return QStringLiteral("0.74pt solid #000000");
    }
}

// With one section, the named style stands alone. With two or more, the first section becomes a
// volatile style named with a "P0" suffix. The named style itself renders the second section with
// a minus and maps values >= 0 to the P0 style; for N2 that gives N2P0 for positives and N2 for
// negatives. Further sections are ignored.
QString numberStyle(const QString& name, const QString& german) {
    const auto secs = NumberFormats::sections(german);
    auto body = [](const NumberFormats::Section& s, bool negative) {
        QString x;
        if (!s.colour.isEmpty())
            x += QStringLiteral("<style:text-properties fo:color=\"%1\"/>").arg(s.colour);
        QString prefix = s.prefix;
        // In the negative section a minus is put before the prefix unless the prefix already holds
        // one, so a prefix "(" becomes "-(".
        if (negative && !prefix.contains(u'-')) prefix.prepend(u'-');
        if (!prefix.isEmpty()) x += QStringLiteral("<number:text>%1</number:text>").arg(escaped(prefix));
        x += QStringLiteral("<number:number number:decimal-places=\"%1\" number:min-decimal-places=\"%1\" "
                            "number:min-integer-digits=\"%2\"%3/>")
                 .arg(s.decimals)
                 .arg(s.integerDigits)
                 .arg(s.grouping ? QStringLiteral(" number:grouping=\"true\"") : QString());
        if (!s.suffix.isEmpty()) x += QStringLiteral("<number:text>%1</number:text>").arg(escaped(s.suffix));
        return x;
    };
    const QString locale = QStringLiteral(" number:language=\"de\" number:country=\"DE\"");
    if (secs.size() < 2)
        return QStringLiteral("<number:number-style style:name=\"%1\"%2>%3</number:number-style>")
            .arg(name, locale, body(secs.at(0), false));
    return QStringLiteral(
               "<number:number-style style:name=\"%1P0\" style:volatile=\"true\"%2>%3</number:number-style>"
               "<number:number-style style:name=\"%1\"%2>%4"
               "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"%1P0\"/>"
               "</number:number-style>")
        .arg(name, locale, body(secs[0], false), body(secs[1], true));
}

// Emits the automatic style "ce<index>", the name zeile_schreiben puts on each cell with that
// style index. The table-cell-properties element is left out when there is neither a background
// nor a border. Font size is always written; colour, family, bold, italic and underline are
// written only when set.
QString cellStyle(int index, const CellStyle& s, const QString& dataStyle) {
    QString cell;
    if (s.background >= 0)
        cell += QStringLiteral(" fo:background-color=\"%1\"").arg(htmlColour(s.background));
    static const char* edges[4] = {"left", "right", "top", "bottom"};
    for (int e = 0; e < 4; ++e)
        if (s.borders[e] >= 0)
            cell += QStringLiteral(" fo:border-%1=\"%2\"").arg(QLatin1String(edges[e]), border(s.borders[e]));
    QString text = QStringLiteral(" fo:font-size=\"%1pt\"").arg(s.fontSize);
    // A font colour of 0 writes no fo:color, leaving the colour of the Default parent style.
    if (s.fontColour != 0) text += QStringLiteral(" fo:color=\"%1\"").arg(htmlColour(s.fontColour));
    if (!s.fontName.isEmpty()) text += QStringLiteral(" fo:font-family=\"%1\"").arg(escaped(s.fontName));
    if (s.bold) text += QStringLiteral(" fo:font-weight=\"bold\"");
    if (s.italic) text += QStringLiteral(" fo:font-style=\"italic\"");
    if (s.underline)
        text += QStringLiteral(" style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
                               "style:text-underline-color=\"font-color\"");
    return QStringLiteral("<style:style style:name=\"ce%1\" style:family=\"table-cell\" "
                          "style:parent-style-name=\"Default\"%2>%3<style:text-properties%4/></style:style>")
        .arg(index)
        .arg(dataStyle.isEmpty() ? QString() : QStringLiteral(" style:data-style-name=\"%1\"").arg(dataStyle),
             cell.isEmpty() ? QString() : QStringLiteral("<style:table-cell-properties%1/>").arg(cell), text);
}

// Namespace declarations and the version attribute, shared by the root elements of content.xml,
// styles.xml and meta.xml.
const char kNamespaces[] = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                           " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                           " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                           " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
                           " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
                           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                           " office:version=\"1.2\"";

const char kMimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

} // namespace

// Each sheet's rows wait in their own temporary file. content.xml must list all automatic styles
// before any table, and the style list can still grow until anzeigen.
struct TOOCalc::Impl {
    struct Sheet {
        QString name;
        std::unique_ptr<QTemporaryFile> body;
        // nextRow is the first row index not yet written, used to fill skipped rows. columns is
        // one past the highest column written, and at least 1, for the table-column declaration.
        int nextRow = 0;
        int columns = 1;
    };
    QString fileName;
    // Points at the caller's list rather than a copy, so styles added after starten are still
    // seen. The list must outlive the file.
    const std::vector<CellStyle>* styles = nullptr;
    std::vector<Sheet> sheets;
    QString line; // one row of XML, reused
    QByteArray stylesXml, metaXml, manifestXml;
    // Kept until the zip is closed, because libzip reads sources only at zip_close. The three byte
    // arrays above are kept for the same reason, since zip_source_buffer without a free flag uses
    // the bytes in place.
    std::unique_ptr<QTemporaryFile> content;
    bool open = false;

    // errno is cleared first, so a nonzero value after a short write comes from this write and
    // goes through AtomicFile::describe. Otherwise QFile's own error text is used.
    bool write(QFile& file, const QByteArray& bytes, QString* error) {
        errno = 0;
        if (file.write(bytes) == bytes.size()) return true;
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(fileName, errno ? AtomicFile::describe(errno) : file.errorString());
        return false;
    }
};

TOOCalc::TOOCalc() : d_(new Impl) {}

TOOCalc::~TOOCalc() {
    beenden();
    delete d_;
}

// Nothing touches the disk here, so this never fails and leaves *error unset. A file still in
// progress is dropped first.
bool TOOCalc::starten(const QString& fileName, const std::vector<CellStyle>& styles, QString* /*error*/) {
    beenden();
    d_->fileName = fileName;
    d_->styles = &styles;
    d_->open = true;
    return true;
}

bool TOOCalc::blatt_neu(const QString& name, QString* error) {
    Impl::Sheet sheet;
    sheet.name = name;
    // The temporary file lives until anzeigen has copied it or the sheet list is cleared.
    // QTemporaryFile deletes it from disk when destroyed.
    sheet.body = std::make_unique<QTemporaryFile>();
    if (!sheet.body->open()) {
        *error = QStringLiteral("Eine temporäre Datei kann nicht angelegt werden: %1")
                     .arg(sheet.body->errorString());
        return false;
    }
    d_->sheets.push_back(std::move(sheet));
    return true;
}

bool TOOCalc::zeile_schreiben(int row, const std::vector<SheetCell>& cells, QString* error) {
    // Rows go to the newest sheet, so blatt_neu must come first. Row numbers must rise, because
    // skipped rows are counted from nextRow.
    Impl::Sheet& sheet = d_->sheets.back();
    QString& x = d_->line;
    x.clear();
    // Skipped rows become one repeated row with one empty cell; with nextRow 2 and row 5, three
    // rows are repeated.
    if (row > sheet.nextRow)
        x += QStringLiteral(
                 "<table:table-row table:number-rows-repeated=\"%1\"><table:table-cell/></table:table-row>")
                 .arg(row - sheet.nextRow);
    x += QLatin1String("<table:table-row>");
    int column = 0;
    // Cells must arrive sorted by column, and column is one past the last cell written. After
    // column 0, a cell in column 4 is preceded by a repeated blank cell covering 4 - 1 = 3
    // columns.
    for (const SheetCell& c : cells) {
        if (c.column > column + 1)
            x += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>")
                     .arg(c.column - column);
        else if (c.column == column + 1)
            x += QLatin1String("<table:table-cell/>");
        column = c.column + 1;
        // The cell's style index both names the ce style and picks the number format used for the
        // shown text.
        const CellStyle& style = (*d_->styles)[c.style];
        x += QStringLiteral("<table:table-cell table:style-name=\"ce%1\"").arg(c.style);
        // office:value holds the shortest round-trip form with a decimal point. The shown text
        // uses the cell's number format or, without one, up to 15 significant digits with a
        // decimal comma, so 1234.5 shows as "1234,5".
        auto number = [&](double v) {
            x += QStringLiteral(" office:value-type=\"float\" office:value=\"%1\"><text:p>")
                     .arg(QString::number(v, 'g', QLocale::FloatingPointShortest));
            escapeInto(x, style.numberFormat.isEmpty() ? QString::number(v, 'g', 15).replace(u'.', u',')
                                                       : NumberFormats::display(v, style.numberFormat));
            x += QLatin1String("</text:p></table:table-cell>");
        };
        switch (c.kind) {
        case SheetCell::Kind::Blank:
            x += QLatin1String("/>");
            break;
        case SheetCell::Kind::Text:
            x += QLatin1String(" office:value-type=\"string\">");
            paragraphsInto(x, c.text);
            x += QLatin1String("</table:table-cell>");
            break;
        case SheetCell::Kind::Number:
            number(c.number);
            break;
        // A known error is shown as text with an empty string value. Otherwise the cell gets the
        // evaluated number, or 0 when no value could be computed.
        case SheetCell::Kind::Formula:
            x += QLatin1String(" table:formula=\"");
            escapeInto(x, c.formula->openFormula());
            x += u'"';
            if (!c.errorValue.isEmpty()) {
                x += QStringLiteral(
                         " office:value-type=\"string\" office:string-value=\"\"><text:p>%1</text:p>"
                         "</table:table-cell>")
                         .arg(c.errorValue);
            } else {
                number(c.valueKnown ? c.number : 0);
            }
            break;
        }
    }
    x += QLatin1String("</table:table-row>");
    sheet.columns = std::max(sheet.columns, column);
    sheet.nextRow = row + 1;
    // The row goes to disk at once; only one row's XML is held in line.
    return d_->write(*sheet.body, x.toUtf8(), error);
}

bool TOOCalc::anzeigen(QString* error) {
    // A file without sheets still gets one empty sheet, so the document has at least one table.
    if (d_->sheets.empty() && !blatt_neu(QStringLiteral("Tabelle1"), error)) return false;
    const auto& styles = *d_->styles;

    // content.xml: the styles found while writing, then every sheet's rows.
    d_->content = std::make_unique<QTemporaryFile>();
    QTemporaryFile& content = *d_->content;
    if (!content.open()) {
        *error =
            QStringLiteral("Eine temporäre Datei kann nicht angelegt werden: %1").arg(content.errorString());
        return false;
    }
    QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") +
                   QLatin1String(kNamespaces) + QStringLiteral("><office:automatic-styles>");
    // Each distinct number format gets one N style, numbered by first use: formats A, B, A give
    // N1, N2, N1. A format std::find does not locate gets size + 1 and is then appended.
    std::vector<QString> dataStyles;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        QString dataStyle;
        if (!styles[i].numberFormat.isEmpty()) {
            auto it = std::find(dataStyles.begin(), dataStyles.end(), styles[i].numberFormat);
            dataStyle = QStringLiteral("N%1").arg(it - dataStyles.begin() + 1);
            if (it == dataStyles.end()) {
                dataStyles.push_back(styles[i].numberFormat);
                head += numberStyle(dataStyle, styles[i].numberFormat);
            }
        }
        head += cellStyle(int(i), styles[i], dataStyle);
    }
    head += QLatin1String("</office:automatic-styles><office:body><office:spreadsheet>");
    if (!d_->write(content, head.toUtf8(), error)) return false;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (Impl::Sheet& sheet : d_->sheets) {
        const QString open =
            QStringLiteral(
                "<table:table table:name=\"%1\"><table:table-column table:number-columns-repeated=\"%2\"/>")
                .arg(escaped(sheet.name))
                .arg(sheet.columns);
        if (!d_->write(content, open.toUtf8(), error)) return false;
        QFile& body = *sheet.body;
        // A sheet with no rows gets one empty row, so its table element is not empty.
        if (body.size() == 0 &&
            !d_->write(content, "<table:table-row><table:table-cell/></table:table-row>", error))
            return false;
        // The body is rewound before copying. After the copy it is reset, which deletes its
        // temporary file.
        body.seek(0);
        for (qint64 n; (n = body.read(chunk.data(), chunk.size())) > 0;)
            if (!d_->write(content, QByteArray::fromRawData(chunk.constData(), n), error)) return false;
        if (!d_->write(content, "</table:table>", error)) return false;
        sheet.body.reset();
    }
    // The flush makes sure all of content.xml is on disk before zip_source_file reads it by name.
    if (!d_->write(content, "</office:spreadsheet></office:body></office:document-content>", error) ||
        !content.flush())
        return false;

    d_->stylesXml =
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") +
         QLatin1String(kNamespaces) +
         QStringLiteral("><office:styles><style:style style:name=\"Default\" style:family=\"table-cell\">"
                        "<style:text-properties fo:font-size=\"10pt\"/></style:style></office:styles>"
                        "</office:document-styles>"))
            .toUtf8();
    d_->metaXml = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta") +
                   QLatin1String(kNamespaces) +
                   QStringLiteral("><office:meta><meta:generator>Horavia</meta:generator></office:meta>"
                                  "</office:document-meta>"))
                      .toUtf8();
    d_->manifestXml = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>");

    int zipError = 0;
    // ZIP_TRUNCATE discards whatever the target held. On failure, zipError carries the libzip code
    // that is turned into text below.
    zip_t* archive =
        zip_open(QFile::encodeName(d_->fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, zipError);
        *error = QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                     .arg(d_->fileName, QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    // A null source means creating it failed. When zip_file_add fails, the source is freed here,
    // because the archive takes ownership only on success.
    auto add = [&](const char* name, zip_source_t* source, bool store) {
        if (!source) return false;
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                        0) == 0;
    };
    // The type first and uncompressed, so that it can be read at a fixed place.
    const bool added =
        add("mimetype", zip_source_buffer(archive, kMimeType, sizeof kMimeType - 1, 0), true) &&
        add("content.xml", zip_source_file(archive, QFile::encodeName(content.fileName()).constData(), 0, -1),
            false) &&
        add("styles.xml", zip_source_buffer(archive, d_->stylesXml.constData(), d_->stylesXml.size(), 0),
            false) &&
        add("meta.xml", zip_source_buffer(archive, d_->metaXml.constData(), d_->metaXml.size(), 0), false) &&
        add("META-INF/manifest.xml",
            zip_source_buffer(archive, d_->manifestXml.constData(), d_->manifestXml.size(), 0), false);
    // zip_close does the actual reading and writing, so most errors appear there. A system error
    // code goes through AtomicFile::describe; anything else uses libzip's message. zip_discard
    // then frees the archive without writing it.
    if (!added || zip_close(archive) != 0) {
        zip_error_t* why = zip_get_error(archive);
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(d_->fileName, zip_error_system_type(why) == ZIP_ET_SYS && zip_error_code_system(why)
                                            ? AtomicFile::describe(zip_error_code_system(why))
                                            : QString::fromLocal8Bit(zip_strerror(archive)));
        zip_discard(archive);
        return false;
    }
    // With open cleared, a later beenden, such as the one in the destructor, has nothing to drop.
    d_->sheets.clear();
    d_->content.reset();
    d_->open = false;
    return true;
}

// Drops the sheets and content.xml, and their temporary files with them. The target file is not
// touched, and a second call does nothing.
void TOOCalc::beenden() {
    if (!d_->open) return;
    d_->open = false;
    d_->sheets.clear();
    d_->content.reset();
}

} // namespace hx::reports
