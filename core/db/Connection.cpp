/*
 * Wraps the Firebird client interfaces in three cooperating types. An Attachment owns the
 * connection and registers every Transaction and Statement made on it, so disconnecting or
 * dropping the database can release statement handles and roll back transactions first. A
 * Statement turns ":name" placeholders into "?" once, prepares lazily on its first execute or open
 * (starting its transaction if needed), builds input metadata from the types of the bound values
 * on every run, and decodes each fetched row into Values. On release, a reusable prepared
 * statement moves into the attachment's bounded kept list, keyed by its SQL bytes, and a later
 * prepare of the same text takes it back. Text always travels as UTF-8 and is refused when it
 * holds an unpaired surrogate.
 */
#include "Connection.h"

#include "DbError.h"
#include "EngineGuard.h"
#include "FbClient.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <utility>

using namespace Firebird;

namespace hx::db {

namespace {

// Used for the connection's parameter block, for every prepare and for immediate execution, so all
// SQL is parsed with the same dialect.
constexpr unsigned kDialect = 3;
constexpr unsigned kCharsetUtf8 = 4;

QString fromUtf8(const char* data, qsizetype size) {
    return QString::fromUtf8(data, size);
}

// Replaces ":name" placeholders by "?" outside string literals, quoted names and comments.
QString translatePlaceholders(const QString& sql, std::vector<QString>& names,
                              std::vector<int>& placeholders) {
    // names collects each distinct upper-cased name once, in first-seen order. placeholders gets
    // one index per "?" in text order, so ":a, :b, :a" gives names [A, B] and placeholders [0, 1,
    // 0].
    QString out;
    out.reserve(sql.size());
    const auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        // A quoted section is copied through its closing quote. An unterminated one runs to the
        // end of the text, because j stops at size and mid clips the length.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j] != c)
                ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            // A line comment is copied up to, but not including, its newline; the newline is then
            // copied by the last branch.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = sql.size();
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? sql.size() : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && isIdent(sql[j]))
                ++j;
            // Names are upper-cased, so :Var0 and :VAR0 are the same parameter; set() upper-cases
            // the same way.
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            auto it = std::find(names.begin(), names.end(), name);
            if (it == names.end()) it = names.insert(names.end(), name);
            placeholders.push_back(int(it - names.begin()));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Returns nullptr so a caller can release a reference and clear its pointer in one assignment.
template <class T> T* releaseRef(T* p) {
    if (p) p->release();
    return nullptr;
}

} // namespace

bool storableText(const QString& text) {
    // A high surrogate directly followed by a low one is a valid pair and is stepped over as a
    // whole. Any other surrogate, alone or in reversed order, makes the text unstorable because
    // UTF-8 cannot carry it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

bool printableText(const QString& text) {
    if (!storableText(text)) return false;
    // isPrint is checked on whole code points, so a surrogate pair is judged as the one character
    // it encodes.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isPrint(c)) return false;
    return true;
}

qsizetype characterCount(const QString& text) {
    // Starts from the UTF-16 unit count and subtracts one per valid pair. "a" followed by one pair
    // is 3 units and counts as 2; a lone surrogate still counts as 1.
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype count) {
    qsizetype end = 0;
    // Steps two units over a valid pair so a pair is never cut. For "a", a pair, then "b", a count
    // of 2 ends after unit 3 and returns "a" plus the pair.
    for (qsizetype n = 0; n < count && end < text.size(); ++n)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

QByteArray encodeText(const QString& text) {
    // Checked before conversion, so an unpaired surrogate raises a client error instead of being
    // converted.
    if (!storableText(text))
        throwClientError(kClientUnencodableText,
                         QStringLiteral("Der Text enthält ein ungültiges Zeichen (eine halbe UTF-16-Folge) "
                                        "und kann in der Datenbank nicht gespeichert werden."));
    return text.toUtf8();
}

// ---------------------------------------------------------------- Attachment

struct Statement::Prepared {
    IStatement* statement = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    // Non-null only between openCursor and closeCursor; next() treats null as the end of data.
    IResultSet* cursor = nullptr;
    // inBuffer is rebuilt by every bindInput. outBuffer is sized once at prepare and overwritten
    // by each fetch or execute with output.
    std::vector<unsigned char> inBuffer, outBuffer;
    // Maps an upper-cased alias to the first column that carries it; fieldNames keeps every alias
    // in column order, duplicates included.
    QHash<QString, int> fieldIndex;
    std::vector<QString> fieldNames;
    // Where and how each output field lies in outBuffer, read once from outMeta.
    struct Field {
        unsigned offset, nullOffset, type, length;
        int scale;
    };
    std::vector<Field> fields;
    bool isSelect = false;
    // Set at prepare for queries and data changes only; releaseHandles keeps no other statement.
    bool reusable = false;

    // noexcept because it runs from destructors and release paths. When close fails, the reference
    // is released instead, and the pointer is cleared in every case.
    void closeCursor() noexcept {
        if (!cursor) return;
        try {
            Status status;
            cursor->close(&status);
            if (status.failed()) cursor->release();
        } catch (...) {
        }
        cursor = nullptr;
    }
    ~Prepared() {
        closeCursor();
        inMeta = releaseRef(inMeta);
        outMeta = releaseRef(outMeta);
        // free ends the statement and gives up the interface. When it fails, release drops only
        // the local reference.
        if (statement) {
            try {
                Status status;
                statement->free(&status);
                if (status.failed()) statement->release();
            } catch (...) {
            }
        }
    }
};

struct Attachment::Kept {
    // The encoded SQL after placeholder translation; prepare compares it byte for byte to find a
    // match.
    QByteArray text;
    std::unique_ptr<Statement::Prepared> prepared;
};

Attachment::Attachment() = default;

// Disconnecting here releases registered statements and rolls back registered transactions while
// the handle still exists.
Attachment::~Attachment() {
    disconnect();
}

bool Attachment::isServerPath(const QString& path) {
    static const char* protocols[] = {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"};
    for (const char* p : protocols)
        if (path.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
    if (path.startsWith(QStringLiteral("\\\\"))) return true;
    // "host:/path" or "host/port:/path"; a plain path starts with '/' or '.' or has no colon.
    static const QRegularExpression server(QStringLiteral("^[^/.:\\s][^/:\\s]*(/[A-Za-z0-9_]+)?:"));
    return server.match(path).hasMatch();
}

IAttachment* Attachment::handle() const {
    // Every use of the connection goes through here, so a call on an unconnected attachment raises
    // kClientNotConnected instead of touching a null pointer.
    if (!handle_) throwClientError(kClientNotConnected, QStringLiteral("Datenbank ist nicht verbunden"));
    return handle_;
}

void Attachment::connect(const QString& path, const QString& user, const QString& password) {
    attach(path, user, password, false, {});
}

void Attachment::create(const QString& path, const QString& user, const QString& password,
                        const QString& defaultCharset) {
    attach(path, user, password, true, defaultCharset);
}

void Attachment::attach(const QString& path, const QString& user, const QString& password, bool create,
                        const QString& defaultCharset) {
    // Any earlier connection and its dependents are released first, so one object never holds two
    // handles.
    disconnect();
    IMaster* master = FbClient::master();
    Status status;
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    status.check();
    try {
        dpb->insertString(&status, isc_dpb_user_name, encodeText(user).constData());
        dpb->insertString(&status, isc_dpb_password, encodeText(password).constData());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, kDialect);
        // A plain path must be opened by the engine in this process, never through a server.
        const bool embedded = !isServerPath(path);
        dpb->insertString(&status, isc_dpb_config, embedded ? "Providers=Engine12" : "Providers=Remote");
        // A server that takes the connection and never answers fails it after the time-out.
        if (!embedded) dpb->insertInt(&status, isc_dpb_connect_timeout, connectTimeoutSeconds());
        // File names (and the account's strings) travel as UTF-8.
        dpb->insertTag(&status, isc_dpb_utf8_filename);
        if (create) {
            // The default character set is sent as Latin-1 bytes and only used when creating. The
            // page size is fixed at 8192 for new databases.
            dpb->insertString(&status, isc_dpb_set_db_charset, defaultCharset.toLatin1().constData());
            dpb->insertInt(&status, isc_dpb_page_size, 8192);
        }
        // One check covers all the inserts above.
        status.check();
        // Skipped when creating. For an existing embedded file it runs before the attach and again
        // after it.
        if (embedded && !create) refuseForeignEngines(path, FbClient::lockFolder());
        IProvider* provider = master->getDispatcher();
        const QByteArray file = path.toUtf8();
        const auto length = dpb->getBufferLength(&status);
        const auto buffer = dpb->getBuffer(&status);
        handle_ = create ? provider->createDatabase(&status, file.constData(), length, buffer)
                         : provider->attachDatabase(&status, file.constData(), length, buffer);
        // The provider and the parameter block are freed before the status is checked, so neither
        // leaks when the attach failed. dpb is cleared so the catch does not dispose it a second
        // time.
        provider->release();
        dpb->dispose();
        dpb = nullptr;
        status.check();
        // An engine with other locks that came in at the same moment: leave the file to it.
        if (embedded) refuseForeignEngines(path, FbClient::lockFolder());
        // path_ is set only after every step has succeeded.
        path_ = path;
    } catch (...) {
        // A handle obtained before a later failure (such as the second foreign-engine check
        // throwing) is detached, or only released when detaching fails. Then the same exception
        // goes on to the caller.
        if (handle_) {
            Status detachStatus;
            handle_->detach(&detachStatus);
            if (detachStatus.failed()) handle_->release();
        }
        if (dpb) dpb->dispose();
        handle_ = nullptr;
        throw;
    }
}

void Attachment::takeConnection(Attachment& from) {
    disconnect();
    // from is left unconnected with an empty path. Statements and transactions registered with
    // from stay registered there and find no connection.
    handle_ = std::exchange(from.handle_, nullptr);
    path_ = std::exchange(from.path_, {});
}

int Attachment::connectTimeoutSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("HORAVIA_CONNECT_TIMEOUT", &ok);
    // Unset, non-numeric, zero or negative values give 15; "30" gives 30.
    return ok && seconds > 0 ? seconds : 15;
}

bool Attachment::readOnly() const {
    // The reply is the item byte, a two-byte little-endian length, then the value. [item, 1, 0, 1]
    // gives length 1 and value 1, so the result is true. The bound keeps the length inside the
    // 16-byte buffer.
    const unsigned char items[] = {isc_info_db_read_only, isc_info_end};
    unsigned char answer[16] = {};
    Status status;
    handle()->getInfo(&status, sizeof items, items, sizeof answer, answer);
    status.check();
    // item, two bytes of length (little-endian), then the value
    if (answer[0] != isc_info_db_read_only) return false;
    const unsigned length = answer[1] | answer[2] << 8;
    return length > 0 && length <= sizeof answer - 3 && answer[3] != 0;
}

void Attachment::executeImmediate(Transaction& transaction, const QString& sql) {
    // A kept statement holds its tables and procedures in use; schema changes must not meet them.
    freeKeptStatements();
    // Starts the transaction if needed. The SQL runs without a Statement, so it never enters the
    // kept list.
    transaction.start();
    Status status;
    handle()->execute(&status, transaction.handle(), 0, encodeText(sql).constData(), kDialect, nullptr,
                      nullptr, nullptr, nullptr);
    status.check();
}

void Attachment::releaseDependents() {
    // Statements go first with keep false, so none moves into the kept list while the connection
    // ends. Then the kept list is cleared, and only after that are transactions rolled back.
    for (Statement* s : statements_)
        s->releaseHandles(false);
    freeKeptStatements();
    for (Transaction* t : transactions_)
        t->rollbackQuietly();
}

void Attachment::disconnect() {
    if (!handle_) return;
    releaseDependents();
    Status status;
    handle_->detach(&status);
    if (status.failed()) handle_->release(); // a lost connection: just drop our side
    handle_ = nullptr;
}

void Attachment::dropDatabase() {
    // Taking the handle first makes an unconnected attachment throw before anything is released.
    // After a successful drop the handle is gone with the database, so it is only cleared and not
    // detached.
    IAttachment* att = handle();
    releaseDependents();
    Status status;
    att->dropDatabase(&status);
    if (status.failed()) {
        status.check();
    }
    handle_ = nullptr;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Attachment& attachment, TransactionParams params, QString name)
    : attachment_(attachment), params_(params), name_(std::move(name)) {
    // Registration lets the attachment roll this transaction back on disconnect; the destructor
    // unregisters it.
    attachment_.transactions_.insert(this);
}

Transaction::~Transaction() {
    rollbackQuietly();
    attachment_.transactions_.erase(this);
}

void Transaction::start() {
    // Does nothing when already started. ServerDefault sends no parameter block. Concurrency asks
    // for a snapshot, and any other isolation asks for read committed with record versions. A lock
    // timeout is added only when waiting and the value is positive.
    if (handle_) return;
    IAttachment* att = attachment_.handle();
    Status status;
    if (params_.isolation == TransactionParams::Isolation::ServerDefault) {
        handle_ = att->startTransaction(&status, 0, nullptr);
    } else {
        IXpbBuilder* tpb = FbClient::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        status.check();
        if (params_.isolation == TransactionParams::Isolation::Concurrency) {
            tpb->insertTag(&status, isc_tpb_concurrency);
        } else {
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
        }
        tpb->insertTag(&status, params_.wait ? isc_tpb_wait : isc_tpb_nowait);
        if (params_.wait && params_.lockTimeoutSeconds > 0)
            tpb->insertInt(&status, isc_tpb_lock_timeout, params_.lockTimeoutSeconds);
        // startTransaction is only tried when building the block succeeded, and the block is
        // disposed in either case.
        if (!status.failed())
            handle_ = att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
    }
    // The handle is cleared on any failure, so a later start tries again from the beginning.
    if (status.failed()) handle_ = nullptr;
    status.check();
}

void Transaction::commit() {
    if (!handle_) return;
    Status status;
    handle_->commit(&status);
    status.check(); // on failure the transaction stays open for the caller's rollback
    handle_ = nullptr;
}

void Transaction::rollback() {
    if (!handle_) return;
    Status status;
    handle_->rollback(&status);
    // When rollback fails, the local reference is released and the object counts as closed before
    // the error is raised.
    if (status.failed()) dropHandle();
    handle_ = nullptr;
    status.check();
}

// noexcept because the destructor and the attachment's release path call it; all errors are
// swallowed.
void Transaction::rollbackQuietly() noexcept {
    if (!handle_) return;
    try {
        Status status;
        handle_->rollback(&status);
        if (status.failed()) dropHandle();
    } catch (...) {
    }
    handle_ = nullptr;
}

void Transaction::dropHandle() noexcept {
    if (handle_) handle_->release();
    handle_ = nullptr;
}

// ---------------------------------------------------------------- Statement

std::size_t Attachment::keptStatements() const {
    return kept_.size();
}

void Attachment::freeKeptStatements() noexcept {
    kept_.clear();
}

// Registers with the transaction's attachment so disconnecting can release its handles. Empty SQL
// leaves the statement without text until setSql.
Statement::Statement(Transaction& transaction, const QString& sql) : transaction_(transaction) {
    transaction_.attachment().statements_.insert(this);
    if (!sql.isEmpty()) setSql(sql);
}

Statement::~Statement() {
    releaseHandles();
    transaction_.attachment().statements_.erase(this);
}

void Statement::releaseHandles(bool keep) noexcept {
    // Closing the cursor and resetting the flags happen whether or not the prepared statement is
    // kept.
    eof_ = true;
    executed_ = false;
    if (!prepared_) return;
    prepared_->closeCursor();
    Attachment& att = transaction_.attachment();
    // Without keep, for schema or transaction statements, or on a lost connection, the prepared
    // statement is freed at once.
    if (!keep || !prepared_->reusable || !att.connected()) {
        prepared_.reset();
        return;
    }
    try {
        // When the list is full, its oldest entry (the front) is freed first, so the list works
        // first in, first out, bounded by kKeptStatements. If memory runs out, the statement is
        // simply freed.
        if (att.kept_.size() >= Attachment::kKeptStatements) att.kept_.erase(att.kept_.begin());
        att.kept_.push_back({text_, std::move(prepared_)});
    } catch (...) {
        prepared_.reset();
    }
}

void Statement::setSql(const QString& sql) {
    // Releasing first lets the old prepared statement be kept under its old text. All parameter
    // values then start empty.
    releaseHandles();
    sql_ = sql;
    paramNames_.clear();
    paramSlots_.clear();
    text_ = encodeText(translatePlaceholders(sql_, paramNames_, paramSlots_));
    paramValues_.assign(paramNames_.size(), Value());
}

Statement& Statement::set(const QString& name, const Value& value) {
    // ":x" and "x" name the same parameter in any case; an unknown name throws. Returns the
    // statement so calls can be chained.
    const QString key = name.startsWith(u':') ? name.mid(1).toUpper() : name.toUpper();
    auto it = std::find(paramNames_.begin(), paramNames_.end(), key);
    if (it == paramNames_.end())
        throwClientError(kClientUnknownParameter, QStringLiteral("Parameter %1 nicht gefunden").arg(name));
    paramValues_[it - paramNames_.begin()] = value;
    return *this;
}

Statement& Statement::set(int position, const Value& value) {
    // The position indexes distinct names, not placeholders: with ":a, :b, :a", position 0 sets
    // both uses of a.
    if (position < 0 || position >= int(paramValues_.size()))
        throwClientError(kClientUnknownParameter,
                         QStringLiteral("Parameter Nr. %1 nicht gefunden").arg(position));
    paramValues_[position] = value;
    return *this;
}

void Statement::prepare() {
    if (prepared_) return;
    transaction_.start();
    Attachment& att = transaction_.attachment();
    // Searches from the newest entry backwards. The match is removed from the list, so no two
    // statements ever share one Prepared.
    for (auto it = att.kept_.end(); it != att.kept_.begin();) {
        if ((--it)->text == text_) {
            prepared_ = std::move(it->prepared);
            att.kept_.erase(it);
            return;
        }
    }
    auto p = std::make_unique<Prepared>();
    Status status;
    p->statement = att.handle()->prepare(&status, transaction_.handle(), 0, text_.constData(), kDialect,
                                         IStatement::PREPARE_PREFETCH_METADATA);
    status.check();
    const unsigned type = p->statement->getType(&status);
    status.check();
    p->isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    // Queries and data changes are kept for reuse; schema and transaction statements are not.
    p->reusable = p->isSelect || type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
                  type == isc_info_sql_stmt_delete || type == isc_info_sql_stmt_exec_procedure;
    p->outMeta = p->statement->getOutputMetadata(&status);
    status.check();
    const unsigned count = p->outMeta->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        // Aliases are upper-cased to match field(name). Each field's offset, null offset, type,
        // length and scale are read once here for fetchRow.
        const QString alias = QString::fromUtf8(p->outMeta->getAlias(&status, i)).toUpper();
        p->fieldNames.push_back(alias);
        if (!p->fieldIndex.contains(alias)) p->fieldIndex.insert(alias, int(i));
        p->fields.push_back({p->outMeta->getOffset(&status, i), p->outMeta->getNullOffset(&status, i),
                             p->outMeta->getType(&status, i), p->outMeta->getLength(&status, i),
                             p->outMeta->getScale(&status, i)});
    }
    p->outBuffer.assign(p->outMeta->getMessageLength(&status), 0);
    status.check();
    prepared_ = std::move(p);
}

void Statement::bindInput() {
    Prepared& p = *prepared_;
    p.inMeta = releaseRef(p.inMeta);
    // Text parameters as sent (UTF-8), encoded once for their length and their data.
    std::vector<QByteArray> texts(paramSlots_.size());
    // Texts are encoded before any server call, so an invalid text fails without touching the
    // statement.
    for (std::size_t i = 0; i < paramSlots_.size(); ++i)
        if (const auto* text = std::get_if<QString>(&paramValues_[paramSlots_[i]].data()))
            texts[i] = encodeText(*text);
    Status status;
    IMessageMetadata* described = p.statement->getInputMetadata(&status);
    status.check();
    const unsigned count = described->getCount(&status);
    // The server counts every "?" in the text, including one written directly in the SQL, while
    // paramSlots_ counts only translated names. Such a mismatch ends here with an error.
    if (count != paramSlots_.size()) {
        described->release();
        throwClientError(kClientUnknownParameter, QStringLiteral("Parameterzahl passt nicht zur Anweisung"));
    }
    // Describe each parameter by the value we send; the server converts it to what it needs.
    IMetadataBuilder* builder = described->getBuilder(&status);
    for (unsigned i = 0; i < count && !status.failed(); ++i) {
        const Value& v = paramValues_[paramSlots_[i]];
        const unsigned describedType = described->getType(&status, i);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // Adding 1 to the type marks the parameter as nullable, so the null flag written
                // below is honoured.
                auto setNumber = [&](unsigned type, unsigned length, int scale) {
                    builder->setType(&status, i, type | 1);
                    builder->setLength(&status, i, length);
                    builder->setScale(&status, i, scale);
                };
                if constexpr (std::is_same_v<T, std::int64_t>)
                    setNumber(SQL_INT64, 8, 0);
                else if constexpr (std::is_same_v<T, Decimal>)
                    setNumber(SQL_INT64, 8, -x.scale());
                else if constexpr (std::is_same_v<T, double>)
                    setNumber(SQL_DOUBLE, 8, 0);
                else if constexpr (std::is_same_v<T, QDate>)
                    setNumber(SQL_TYPE_DATE, 4, 0);
                else if constexpr (std::is_same_v<T, QTime>)
                    setNumber(SQL_TYPE_TIME, 4, 0);
                else if constexpr (std::is_same_v<T, QDateTime>)
                    setNumber(SQL_TIMESTAMP, 8, 0);
                else if constexpr (std::is_same_v<T, QString>) {
                    // Text aimed at a blob column keeps the blob type and is written as a blob
                    // further down. Any other column gets a UTF-8 varying string that the server
                    // converts.
                    if (describedType != SQL_BLOB) {
                        builder->setType(&status, i, SQL_VARYING | 1);
                        // The length in bytes of the UTF-8 text; the column checks characters.
                        builder->setLength(&status, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
                        builder->setCharSet(&status, i, kCharsetUtf8);
                    }
                } else {
                    // Any other alternative of the value keeps the type the server described,
                    // marked nullable.
                    builder->setType(&status, i, describedType | 1);
                }
            },
            v.data());
    }
    described->release();
    // The metadata is built only when every setting succeeded. The builder is released in either
    // case before the status is checked.
    if (!status.failed()) p.inMeta = builder->getMetadata(&status);
    builder->release();
    status.check();

    p.inBuffer.assign(p.inMeta->getMessageLength(&status), 0);
    status.check();
    IUtil* util = FbClient::util();
    for (unsigned i = 0; i < count; ++i) {
        const Value& v = paramValues_[paramSlots_[i]];
        unsigned char* data = p.inBuffer.data() + p.inMeta->getOffset(&status, i);
        // -1 marks SQL NULL and 0 a present value.
        auto* nullFlag = reinterpret_cast<short*>(p.inBuffer.data() + p.inMeta->getNullOffset(&status, i));
        *nullFlag = v.isNull() ? -1 : 0;
        const unsigned type = p.inMeta->getType(&status, i);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::int64_t>)
                    std::memcpy(data, &x, 8);
                else if constexpr (std::is_same_v<T, Decimal>) {
                    const std::int64_t units = x.units();
                    std::memcpy(data, &units, 8);
                } else if constexpr (std::is_same_v<T, double>)
                    std::memcpy(data, &x, 8);
                else if constexpr (std::is_same_v<T, QDate>) {
                    const ISC_DATE d = util->encodeDate(x.year(), x.month(), x.day());
                    std::memcpy(data, &d, 4);
                } else if constexpr (std::is_same_v<T, QTime>) {
                    // Firebird stores fractions in ten-thousandths of a second, so 250 ms is sent
                    // as 2500; fetchRow divides by 10 again.
                    const ISC_TIME t = util->encodeTime(x.hour(), x.minute(), x.second(), x.msec() * 10);
                    std::memcpy(data, &t, 4);
                } else if constexpr (std::is_same_v<T, QDateTime>) {
                    ISC_TIMESTAMP ts;
                    ts.timestamp_date = util->encodeDate(x.date().year(), x.date().month(), x.date().day());
                    ts.timestamp_time = util->encodeTime(x.time().hour(), x.time().minute(),
                                                         x.time().second(), x.time().msec() * 10);
                    std::memcpy(data, &ts, 8);
                } else if constexpr (std::is_same_v<T, QString>) {
                    const QByteArray& bytes = texts[i];
                    if (type == SQL_BLOB) {
                        ISC_QUAD id;
                        IBlob* blob = transaction_.attachment().handle()->createBlob(
                            &status, transaction_.handle(), &id, 0, nullptr);
                        status.check();
                        // Written in pieces of at most 32768 bytes: 70000 bytes go as 32768, 32768
                        // and 4464.
                        for (qsizetype at = 0; at < bytes.size() && !status.failed(); at += 32768)
                            blob->putSegment(&status, unsigned(std::min<qsizetype>(32768, bytes.size() - at)),
                                             bytes.constData() + at);
                        if (!status.failed())
                            blob->close(&status);
                        else
                            blob->release();
                        status.check();
                        std::memcpy(data, &id, sizeof id);
                    } else {
                        // A varying value is a two-byte length followed by the bytes; the
                        // described length above matches this text.
                        const auto length = static_cast<unsigned short>(bytes.size());
                        std::memcpy(data, &length, 2);
                        std::memcpy(data + 2, bytes.constData(), bytes.size());
                    }
                }
            },
            v.data());
    }
    status.check();
}

