// The database script against what the programs rely on: every table, column, generator and
// stored procedure they name, the configuration row, the flag defaults, keys and triggers.
#include "TestDatabase.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// Readable names in failure messages.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace hx;
using namespace hx::db;

namespace {

// Returns seven names, one per day code in the order MO, DI, MI, DO, FR, SA, SO, each substituted
// into the pattern's %1; for example "USER_AZ_%1_VON" yields "USER_AZ_MO_VON" first and
// "USER_AZ_SO_VON" last.
QStringList weekdays(const QString& pattern) {
    QStringList names;
    for (const char* day : {"MO", "DI", "MI", "DO", "FR", "SA", "SO"})
        names << pattern.arg(day);
    return names;
}

// One table and the columns it must contain; the schema may hold more columns than listed, since
// the check only looks for each listed one.
struct TableColumns {
    QString table;
    QStringList columns;
};

// Built once on first call and returned by reference, so every caller sees the same list. Names
// are upper case because the system tables they are matched against store unquoted identifiers in
// upper case.
const std::vector<TableColumns>& tablesAndColumns() {
    static const std::vector<TableColumns> tables = {
        {"DATA",
         {"DATA_NR", "DATA_USER", "DATA_PROJ", "DATA_STATUS", "DATA_DATE_VON", "DATA_ZEIT_VON",
          "DATA_DATE_BIS", "DATA_ZEIT_BIS", "DATA_CLOSED", "DATA_MANUELL", "DATA_TEXT", "DATA_CHANGEUSER"}},
        {"PROJ",
         {"PROJ_NR", "PROJ_NAME", "PROJ_BESCHR", "PROJ_INACTIV", "PROJ_DELETED", "PROJ_AUSBLEND",
          "PROJ_TIME_MONTH", "PROJ_TIME_ALL", "PROJ_PREIS", "PROJ_PREISTYP", "PROJ_SUBPROJ",
          "PROJ_MAINPROJ"}},
        {"USERS", QStringList{"USER_NR",
                              "USER_NAME",
                              "USER_NAME_FULL",
                              "USER_PASS",
                              "USER_GROUP",
                              "USER_ACTIVE",
                              "USER_KILLED",
                              "USER_DELETED",
                              "USER_DISABLED",
                              "USER_STATUS",
                              "USER_PROJ",
                              "USER_CHANGE_DAYS",
                              "USER_PROJ_ASK_TIME",
                              "USER_LANGUAGE",
                              "USER_EVALUATION",
                              "USER_ADMIN",
                              "USER_L_STATADMIN",
                              "USER_CAN_SEE_ALL",
                              "USER_AUTONOTIZ",
                              "USER_AUTONOTIZ2",
                              "USER_COLOR",
                              "USER_COLORTEXT",
                              "USER_L_TERMINPLANER",
                              "USER_L_TERMINE",
                              "USER_KALENDERDOCKING",
                              "USER_FAX",
                              "USER_N_STUNDENSATZ",
                              "USER_N_STARTPROJ",
                              "USER_L_TAGESSOLL",
                              "USER_L_MONATSSOLL",
                              "USER_L_PROJEKTANLAGE",
                              "USER_L_AUTOANMELDUNG"} +
                      weekdays("USER_AZ_%1_VON") + weekdays("USER_AZ_%1_BIS") + weekdays("USER_PAUSE_%1")},
        {"KONF", QStringList{"KONF_A_INDEX",
                             "KONF_VERSION",
                             "KONF_A_FIRMA_NAME1",
                             "KONF_A_FIRMA_NAME2",
                             "KONF_A_FIRMA_STRASSE",
                             "KONF_A_FIRMA_LAND",
                             "KONF_A_FIRMA_PLZ",
                             "KONF_A_FIRMA_ORT",
                             "KONF_A_FIRMA_TEL1",
                             "KONF_A_FIRMA_TEL2",
                             "KONF_A_FIRMA_FAX",
                             "KONF_A_FIRMA_EMAIL",
                             "KONF_A_FIRMA_UST_NR",
                             "KONF_A_FIRMA_STEUERNR",
                             "KONF_USER_CHANGE_DAYS",
                             "KONF_USER_PROJ_ASK_TIME",
                             "KONF_OTHER_LANGUAGE",
                             "KONF_L_USER_AUTOANMELDUNG",
                             "KONF_USER_AUTOPAUSE",
                             "KONF_USER_AUTOP1_AB",
                             "KONF_USER_AUTOP2_AB",
                             "KONF_USER_AUTOP3_AB",
                             "KONF_USER_AUTOP1",
                             "KONF_USER_AUTOP2",
                             "KONF_USER_AUTOP3",
                             "KONF_USER_AUTOPFR",
                             "KONF_USER_AUTOPFRM",
                             "KONF_USER_PERSKOSTEN",
                             "KONF_PROJ_TIME_MONTH",
                             "KONF_PROJ_TIME_ALL",
                             "KONF_PROJ_TIME_TAG",
                             "KONF_PROJ_TIME_WOCHE",
                             "KONF_PROJ_PREIS",
                             "KONF_PROJ_ZEITSUM",
                             "KONF_PROJ_SUB_PROJ",
                             "KONF_PROJ_SUMGES",
                             "KONF_SINGLEUSER",
                             "KONF_L_SHOW_TAGESZEIT",
                             "KONF_FAX",
                             "KONF_FAX_DIR",
                             "KONF_FAX_TIMER",
                             "KONF_TERMINZEIT",
                             "KONF_REMINDER",
                             "KONF_TERMINDEFFREI"} +
                     weekdays("KONF_USER_AZ_%1_VON") + weekdays("KONF_USER_AZ_%1_BIS") +
                     weekdays("KONF_USER_PAUSE_%1")},
        {"USERPROJ", {"USERPROJ_USER_NR", "USERPROJ_PROJ_NR", "USERPROJ_SHORTCUT"}},
        {"SHOWUSERS", {"SHOWUSERS_USER_NR", "SHOWUSERS_USER_SHOW"}},
        {"USERSESSIONS", {"SESSION_USER_NR", "SESSION_STAMP", "SESSION_SEEN"}},
        {"GROUPS", {"GROUP_NR", "GROUP_NAME"}},
        {"GROUPSVISIBILITY", {"GRVS_N_NR", "GRVS_N_VISNR", "GRVS_TIMESTAMP"}},
        {"MAILS", {"MAILS_USER_NR", "MAILS_ABSENDER", "MAILS_TIMESTAMP", "MAILS_BLOB", "MAILS_GELESEN"}},
        {"LANG", {"LANG_ID", "LANG_EN", "LANG_MASKE"}},
        {"TODO",
         {"TODO_ID", "TODO_WAS", "TODO_USER", "TODO_EINGESTELLT_VON", "TODO_BIS_DAT", "TODO_BIS_ZEIT",
          "TODO_ERLEDIGT", "TODO_ERL_NOTE", "TODO_TIMESTAMP", "TODO_ERL_TIMESTAMP"}},
        {"PROJEKTTODO",
         {"PRTODO_ID", "PRTODO_WAS", "PRTODO_PROJEKT", "PRTODO_EINGESTELLT_VON", "PRTODO_BIS_DAT",
          "PRTODO_ERLEDIGT", "PRTODO_ERL_NOTE", "PRTODO_TIMESTAMP", "PRTODO_ERL_TIMESTAMP"}},
        {"SCHEDULE",
         {"ID",
          "PARENTID",
          "EVENTTYPE",
          "START",
          "FINISH",
          "ACTUALSTART",
          "ACTUALFINISH",
          "CAPTION",
          "LOCATION",
          "MESSAGE",
          "RECURRENCEINDEX",
          "RECURRENCEINFO",
          "RESOURCEID",
          "REMINDERRESOURCES",
          "REMINDERDATE",
          "REMINDERMINUTES",
          "LABELCOLOR",
          "STATE",
          "OPTIONS",
          "USERID",
          "OBJ_VERSION"}},
        {"USERCOLORS", {"USER_NR", "USER_COLOR", "USER_COLORTEXT"}},
    };
    return tables;
}

// A parameter name with its type; an empty type is not fixed.
struct Param {
    QString name;
    // Compared verbatim against sqlType's output, so it must use that function's spelling, such as
    // "NUMERIC(18,2)" rather than a domain name.
    QString type;
};

// Inputs are compared by position and must match the procedure's list exactly; outputs are looked
// up by name, so their order does not matter and extra outputs are accepted.
struct ProcedureContract {
    QString name;
    std::vector<Param> inputs; // in call order, the programs pass them by position
    std::vector<Param> outputs;
};

// Spelled exactly as sqlType renders them, so EXPECT_EQ can compare strings directly.
const QString kInt = "INTEGER", kDate = "DATE", kMoney = "NUMERIC(18,2)";

// PROZ_DAY_USER and PROZ_GROUP_STAT call their pause argument IN_PAUSE, PAUSE names an output there.
const std::vector<ProcedureContract>& procedureContracts() {
    // A function-local static, so the list is built once and the returned reference stays valid
    // for the whole test run.
    static const std::vector<ProcedureContract> procedures = {
        {"PROZ_BREAKTIME", {{"USR", kInt}, {"VON", kDate}, {"BIS", kDate}}, {{"OUT_PAUSENABZUG", kMoney}}},
        {"PROZ_DAY_STAT",
         {{"DATUM", kDate}, {"PAUSE", ""}},
         {{"USER_NAME", ""},
          {"USER_NAMEFULL", ""},
          {"STUNDEN", kMoney},
          {"OUT_KOSTEN", kMoney},
          {"OUT_PAUSETAG", ""},
          {"OUT_TOTAL", kMoney},
          {"OUT_KOSTENGESAMT", kMoney},
          {"OUT_PAUSENABZUG", kMoney}}},
        {"PROZ_PROJ_STAT",
         {{"USR", kInt}, {"DATUM", kDate}, {"PAUSE", ""}},
         {{"PROJ_NAME", ""}, {"STUNDEN", kMoney}, {"OUT_KOSTEN", kMoney}, {"OUT_TOTAL", kMoney}}},
        {"PROZ_PERIOD_STAT",
         {{"VON", kDate}, {"BIS", kDate}, {"PAUSE", ""}},
         {{"USER_NAME", ""},
          {"USER_NAMEFULL", "VARCHAR(60)"},
          {"STUNDEN", kMoney},
          {"OUT_TOTAL", kMoney},
          {"OUT_KOSTEN", kMoney},
          {"OUT_KOSTENGESAMT", kMoney},
          {"OUT_PAUSENABZUG", kMoney},
          {"OUT_PAUSEGES", kMoney}}},
        {"PROZ_DAY_USER",
         {{"USR", kInt}, {"VON", kDate}, {"BIS", kDate}, {"IN_PAUSE", ""}},
         {{"DATA_DATE_VON", kDate},
          {"OUT_PROJEKT", ""},
          {"STUNDEN", kMoney},
          {"PAUSE", kMoney},
          {"OUT_PAUSETAG", ""},
          {"OUT_SOLL", kMoney},
          {"OUT_DIFFERENZ", kMoney},
          {"OUT_KOSTEN", kMoney},
          {"OUT_TOTAL", kMoney},
          {"OUT_KOSTENGESAMT", kMoney},
          {"OUT_PAUSENABZUG", kMoney}}},
        {"PROZ_GROUP_STAT",
         {{"VON", kDate}, {"BIS", kDate}, {"IN_PAUSE", ""}, {"GRUPPE", kInt}},
         {{"USER_NR", kInt},
          {"USER_NAME", ""},
          {"DATA_DATE_VON", kDate},
          {"STUNDEN", kMoney},
          {"PAUSE", kMoney},
          {"OUT_PAUSENABZUG", kMoney},
          {"OUT_KOSTEN", kMoney}}},
        {"PROZGROUPS", {{"NR", ""}}, {{"GRVS_N_NR", kInt}, {"GROUP_NAME", ""}}},
        {"PROZSHOWUSERS_GROUPS", {{"NR", ""}}, {{"USER_NR", kInt}}},
        {"HRX$SYNC_ACTIVE", {}, {{"ISACTIVE", ""}}},
    };
    return procedures;
}

// The generators as the programs write them; unquoted names are case-insensitive.
const QStringList kGenerators = {"GEN_USER_NR",  "Gen_USER_NR",    "Gen_USERPROJ_NR",
                                 "Gen_GROUP_NR", "GEN_SCHUDLE_ID", "GEN_SCHEDULE_CHANGES"};

// Every flag column, by table; the marks DATA_MANUELL and LANG_MASKE are no flags.
const std::map<QString, QStringList>& flagColumns() {
    // A std::map, so tables are visited in name order; the fourth test also uses at() on it, which
    // requires every table in its insert list to appear here.
    static const std::map<QString, QStringList> flags = {
        {"DATA", {"DATA_CLOSED"}},
        {"PROJ", {"PROJ_INACTIV", "PROJ_DELETED", "PROJ_AUSBLEND", "PROJ_SUBPROJ"}},
        {"USERS",
         {"USER_ACTIVE", "USER_KILLED", "USER_DELETED", "USER_DISABLED", "USER_EVALUATION", "USER_ADMIN",
          "USER_L_STATADMIN", "USER_CAN_SEE_ALL", "USER_AUTONOTIZ", "USER_AUTONOTIZ2", "USER_L_TERMINPLANER",
          "USER_L_TERMINE", "USER_KALENDERDOCKING", "USER_FAX", "USER_L_TAGESSOLL", "USER_L_MONATSSOLL",
          "USER_L_PROJEKTANLAGE", "USER_L_AUTOANMELDUNG"}},
        {"KONF",
         {"KONF_L_USER_AUTOANMELDUNG", "KONF_USER_AUTOPAUSE", "KONF_USER_AUTOPFR", "KONF_USER_PERSKOSTEN",
          "KONF_PROJ_PREIS", "KONF_PROJ_ZEITSUM", "KONF_PROJ_SUB_PROJ", "KONF_PROJ_SUMGES", "KONF_SINGLEUSER",
          "KONF_L_SHOW_TAGESZEIT", "KONF_FAX", "KONF_REMINDER", "KONF_TERMINDEFFREI"}},
        {"MAILS", {"MAILS_GELESEN"}},
        {"TODO", {"TODO_ERLEDIGT"}},
        {"PROJEKTTODO", {"PRTODO_ERLEDIGT"}},
    };
    return flags;
}

// Turns the numeric type code of a system-table field, with its scale, precision and character
// length, into the SQL spelling the contracts use. A negative scale marks an exact numeric stored
// in an integer type, so that case is checked before the plain integer names. A NUMERIC whose
// scale is zero therefore reads as its storage type.
QString sqlType(const Value& type, const Value& scale, const Value& precision, const Value& length) {
    switch (type.toInt()) {
    case 7:
    case 8:
    case 16:
        // For example, type 16 with scale -2 and precision 18 gives "NUMERIC(18,2)", which equals
        // kMoney.
        if (scale.toInt() < 0) return QString("NUMERIC(%1,%2)").arg(precision.toInt()).arg(-scale.toInt());
        return type.toInt() == 7 ? "SMALLINT" : type.toInt() == 8 ? "INTEGER" : "BIGINT";
    case 12:
        return "DATE";
    case 13:
        return "TIME";
    case 35:
        return "TIMESTAMP";
    case 14:
        // The length is RDB$CHARACTER_LENGTH, counted in characters rather than bytes, so a UTF8
        // CHAR(1) still reads as "CHAR(1)".
        return QString("CHAR(%1)").arg(length.toInt());
    case 37:
        return QString("VARCHAR(%1)").arg(length.toInt());
    case 261:
        return "BLOB";
    }
    // An unmapped code stays visible in a failure message, such as "TYPE 10", instead of matching
    // by accident.
    return QString("TYPE %1").arg(type.toInt());
}

// Collapses runs of whitespace and upper-cases everything, including the text inside quotes;
// "default  'n'" and "DEFAULT 'N'" both become "DEFAULT 'N'".
QString normalized(const QString& text) {
    return text.simplified().toUpper();
}

// Each test gets its own TestDatabase and one read-committed transaction. Every query goes through
// tr, so rows inserted by a test are undone by TearDown unless the test commits them.
class Schema : public ::testing::Test {
protected:
    // The transaction is created after the database because it is opened on that database's
    // attachment.
    void SetUp() override {
        HX_REQUIRE_TARGET();
        database = std::make_unique<test::TestDatabase>();
        tr.emplace(database->attachment(), TransactionParams::readCommittedWait(), "Test");
    }
    // The transaction is ended and released before the fixture, and with it the database, is
    // destroyed.
    void TearDown() override {
        if (tr) tr->rollbackQuietly();
        tr.reset();
    }

