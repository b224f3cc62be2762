#include "data/database.h"

#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/recordset.h"
#include "data/sqlite_handles.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A save adds about three pages to the log; checkpointing every few saves keeps the data file itself
// close to complete, should the disk fill up before the file is closed.
constexpr int autoCheckpointPages = 64;
// Commands that mark or lower coupons all over the file (the search marks them item by item) touch
// every page again and again; SQLite's default 2 MiB cache then writes pages out and reads them back
// many times. The cache only grows as pages are read, up to the size of the file.
constexpr int cacheKiB = 32 * 1024;

// snip_fold(text): the Unicode case fold of a text, for comparisons beyond ASCII.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray folded =
        QString::fromUtf8(utf8, sqlite3_value_bytes(arguments[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// snip_is_date(value): 1 for a text the engine reads as a date of its own ISO form, else 0. Only
// such a text is known to sort as its date does.
void isDateFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    bool date = false;
    if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
        date = !isoDateValue(QByteArrayView(text, sqlite3_value_bytes(arguments[0]))).isNull();
    }
    sqlite3_result_int(context, date ? 1 : 0);
}

qlonglong pragmaNumber(sqlite3* connection, const char* pragma)
{
    Statement statement(connection, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return statement.step() ? statement.column(0).toLongLong() : 0;
}

// The statements that make the objects a file holds, tables and indexes, sorted; SQLite's own
// objects left out.
QStringList schemaStatements(sqlite3* connection)
{
    Statement statement(connection, QStringLiteral("SELECT sql FROM sqlite_master WHERE name NOT LIKE "
                                                   "'sqlite\\_%' ESCAPE '\\'"));
    QStringList statements;
    while (statement.step())
        statements.append(statement.column(0).toString());
    statements.sort();
    return statements;
}

// A file of ours holds exactly the tables of one kind, or none at all (a file made under a name of
// no kind), each exactly as we make it.
bool holdsTablesOfOneKind(sqlite3* connection)
{
    const QStringList found = schemaStatements(connection);
    if (found.isEmpty())
        return true;
    for (const DataFileKind kind :
         {DataFileKind::Coupon, DataFileKind::ShoppingList, DataFileKind::FieldList}) {
        QStringList expected;
        for (const TableDef& table : tablesOfKind(kind))
            expected += createTableStatements(table);
        expected.sort();
        if (found == expected)
            return true;
    }
    return false;
}

void verifyIntact(sqlite3* connection)
{
    Statement check(connection, QStringLiteral("PRAGMA quick_check"));
    if (!check.step() || check.column(0).toString() != QLatin1String("ok") || check.step())
        throw EngineError::fileDamaged();
}

// Reads the file and refuses it unless it is an intact data file of ours. Runs on a read-only
// connection that never checkpoints, so that a refused file and its log stay as they were.
void verifyDataFile(sqlite3* connection)
{
    try {
        if (pragmaNumber(connection, "application_id") != Database::applicationId)
            throw EngineError::notOurDatabase();
        if (pragmaNumber(connection, "user_version") > Database::formatVersion)
            throw EngineError(EngineError::NotOurDatabase,
                              QStringLiteral("The file was made by a newer version of Snipkeeper."));
        verifyIntact(connection);
        if (!holdsTablesOfOneKind(connection))
            throw EngineError::notOurDatabase();
    } catch (const EngineError& error) {
        if (error.number() == EngineError::Generic || error.number() == EngineError::DiskError)
            throw EngineError::fileDamaged();
        throw;
    }
}

// The side files SQLite keeps beside a data file while it is open.
QStringList sideFiles(const QString& fileName)
{
    return {fileName + QStringLiteral("-wal"), fileName + QStringLiteral("-shm")};
}

void checkWritable(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.isFile())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The name is not that of a file."));
    if (!file.isReadable())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be read."));
    if (!QFileInfo(file.absolutePath()).isWritable())
        throw EngineError(EngineError::CannotOpen,
                          QStringLiteral("The folder of the file cannot be written to; Snipkeeper keeps "
                                         "a log file beside the data file while it is open."));
    if (!file.isWritable())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be written to."));
}

// Checks the file on a connection of its own; on a refusal, removes the side files that only the
// check made, so nothing is left beside the file that was not there before.
void verifyBeforeOpening(const QString& fileName)
{
    QStringList madeByCheck;
    for (const QString& side : sideFiles(fileName)) {
        if (!QFileInfo::exists(side))
            madeByCheck.append(side);
    }
    try {
        ConnectionHandle checker = openConnection(fileName, SQLITE_OPEN_READONLY);
        sqlite3_db_config(checker.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        verifyDataFile(checker.get());
    } catch (const EngineError&) {
        for (const QString& side : madeByCheck) {
            const QFileInfo info(side);
            if (info.exists() && (info.size() == 0 || side.endsWith(QLatin1String("-shm"))))
                QFile::remove(side);
        }
        throw;
    }
}

} // namespace

Database::Database(QString fileName, ConnectionHandle connection)
    : m_fileName(std::move(fileName)), m_connection(std::move(connection))
{
}

namespace {

Database::IncompleteCloseHandler& incompleteCloseHandler()
{
    static Database::IncompleteCloseHandler handler;
    return handler;
}

// Whether a checkpoint failed for want of space or a failing disk, rather than because another
// program still reads the file (then that program takes the log in when it closes).
bool failedToWrite(int resultCode)
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

} // namespace

void Database::setIncompleteCloseHandler(IncompleteCloseHandler handler)
{
    incompleteCloseHandler() = std::move(handler);
}

Database::~Database()
{
    const int rc =
        sqlite3_wal_checkpoint_v2(connection(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    m_connection.reset();
    if (failedToWrite(rc) && incompleteCloseHandler()) {
        try {
            incompleteCloseHandler()(m_fileName, m_fileName + QStringLiteral("-wal"));
        } catch (...) {
            // A destructor never throws; the log stays beside the file all the same.
        }
    }
}

std::shared_ptr<Database> Database::create(const QString& fileName)
{
    std::shared_ptr<Database> database(
        new Database(fileName, openConnection(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)));
    database->execute(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(formatVersion));
    database->configure();
    return database;
}

std::shared_ptr<Database> Database::open(const QString& fileName)
{
    checkWritable(fileName);
    verifyBeforeOpening(fileName);
    std::shared_ptr<Database> database(
        new Database(fileName, openConnection(fileName, SQLITE_OPEN_READWRITE)));
    if (sqlite3_db_readonly(database->connection(), "main") == 1)
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be written to."));
    database->configure();
    return database;
}

void Database::configure()
{
    if (sqlite3_create_function_v2(connection(), "snip_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   foldFunction, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(connection(), "snip_is_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, isDateFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw sqliteError(connection(), sqlite3_errcode(connection()));
    Statement journal(connection(), QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!journal.step() ||
        journal.column(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw EngineError(EngineError::CannotOpen,
                          QStringLiteral("The file cannot keep a log file beside it, so records could be "
                                         "lost; it is not opened."));
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(autoCheckpointPages));
    execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
}

void Database::execute(const QString& sql)
{
    Statement statement(connection(), sql);
    while (statement.step()) {
    }
}

void Database::createTable(const TableDef& table)
{
    Transaction transaction(*this);
    for (const QString& sql : createTableStatements(table))
        execute(sql);
    transaction.commit();
}

QStringList Database::tableNames()
{
    Statement statement(connection(),
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    while (statement.step())
        names.append(statement.column(0).toString());
    return names;
}

TableDef Database::tableDef(const QString& tableName)
{
    TableDef table;
    Statement columns(connection(), QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                   "pragma_table_info(?1)"));
    columns.bind(1, tableName);
    while (columns.step()) {
        FieldDef field;
        field.name = columns.column(0).toString();
        applyDeclaredType(field, columns.column(1).toString());
        field.required = columns.column(2).toInt() != 0;
        field.defaultValue = defaultFromSql(columns.column(3).toString());
        field.autoIncrement = columns.column(4).toInt() == 1 && field.type == FieldType::Long;
        table.fields.push_back(field);
    }
    if (table.fields.empty())
        throw EngineError(EngineError::TableNotFound,
                          QStringLiteral("The table '%1' was not found in the file.").arg(tableName));
    Statement name(connection(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                  "COLLATE NOCASE"));
    name.bind(1, tableName);
    table.name = name.step() ? name.column(0).toString() : tableName;

    Statement indexes(connection(),
                      QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = "
                                     "'c' ORDER BY name"));
    indexes.bind(1, table.name);
    while (indexes.step()) {
        IndexDef index;
        index.name = indexes.column(0).toString();
        index.unique = indexes.column(1).toInt() != 0;
        Statement indexColumns(connection(),
                               QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        indexColumns.bind(1, index.name);
        while (indexColumns.step())
            index.fields.append(indexColumns.column(0).toString());
        table.indexes.push_back(index);
    }
    return table;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& tableName)
{
    return std::make_unique<Recordset>(shared_from_this(), tableDef(tableName));
}

Transaction::Transaction(Database& database) : m_database(database)
{
    m_database.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        ++m_database.m_rollbacks;
        sqlite3_exec(m_database.connection(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    end(QStringLiteral("COMMIT"));
}

void Transaction::rollback()
{
    if (!m_done)
        ++m_database.m_rollbacks;
    end(QStringLiteral("ROLLBACK"));
}

void Transaction::end(const QString& sql)
{
    if (m_done)
        throw EngineError(EngineError::NoTransaction, QStringLiteral("The transaction has already ended."));
    m_database.execute(sql);
    m_done = true;
}