// For statements without a cursor. When the statement has output fields (a procedure returning
// values, for instance), the single row is decoded at once and eof_ is cleared, so field() can
// read it.
void Statement::execute() {
    prepare();
    prepared_->closeCursor();
    bindInput();
    Prepared& p = *prepared_;
    Status status;
    const bool hasOutput = !p.fields.empty();
    p.statement->execute(&status, transaction_.handle(), p.inMeta, p.inBuffer.data(),
                         hasOutput ? p.outMeta : nullptr, hasOutput ? p.outBuffer.data() : nullptr);
    status.check();
    executed_ = true;
    if (hasOutput) {
        fetchRow();
        eof_ = false;
    }
}

// Any earlier cursor is closed and the current values are bound before the kind check, so a
// non-query still throws kClientNoCursor. Returns whether a first row exists.
bool Statement::open() {
    prepare();
    prepared_->closeCursor();
    bindInput();
    Prepared& p = *prepared_;
    if (!p.isSelect) throwClientError(kClientNoCursor, QStringLiteral("Anweisung liefert keine Datenmenge"));
    executed_ = false;
    Status status;
    p.cursor =
        p.statement->openCursor(&status, transaction_.handle(), p.inMeta, p.inBuffer.data(), p.outMeta, 0);
    status.check();
    eof_ = false;
    return next();
}