    // Binds each named parameter, such as :t, then returns every row of the result as a vector of
    // values in select-list order.
    std::vector<std::vector<Value>> rows(const QString& sql,
                                         const std::vector<std::pair<QString, Value>>& params = {}) {
        Statement q(*tr, sql);
        for (const auto& [name, value] : params)
            q.set(name, value);
        return q.fetchAll();
    }
    // Collects the first column of each row into a set. Trimming is needed because system-table
    // names are fixed-length CHAR fields padded with blanks.
    std::set<QString> names(const QString& sql, const std::vector<std::pair<QString, Value>>& params = {}) {
        std::set<QString> result;
        for (const auto& row : rows(sql, params))
            result.insert(row[0].toString().trimmed());
        return result;
    }

    std::unique_ptr<test::TestDatabase> database;
    // Optional so it can be built in SetUp, after the database exists, and reset explicitly in
    // TearDown.
    std::optional<Transaction> tr;
};

// Checks the schema against four contracts in turn: tables and columns, integer key columns,
// generators and the money domain, and the stored procedures' parameters.
TEST_F(Schema, EveryNameTheProgramsUseExists) {
    // System relations are excluded; a null system flag counts as a user table.
    const auto tables =
        names("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    for (const auto& [table, columns] : tablesAndColumns()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_TRUE(tables.count(table)) << "table missing";
        // The table name is bound as a parameter, and system tables store it blank-padded; names()
        // trims the fetched column names.
        const auto present = names(
            "select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :t", {{"t", table}});
        for (const QString& column : columns)
            EXPECT_TRUE(present.count(column)) << column.toStdString();
    }

    // Keys are 32-bit integers wherever they are (the VAT number is text, no key).
    std::set<QString> keys;
    // Every user-table column whose trimmed name ends in _NR or _ID, or is exactly ID, must be a
    // 32-bit INTEGER. The VAT-number column is left out because it ends in _NR but holds text.
    for (const auto& row :
         rows("select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
              "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf "
              "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE join RDB$RELATIONS r on "
              "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
              "and (right(trim(rf.RDB$FIELD_NAME), 3) in ('_NR', '_ID') or rf.RDB$FIELD_NAME = 'ID') "
              "and rf.RDB$FIELD_NAME <> 'KONF_A_FIRMA_UST_NR'")) {
        EXPECT_EQ(sqlType(row[1], row[2], row[3], row[4]), "INTEGER") << row[0].toString().toStdString();
        keys.insert(row[0].toString());
    }
    // Guards against the key query matching nothing: these four columns must have been among the
    // checked rows.
    for (const char* key : {"DATA.DATA_NR", "USERS.USER_NR", "TODO.TODO_ID", "SCHEDULE.ID"})
        EXPECT_TRUE(keys.count(key)) << key;

    const auto generators = names("select RDB$GENERATOR_NAME from RDB$GENERATORS");
    // GEN_USER_NR and Gen_USER_NR resolve to the same generator, so that one is looked up and
    // advanced twice.
    for (const QString& generator : kGenerators) {
        // The catalog stores generator names upper case, which is why the lookup upper-cases them.
        EXPECT_TRUE(generators.count(generator.toUpper())) << generator.toStdString();
        // The name is spliced in unquoted, so the server folds it to upper case just as the
        // programs' mixed-case spellings are folded.
        Statement next(*tr, QString("SELECT GEN_ID(%1, 1) NextId FROM RDB$DATABASE").arg(generator));
        ASSERT_TRUE(next.open()) << generator.toStdString();
        const auto first = next.field("NEXTID").toInt64();
        ASSERT_TRUE(next.open());
        // Two consecutive calls must differ by exactly one. Generator increments are not undone by
        // a Firebird rollback, so each test run advances these generators.
        EXPECT_EQ(next.field("NEXTID").toInt64(), first + 1) << generator.toStdString();
    }

    // The programs cast prices to this domain.
    const auto money =
        rows("select RDB$FIELD_TYPE, RDB$FIELD_SCALE, RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH "
             "from RDB$FIELDS where RDB$FIELD_NAME = 'TMONEY'");
    // Exactly one domain named TMONEY must exist, and its type must render as kMoney.
    ASSERT_EQ(money.size(), 1u) << "domain TMONEY";
    EXPECT_EQ(sqlType(money[0][0], money[0][1], money[0][2], money[0][3]), kMoney);

    const auto procedures = names("select RDB$PROCEDURE_NAME from RDB$PROCEDURES");
    for (const auto& contract : procedureContracts()) {
        SCOPED_TRACE(contract.name.toStdString());
        EXPECT_TRUE(procedures.count(contract.name)) << "procedure missing";
        std::vector<QString> inputs;
        std::map<QString, QString> outputs;
        // Parameter type 0 marks inputs and 1 marks outputs. Ordering by type and then by number
        // yields the inputs in call order, and the package filter skips packaged procedures that
        // share the name.
        for (const auto& p :
             rows("select trim(pp.RDB$PARAMETER_NAME), pp.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE, "
                  "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH "
                  "from RDB$PROCEDURE_PARAMETERS pp join RDB$FIELDS f "
                  "on f.RDB$FIELD_NAME = pp.RDB$FIELD_SOURCE "
                  "where pp.RDB$PROCEDURE_NAME = :p and pp.RDB$PACKAGE_NAME is null "
                  "order by pp.RDB$PARAMETER_TYPE, pp.RDB$PARAMETER_NUMBER",
                  {{"p", contract.name}})) {
            const QString type = sqlType(p[2], p[3], p[4], p[5]);
            // An input's type is checked only when the contract fixes one at the same position;
            // extra or missing inputs are caught by the list comparison below.
            if (p[1].toInt() == 0) {
                inputs.push_back(p[0].toString());
                const auto& expected = contract.inputs;
                const size_t at = inputs.size() - 1;
                if (at < expected.size() && !expected[at].type.isEmpty()) {
                    EXPECT_EQ(type, expected[at].type) << p[0].toString().toStdString();
                }
            } else {
                outputs[p[0].toString()] = type;
            }
        }
        std::vector<QString> expectedInputs;
        for (const Param& p : contract.inputs)
            expectedInputs.push_back(p.name);
        // The whole name list must match in order, since the programs pass arguments by position.
        EXPECT_EQ(inputs, expectedInputs) << "inputs in call order";
        // A missing output is a failure whether or not the contract fixes its type.
        for (const Param& out : contract.outputs) {
            const auto it = outputs.find(out.name);
            if (it == outputs.end()) {
                ADD_FAILURE() << "output missing: " << out.name.toStdString();
            } else if (!out.type.isEmpty()) {
                EXPECT_EQ(it->second, out.type) << out.name.toStdString();
            }
        }
    }
}

// The configuration is one row, and its key column rejects a second row.
TEST_F(Schema, ConfigurationIsOneRowOfVersion3202) {
    const auto konf = rows("select KONF_A_INDEX, KONF_VERSION from KONF");
    // ASSERT stops the test here, so the indexing of konf[0] below only runs when exactly one row
    // exists.
    ASSERT_EQ(konf.size(), 1u);
    EXPECT_EQ(konf[0][0].toInt(), 1);
    EXPECT_EQ(konf[0][1].toInt(), 3202);
    // The one-row forms some queries use.
    EXPECT_EQ(rows("SELECT FIRST 1 * FROM KONF").size(), 1u);
    // Selecting any expression from KONF yields one row per configuration row, so this only gives
    // one value if the table holds exactly one row.
    EXPECT_EQ(rows("select CURRENT_DATE from KONF").size(), 1u);
    // The key refuses a second configuration row.
    EXPECT_THROW(Statement(*tr, "insert into KONF (KONF_A_INDEX) values (1)").execute(), DbError);
}

// Checks the database character set, each text column's character set, collation and character
// length, and that case-insensitive names are unique.
TEST_F(Schema, TextIsUtf8WithLengthsInCharactersAndNamesInGermanOrder) {
    // The database default character set must be UTF8.
    EXPECT_EQ(rows("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE")[0][0].toString(), "UTF8");
    // Every text column of a table: its character set, collation and length in characters.
    std::map<QString, QString> found;
    // Types 14, 37 and 261 are CHAR, VARCHAR and BLOB. The inner join to the character sets keeps
    // only fields that have one. A collation set on the column overrides the domain's, and 0
    // selects the character set's default collation.
    for (const auto& row :
         rows("select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME), "
              "trim(cs.RDB$CHARACTER_SET_NAME), "
              "trim(co.RDB$COLLATION_NAME), f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf "
              "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
              "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
              "join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
              "join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
              " and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0) "
              "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and f.RDB$FIELD_TYPE in (14, 37, 261)"))
        found[row[0].toString()] = row[1].toString() + ' ' + row[2].toString() + ' ' + row[3].toString();
    // Guards against a join that silently drops most columns, which would let the loop below pass
    // on almost nothing.
    ASSERT_GT(found.size(), 40u);
    // Expected "charset collation length" strings. A BLOB has no character length, so its value
    // converts to an empty string and leaves a trailing blank, as in "UTF8 UTF8 ".
    const std::map<QString, QString> special{{"USERS.USER_NAME", "UTF8 UNICODE_CI 30"},
                                             {"USERS.USER_NAME_FULL", "UTF8 UNICODE_CI 60"},
                                             {"PROJ.PROJ_NAME", "UTF8 UNICODE_CI 40"},
                                             {"GROUPS.GROUP_NAME", "UTF8 UNICODE_CI 60"},
                                             {"SCHEDULE.RESOURCEID", "ASCII ASCII 8000"},
                                             {"SCHEDULE.REMINDERRESOURCES", "ASCII ASCII 8000"},
                                             {"SCHEDULE.RECURRENCEINFO", "ASCII ASCII 200"},
                                             {"DATA.DATA_TEXT", "UTF8 UTF8 250"},
                                             {"MAILS.MAILS_BLOB", "UTF8 UTF8 "}};
    // Every text column that is not listed as special must use UTF8 with its default UTF8
    // collation.
    for (const auto& [column, kind] : found) {
        const auto it = special.find(column);
        if (it != special.end())
            EXPECT_EQ(kind, it->second) << column.toStdString();
        else
            EXPECT_TRUE(kind.startsWith("UTF8 UTF8 ")) << column.toStdString() << ": " << kind.toStdString();
    }
    // Names compare regardless of case in every script: a group name is unique that way.
    Statement(*tr, QString::fromUtf8("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Łukasz Şahin')"))
        .execute();
    // Under UNICODE_CI the second name equals the first, so the unique key on GROUP_NAME must
    // reject it.
    EXPECT_THROW(Statement(*tr, QString::fromUtf8(
                                    "insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'ŁUKASZ ŞAHIN')"))
                     .execute(),
                 DbError);
    // Undoes the inserted group here rather than relying on TearDown.
    tr->rollback();
}

TEST_F(Schema, EveryFlagDefaultsToN) {
    // For each user-table column, holds the rendered type and the normalized default. A
    // column-level default takes precedence over the domain's default.
    std::map<QString, std::pair<QString, QString>> declared; // TABLE.COLUMN -> type, default
    for (const auto& row :
         rows("select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
              "f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH, "
              "coalesce(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) from RDB$RELATION_FIELDS rf "
              "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE join RDB$RELATIONS r on "
              "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0")) {
        declared[row[0].toString()] = {sqlType(row[1], row[2], row[3], row[4]),
                                       normalized(row[5].toString())};
    }
    // Each listed flag must exist and be declared CHAR(1) DEFAULT 'N'. ASSERT_NE stops the test at
    // the first missing column.
    for (const auto& [table, columns] : flagColumns()) {
        for (const QString& column : columns) {
            const auto it = declared.find(table + '.' + column);
            ASSERT_NE(it, declared.end()) << column.toStdString();
            EXPECT_EQ(it->second.first, "CHAR(1)") << column.toStdString();
            EXPECT_EQ(it->second.second, "DEFAULT 'N'") << column.toStdString();
        }
    }
    // No CHAR(1) column besides the two marks goes without the default, listed or not.
    for (const auto& [column, declaration] : declared) {
        // Catches CHAR(1) flags that are missing from flagColumns. Only the two marks named in the
        // file's comment are exempt.
        if (declaration.first != "CHAR(1)" || column == "DATA.DATA_MANUELL" || column == "LANG.LANG_MASKE")
            continue;
        EXPECT_EQ(declaration.second, "DEFAULT 'N'") << column.toStdString();
    }

    // Rows inserted with only some columns read back 'N' in every flag they leave out.
    struct Insert {
        QString table, sql, key;
    };
    const std::vector<Insert> inserts = {
        {"USERS", "insert into USERS (USER_NR, USER_NAME) values (10, 'neu')", "USER_NR = 10"},
        {"PROJ", "insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_BESCHR) values (10, 'Neu', '')", "PROJ_NR = 10"},
        {"DATA",
         "insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, DATA_ZEIT_VON, "
         "DATA_DATE_BIS, DATA_ZEIT_BIS) values (10, 10, 10, 1, '2024-03-04', '08:00', '2024-03-04', '08:00')",
         "DATA_NR = 10"},
        {"MAILS",
         "insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP, MAILS_BLOB) "
         "values (10, 1, '2024-03-04 08:00:00', 'Hallo')",
         "MAILS_USER_NR = 10"},
        {"KONF", "insert into KONF (KONF_A_INDEX) values (2)", "KONF_A_INDEX = 2"},
        {"TODO", "insert into TODO (TODO_WAS, TODO_USER) values ('x', 10)", "TODO_USER = 10"},
        {"PROJEKTTODO", "insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT) values ('x', 10)",
         "PRTODO_PROJEKT = 10"},
    };
    // These rows are not committed, so TearDown's rollback removes them.
    for (const Insert& insert : inserts) {
        SCOPED_TRACE(insert.table.toStdString());
        Statement(*tr, insert.sql).execute();
        // Selects exactly that table's flag columns, joined as "A, B, ...", for the row identified
        // by its key.
        Statement q(*tr, QString("select %1 from %2 where %3")
                             .arg(flagColumns().at(insert.table).join(", "), insert.table, insert.key));
        ASSERT_TRUE(q.open());
        // Compares every selected column by position, so each of the table's flags must read 'N'.
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(q.field(i).toString(), "N") << q.fieldName(i).toStdString();
    }
    // A user created with only some columns is found by the programs' usual filters.
    EXPECT_EQ(
        rows("select USER_NR from USERS where USER_DELETED = 'N' and USER_DISABLED = 'N' and USER_NR = 10 "
             "and USER_ACTIVE <> 'Y'")
            .size(),
        1u);
    // The user inserted above with only a number and name must also receive defaults for non-flag
    // columns: status 0 and language "de".
    const auto user = rows("select USER_STATUS, USER_LANGUAGE from USERS where USER_NR = 10");
    EXPECT_EQ(user[0][0].toInt(), 0);
    EXPECT_EQ(user[0][1].toString(), "de");
}

// Each pair is a first insert that succeeds, then a second that must fail with a unique-key
// violation.
TEST_F(Schema, KeysRefuseDuplicates) {
    // The programs report a failing insert of these as "already there" or ignore it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Lager')",
         "insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'Lager')"},
        {"insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR) values (2, 1)",
         "insert into USERPROJ (USERPROJ_USER_NR, USERPROJ_PROJ_NR, USERPROJ_SHORTCUT) values (2, 1, 'F2')"},
        {"insert into SHOWUSERS (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW) values (2, 3)",
         "insert into SHOWUSERS (SHOWUSERS_USER_NR, SHOWUSERS_USER_SHOW) values (2, 3)"},
        {"insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP) values (2, 1, '2024-03-04 "
         "08:00:00')",
         "insert into MAILS (MAILS_USER_NR, MAILS_ABSENDER, MAILS_TIMESTAMP) values (2, 3, '2024-03-04 "
         "08:00:00')"},
    };
    // The USERPROJ pair differs only in the shortcut, and the MAILS pair differs only in the
    // sender. Each must still be refused, so neither of those columns can be part of its key.
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(second.toStdString());
        Statement(*tr, first).execute();
        // A try/catch is used instead of EXPECT_THROW so that the error code can be inspected as
        // well as the exception type.
        try {
            Statement(*tr, second).execute();
            ADD_FAILURE() << "second insert accepted";
        } catch (const DbError& e) {
            // Any other database error, such as a foreign-key or type error, fails here with the
            // server's text.
            EXPECT_TRUE(e.hasCode(kUniqueKeyViolation)) << e.text().toStdString();
        }
    }
}

