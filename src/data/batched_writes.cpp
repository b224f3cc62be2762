#include "data/batched_writes.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <sqlite3.h>

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table,
                             std::chrono::milliseconds interval)
    : m_database(std::move(database)), m_table(table), m_interval(interval)
{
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

const FieldDef& BatchedWrites::requireField(const QString& field) const
{
    const FieldDef* found = m_table.field(field);
    if (!found)
        throw EngineError(
            EngineError::FieldNotFound,
            QStringLiteral("The field '%1' does not exist in the table '%2'.").arg(field, m_table.name));
    return *found;
}

qint64 BatchedWrites::write(const QString& sql, const QVariantList& values)
{
    if (!m_transaction)
        throw EngineError(EngineError::Generic, QStringLiteral("The changes have already been committed."));
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, std::make_unique<Statement>(m_database->connection(), sql)).first;
    Statement& statement = *found->second;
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

void BatchedWrites::setValue(qint64 key, const QString& field, const QVariant& value)
{
    const FieldDef& f = requireField(field);
    const qint64 changed = write(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = ?2")
                                     .arg(quotedIdentifier(m_table.name), quotedIdentifier(f.name)),
                                 {storedValue(f, value), key});
    if (changed == 0)
        throw EngineError(EngineError::RecordDeleted,
                          QStringLiteral("The record has been deleted by another program."));
}

qint64 BatchedWrites::replaceInRange(qint64 firstKey, qint64 lastKey, const QString& field,
                                     const QVariant& from, const QVariant& to)
{
    const FieldDef& f = requireField(field);
    const QString column = quotedIdentifier(f.name);
    return write(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid BETWEEN ?2 AND ?3 AND %2 = ?4")
                     .arg(quotedIdentifier(m_table.name), column),
                 {storedValue(f, to), firstKey, lastKey, storedValue(f, from)});
}
