#include "data/batched_writes.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <sqlite3.h>

namespace {

const FieldDef& requireField(const TableDef& table, const QString& field)
{
    const FieldDef* found = table.field(field);
    if (!found)
        throw EngineError(
            EngineError::FieldNotFound,
            QStringLiteral("The field '%1' does not exist in the table '%2'.").arg(field, table.name));
    return *found;
}

} // namespace

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table, const QString& field,
                             std::chrono::milliseconds interval)
    : m_database(std::move(database)), m_field(requireField(table, field)), m_interval(interval)
{
    const QString tableName = quotedIdentifier(table.name);
    const QString column = quotedIdentifier(m_field.name);
    m_set = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = ?2").arg(tableName, column));
    m_replace = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid BETWEEN ?2 AND ?3 AND %2 = ?4")
            .arg(tableName, column));
    begin();
}

BatchedWrites::~BatchedWrites()
{
    try {
        commit();
    } catch (...) {
        // A destructor never throws; a commit that failed leaves the file as the last commit did.
    }
}

void BatchedWrites::begin()
{
    m_transaction = std::make_unique<Transaction>(*m_database);
    m_sinceBegin.start();
}

void BatchedWrites::commit()
{
    if (!m_transaction)
        return;
    const std::unique_ptr<Transaction> transaction = std::move(m_transaction);
    if (sqlite3_get_autocommit(m_database->connection()) == 0)
        transaction->commit();
    // Otherwise SQLite itself rolled the transaction back (a full disk, say): nothing is pending.
}

qint64 BatchedWrites::write(Statement& statement, const QVariantList& values)
{
    if (!m_transaction)
        throw EngineError(EngineError::Generic, QStringLiteral("The changes have already been committed."));
    statement.reset();
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    statement.step();
    statement.reset();
    const qint64 changed = sqlite3_changes64(m_database->connection());
    if (m_sinceBegin.elapsed() >= m_interval.count()) {
        commit();
        begin();
    }
    return changed;
}

void BatchedWrites::setValue(qint64 key, const QVariant& value)
{
    if (write(*m_set, {storedValue(m_field, value), key}) == 0)
        throw EngineError(EngineError::RecordDeleted,
                          QStringLiteral("The record has been deleted by another program."));
}

qint64 BatchedWrites::replaceInRange(qint64 firstKey, qint64 lastKey, const QVariant& from,
                                     const QVariant& to)
{
    return write(*m_replace, {storedValue(m_field, to), firstKey, lastKey, storedValue(m_field, from)});
}
