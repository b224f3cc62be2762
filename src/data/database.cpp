#include "data/database.h"

#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/recordset.h"
#include "data/sqlite_handles.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

constexpr int busyTimeoutMs = 1000;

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

sqlite3* openConnection(const QString& fileName, int flags)
{
    sqlite3* connection = nullptr;
    const int rc = sqlite3_open_v2(QFileInfo(fileName).absoluteFilePath().toUtf8().constData(), &connection,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        ConnectionHandle owner(connection);
        throw sqliteError(nullptr, rc);
    }
    return connection;
}

qlonglong pragmaNumber(sqlite3* connection, const char* pragma)
{
    Statement statement(connection, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return statement.step() ? statement.column(0).toLongLong() : 0;
}

} // namespace

Database::Database(QString fileName, sqlite3* connection)
    : m_fileName(std::move(fileName)), m_connection(connection)
{
}

Database::~Database()
{
    sqlite3_close_v2(m_connection);
}

std::shared_ptr<Database> Database::create(const QString& fileName)
{
    sqlite3* connection = openConnection(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::shared_ptr<Database> database(new Database(fileName, connection));
    database->execute(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(formatVersion));
    database->configure();
    return database;
}

std::shared_ptr<Database> Database::open(const QString& fileName)
{
    sqlite3* connection = openConnection(fileName, SQLITE_OPEN_READWRITE);
    std::shared_ptr<Database> database(new Database(fileName, connection));
    if (sqlite3_db_readonly(connection, "main") == 1)
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be opened for writing."));
    sqlite3_busy_timeout(connection, busyTimeoutMs);
    try {
        if (pragmaNumber(connection, "application_id") != applicationId ||
            pragmaNumber(connection, "user_version") > formatVersion)
            throw EngineError::notOurDatabase();
    } catch (const EngineError& error) {
        if (error.number() == EngineError::Generic)
            throw EngineError::notOurDatabase();
        throw;
    }
    database->configure();
    return database;
}

void Database::configure()
{
    sqlite3_busy_timeout(m_connection, busyTimeoutMs);
    sqlite3_extended_result_codes(m_connection, 1);
    sqlite3_create_function_v2(m_connection, "snip_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);
    Statement journal(m_connection, QStringLiteral("PRAGMA journal_mode = WAL"));
    journal.step();
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void Database::execute(const QString& sql)
{
    Statement statement(m_connection, sql);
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
    Statement statement(m_connection,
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
    Statement columns(m_connection, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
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
    Statement name(m_connection,
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                  "COLLATE NOCASE"));
    name.bind(1, tableName);
    table.name = name.step() ? name.column(0).toString() : tableName;

    Statement indexes(m_connection,
                      QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = "
                                     "'c' ORDER BY name"));
    indexes.bind(1, table.name);
    while (indexes.step()) {
        IndexDef index;
        index.name = indexes.column(0).toString();
        index.unique = indexes.column(1).toInt() != 0;
        Statement indexColumns(m_connection,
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