// For both to-do tables, the insert trigger must number rows from a generator and stamp the entry
// time. A completion time must be set while the done flag is 'Y', cleared when it returns to 'N',
// and kept when a done row is edited.
TEST_F(Schema, ToDoTriggersNumberRowsAndStampTimes) {
    // The column names of one to-do table, plus the parameterised insert statement the programs
    // use for it.
    struct ToDoTable {
        QString table, id, done, created, doneAt, insert;
    };
    const std::vector<ToDoTable> cases = {
        {"TODO", "TODO_ID", "TODO_ERLEDIGT", "TODO_TIMESTAMP", "TODO_ERL_TIMESTAMP",
         "insert into TODO (TODO_WAS, TODO_USER, TODO_BIS_DAT, "
         "TODO_BIS_ZEIT,TODO_EINGESTELLT_VON,TODO_ERLEDIGT,"
         "TODO_ERL_NOTE) values(:val0, :val1, :val2, :val3, :val4, :val5, :val6)"},
        {"PROJEKTTODO", "PRTODO_ID", "PRTODO_ERLEDIGT", "PRTODO_TIMESTAMP", "PRTODO_ERL_TIMESTAMP",
         "insert into PROJEKTTODO (PRTODO_WAS, PRTODO_PROJEKT, PRTODO_BIS_DAT, PRTODO_EINGESTELLT_VON,"
         "PRTODO_ERLEDIGT,PRTODO_ERL_NOTE) values(:val0, :val1, :val2, :val3, :val4, :val5)"},
    };
    // Commits, then reads the server's clock; the readings taken before and after the two inserts
    // bracket the times the triggers stamp.
    auto serverNow = [&] {
        tr->commit();
        return rows("select CURRENT_TIMESTAMP from RDB$DATABASE")[0][0].toDateTime();
    };
    for (const ToDoTable& t : cases) {
        SCOPED_TRACE(t.table.toStdString());
        auto insert = [&](const char* done) {
            std::vector<Value> values = {"Aufgabe", 2, QDate(2024, 3, 8), 3, done, ""};
            if (t.table == "TODO") values.insert(values.begin() + 3, QTime(12, 0));
            Statement q(*tr, t.insert);
            for (size_t i = 0; i < values.size(); ++i)
                q.set(int(i), values[i]);
            q.execute();
        };
        // Each insert passes a done flag, first "N" and then "Y", so row 1 starts open and row 2
        // starts done.
        const QDateTime before = serverNow();
        insert("N");
        insert("Y");
        const QDateTime after = serverNow();
        const auto all = rows(QString("select %1, %2, %3, %4 from %5 order by %1")
                                  .arg(t.id, t.done, t.created, t.doneAt, t.table));
        ASSERT_EQ(all.size(), 2u);
        // Expects the generator behind the trigger to start at zero in this database, so the first
        // two rows get IDs 1 and 2.
        EXPECT_EQ(all[0][0].toInt(), 1) << "numbered from the generator";
        EXPECT_EQ(all[1][0].toInt(), 2);
        for (const auto& row : all) {
            EXPECT_FALSE(row[2].isNull()) << "time of entry";
            // The entry time comes from the server, so it must lie between the two clock readings.
            EXPECT_TRUE(row[2].toDateTime() >= before && row[2].toDateTime() <= after);
        }
        EXPECT_TRUE(all[0][3].isNull()) << "open to-do has no time of completion";
        EXPECT_FALSE(all[1][3].isNull()) << "done at insert";

        // The first arg call fills %1 to %3 with column and table names, and the second fills %4
        // with the numeric ID.
        auto doneAt = [&](int id) {
            return rows(
                QString("select %1 from %2 where %3 = %4").arg(t.doneAt, t.table, t.id).arg(id))[0][0];
        };
        // Switching from open to done must set the completion time, and switching back must clear
        // it.
        Statement(*tr, QString("update %1 set %2 = 'Y' where %3 = 1").arg(t.table, t.done, t.id)).execute();
        EXPECT_FALSE(doneAt(1).isNull()) << "becomes done";
        Statement(*tr, QString("update %1 set %2 = 'N' where %3 = 1").arg(t.table, t.done, t.id)).execute();
        EXPECT_TRUE(doneAt(1).isNull()) << "opened again";

        // Editing a to-do that stays done keeps its time of completion.
        Statement(
            *tr,
            QString("update %1 set %2 = '2020-01-01 10:00:00' where %3 = 2").arg(t.table, t.doneAt, t.id))
            .execute();
        // Row 2 already has a completion time, fixed to a known value just before this update.
        // Setting the flag to 'Y' again while changing the text must leave that time unchanged.
        Statement(*tr, QString("update %1 set %2 = 'Y', %3 = 'geändert' where %4 = 2")
                           .arg(t.table, t.done, t.table == "TODO" ? "TODO_WAS" : "PRTODO_WAS", t.id))
            .execute();
        EXPECT_EQ(doneAt(2).toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    }
}

} // namespace
