#pragma once

#include "Value.h"

#include <QString>
#include <firebird/Interface.h>
#include <memory>
#include <set>
#include <vector>

namespace hx::db {

class Transaction;
class Statement;

// One connection to a database. A plain file path is opened embedded, in-process; "host:/path"
// (or inet://...) goes to a Firebird server. Embedded use never falls back to the network.
class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void connect(const QString& path, const QString& user, const QString& password);
    // Creates a new database (default character set UTF8 unless given, dialect 3, pages of 8 KB)
    // and stays connected to it. The connection's character set is always UTF8.
    void create(const QString& path, const QString& user, const QString& password,
                const QString& defaultCharset = QStringLiteral("UTF8"));
    // Rolls back open transactions, frees statements and detaches; never throws.
    void disconnect();
    // Takes over the connection of another attachment that has no transactions or statements
    // (one made on a worker thread); from is left unconnected.
    void takeConnection(Attachment& from);
    // Seconds a server has to answer a new connection before it fails: 15, or the whole number
    // of seconds in HORAVIA_CONNECT_TIMEOUT.
    static int connectTimeoutSeconds();
    // Drops the connected database file.
    void dropDatabase();
    bool connected() const { return handle_ != nullptr; }
    // The database is marked read-only (gfix -mode read_only).
    bool readOnly() const;
    const QString& path() const { return path_; }

    static bool isServerPath(const QString& path);

    // Runs SQL text as it stands, without parameters (DDL, procedure bodies).
    void executeImmediate(Transaction& transaction, const QString& sql);

    Firebird::IAttachment* handle() const;

    // Prepared statements kept for the next Statement with the same text (a client runs the same
    // few statements every few seconds; preparing is the costliest step on the server).
    static constexpr std::size_t kKeptStatements = 48;
    std::size_t keptStatements() const;
    // Frees the kept statements. A kept statement goes on with the triggers its tables had when it
    // ran first; statements prepared anew see triggers another connection created since.
    void freeKeptStatements() noexcept;

private:
    friend class Transaction;
    friend class Statement;
    struct Kept;
    void attach(const QString& path, const QString& user, const QString& password, bool create,
                const QString& defaultCharset);
    void releaseDependents();

    Firebird::IAttachment* handle_ = nullptr;
    QString path_;
    std::set<Transaction*> transactions_;
    std::set<Statement*> statements_;
    std::vector<Kept> kept_; // oldest first
};

// The parameters a transaction object is fixed with.
struct TransactionParams {
    enum class Isolation { ServerDefault, Concurrency, ReadCommittedRecVersion };
    Isolation isolation = Isolation::ServerDefault;
    bool wait = true;
    // Seconds a waiting statement waits for a lock before it fails with an update conflict;
    // 0: as long as the lock is held.
    int lockTimeoutSeconds = 0;

    // A row that another program holds (an administrator editing it) stops a waiting operation
    // only this long; it then fails with its message and the next run tries again.
    static constexpr int kLockTimeoutSeconds = 5;

    static TransactionParams serverDefault() { return {}; }
    static TransactionParams concurrencyWait() { return {Isolation::Concurrency, true, kLockTimeoutSeconds}; }
    static TransactionParams readCommittedWait() {
        return {Isolation::ReadCommittedRecVersion, true, kLockTimeoutSeconds};
    }
    static TransactionParams readCommittedNowait() { return {Isolation::ReadCommittedRecVersion, false}; }
};

// A named transaction object with fixed parameters; started and ended many times.
class Transaction {
public:
    Transaction(Attachment& attachment, TransactionParams params, QString name = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    // Rolls back if active; a failing rollback (lost connection) only drops the handle.
    void rollbackQuietly() noexcept;
    bool active() const { return handle_ != nullptr; }

    const QString& name() const { return name_; }
    const TransactionParams& params() const { return params_; }
    Attachment& attachment() const { return attachment_; }
    Firebird::ITransaction* handle() const { return handle_; }

private:
    friend class Attachment;
    void dropHandle() noexcept;

    Attachment& attachment_;
    TransactionParams params_;
    QString name_;
    Firebird::ITransaction* handle_ = nullptr;
};

// A SQL statement with ":name" parameters (also ":var0", ":OLD_DATA_NR"), run on a transaction.
// Parameters are set by name (every occurrence) or by position (in order of first appearance);
// fields are read by name. A SELECT is opened as a cursor positioned on its first row.
class Statement {
public:
    explicit Statement(Transaction& transaction, const QString& sql = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    Statement& set(const QString& name, const Value& value);
    Statement& set(int position, const Value& value);
    int paramCount() const { return int(paramNames_.size()); }

    // Runs a statement that is no SELECT; its output (EXECUTE PROCEDURE, RETURNING) can be read by field().
    void execute();
    // Opens a SELECT on its first row; false when there is none.
    bool open();
    bool next();
    bool eof() const { return eof_; }
    void close();
    // Rows changed by the last execute().
    int rowsAffected() const;

    Value field(const QString& name) const;
    Value field(int index) const;
    int fieldCount() const;
    QString fieldName(int index) const;

    // Every row of a SELECT as values in field order; opens and closes the statement.
    std::vector<std::vector<Value>> fetchAll();

private:
    friend class Attachment;
    struct Prepared;
    void prepare();
    void bindInput();
    void fetchRow();
    // Gives the prepared statement back to the attachment for reuse, or frees it.
    void releaseHandles(bool keep = true) noexcept;

    Transaction& transaction_;
    QString sql_;
    QByteArray text_; // the SQL as sent: placeholders replaced by "?"

    std::vector<QString> paramNames_; // distinct names, upper case, in order of appearance
    std::vector<int> paramSlots_;     // per placeholder: index into paramNames_
    std::vector<Value> paramValues_;
    std::unique_ptr<Prepared> prepared_;
    std::vector<Value> row_;
    bool eof_ = true;
    bool executed_ = false;
};

// Text as the connection sends it (UTF-8); refuses a text that is no valid UTF-16 (a lone
// surrogate), which no character set holds.
QByteArray encodeText(const QString& text);
// Whether the database can hold the text (every character of Unicode, but no lone surrogate).
bool storableText(const QString& text);
// Storable, and no control or other unprintable character.
bool printableText(const QString& text);
// Characters as the database counts them in a column's length (a pair of surrogates is one).
qsizetype characterCount(const QString& text);
// The first `count` characters of the text, never half a pair of surrogates.
QString leftCharacters(const QString& text, qsizetype count);

} // namespace hx::db