bool Statement::next() {
    // Without a prepared statement or an open cursor this reports the end of data instead of
    // throwing.
    if (!prepared_ || !prepared_->cursor) {
        eof_ = true;
        return false;
    }
    Status status;
    const int result = prepared_->cursor->fetchNext(&status, prepared_->outBuffer.data());
    status.check();
    // Anything but a fetched row ends the data, and the row is cleared so field() no longer
    // returns old values.
    if (result != IStatus::RESULT_OK) {
        eof_ = true;
        row_.clear();
        return false;
    }
    fetchRow();
    return true;
}

int Statement::rowsAffected() const {
    // Counts only after execute: after open, or before any run, the result is 0.
    if (!executed_ || !prepared_) return 0;
    Status status;
    const auto count = prepared_->statement->getAffectedRecords(&status);
    status.check();
    return int(count);
}

void Statement::close() {
    if (prepared_) prepared_->closeCursor();
    eof_ = true;
}

void Statement::fetchRow() {
    Prepared& p = *prepared_;
    Status status;
    IUtil* util = FbClient::util();
    const std::size_t count = p.fields.size();
    row_.assign(count, Value());
    for (std::size_t i = 0; i < count; ++i) {
        const Prepared::Field& f = p.fields[i];
        const unsigned char* data = p.outBuffer.data() + f.offset;
        // A set null flag leaves the field as the default Value.
        if (*reinterpret_cast<const short*>(p.outBuffer.data() + f.nullOffset)) continue;
        const unsigned type = f.type;
        const int scale = f.scale;
        // An integer column with a negative scale becomes a Decimal. For example, 12345 in a
        // column of scale -2 becomes Decimal(12345, 2).
        auto integer = [&](std::int64_t v) { row_[i] = scale < 0 ? Value(Decimal(v, -scale)) : Value(v); };
        switch (type) {
        case SQL_TEXT: {
            // CHAR columns come padded with spaces to their full length. All trailing spaces are
            // removed, including any that were part of the stored value.
            QString s = fromUtf8(reinterpret_cast<const char*>(data), f.length);
            while (s.endsWith(u' '))
                s.chop(1);
            row_[i] = s;
            break;
        }
        case SQL_VARYING: {
            unsigned short length;
            std::memcpy(&length, data, 2);
            row_[i] = fromUtf8(reinterpret_cast<const char*>(data + 2), length);
            break;
        }
        case SQL_SHORT:
            integer(*reinterpret_cast<const std::int16_t*>(data));
            break;
        case SQL_LONG:
            integer(*reinterpret_cast<const std::int32_t*>(data));
            break;
        case SQL_INT64:
            integer(*reinterpret_cast<const std::int64_t*>(data));
            break;
        case SQL_BOOLEAN:
            // A boolean is returned as the integer 0 or 1.
            row_[i] = std::int64_t(*data ? 1 : 0);
            break;
        case SQL_FLOAT:
            row_[i] = double(*reinterpret_cast<const float*>(data));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            row_[i] = *reinterpret_cast<const double*>(data);
            break;
        case SQL_TYPE_DATE: {
            unsigned y, m, d;
            util->decodeDate(*reinterpret_cast<const ISC_DATE*>(data), &y, &m, &d);
            row_[i] = QDate(int(y), int(m), int(d));
            break;
        }
        case SQL_TYPE_TIME: {
            unsigned h, m, s, f;
            util->decodeTime(*reinterpret_cast<const ISC_TIME*>(data), &h, &m, &s, &f);
            row_[i] = QTime(int(h), int(m), int(s), int(f / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(data);
            unsigned y, mo, d, h, mi, s, f;
            util->decodeDate(ts->timestamp_date, &y, &mo, &d);
            util->decodeTime(ts->timestamp_time, &h, &mi, &s, &f);
            row_[i] = QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            IBlob* blob =
                transaction_.attachment().handle()->openBlob(&status, transaction_.handle(), &id, 0, nullptr);
            status.check();
            QByteArray bytes;
            // Read in chunks of 16384 bytes. RESULT_SEGMENT means the buffer held only part of a
            // segment; any other result (no more data or an error) ends the loop.
            char buffer[16384];
            for (;;) {
                unsigned length = 0;
                const int r = blob->getSegment(&status, sizeof buffer, buffer, &length);
                if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
                bytes.append(buffer, length);
            }
            // After an error only the reference is released; otherwise the blob is closed. The
            // check then raises whichever error occurred.
            if (status.failed())
                blob->release();
            else
                blob->close(&status);
            status.check();
            row_[i] = QString::fromUtf8(bytes);
            break;
        }
        default:
            // Types not handled here are returned as an empty Value.
            break;
        }
    }
    status.check();
}

Value Statement::field(const QString& name) const {
    if (prepared_) {
        // The name is upper-cased. When two columns share an alias, the first one wins.
        const auto it = prepared_->fieldIndex.constFind(name.toUpper());
        if (it != prepared_->fieldIndex.constEnd()) return field(*it);
    }
    // Also thrown when nothing has been prepared yet.
    throwClientError(kClientUnknownField, QStringLiteral("Feld '%1' nicht gefunden").arg(name));
}

Value Statement::field(int index) const {
    if (index < 0 || index >= int(row_.size()))
        throwClientError(kClientUnknownField, QStringLiteral("Feld Nr. %1 nicht gefunden").arg(index));
    return row_[index];
}

int Statement::fieldCount() const {
    return prepared_ ? int(prepared_->fieldNames.size()) : 0;
}

QString Statement::fieldName(int index) const {
    // Uses at(), so an index out of range throws std::out_of_range; without a prepared statement
    // the result is empty.
    return prepared_ ? prepared_->fieldNames.at(index) : QString();
}

std::vector<std::vector<Value>> Statement::fetchAll() {
    std::vector<std::vector<Value>> rows;
    // open runs the query again with the current parameter values. Each row is copied before next
    // overwrites it, and the cursor is closed at the end.
    for (open(); !eof(); next())
        rows.push_back(row_);
    close();
    return rows;
}

} // namespace hx::db
