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

EngineError recordGone()
{
    return EngineError(EngineError::RecordDeleted,
                       QStringLiteral("The record has been deleted by another program."));
}

} // namespace

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table,
                             const QStringList& fields, std::chrono::milliseconds interval)
    : m_database(std::move(database)), m_interval(interval)
{
    const QString tableName = quotedIdentifier(table.name);
    QStringList assignments;
    for (const QString& field : fields) {
        m_fields.push_back(requireField(table, field));
        assignments.append(QStringLiteral("%1 = ?%2")
                               .arg(quotedIdentifier(m_fields.back().name))
                               .arg(assignments.size() + 1));
    }
    const QString key = QStringLiteral("?%1").arg(fields.size() + 1);
    m_set = std::make_unique<Statement>(m_database->connection(),
                                        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3")
                                            .arg(tableName, assignments.join(QStringLiteral(", ")), key));
    const QString first = quotedIdentifier(m_fields.front().name);
    m_replace = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid BETWEEN ?2 AND ?3 AND %2 = ?4")
            .arg(tableName, first));
    m_delete = std::make_unique<Statement>(m_database->connection(),
                                           QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(tableName));
    begin();
}

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table, const QString& field,
                             std::chrono::milliseconds interval)
    : BatchedWrites(std::move(database), table, QStringList{field}, interval)
{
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

void BatchedWrites::endTransaction()
{
    if (!m_transaction)
        return;
    const std::unique_ptr<Transaction> transaction = std::move(m_transaction);
    if (sqlite3_get_autocommit(m_database->connection()) == 0)
        transaction->commit();
    // Otherwise SQLite itself rolled the transaction back (a full disk, say): nothing is pending.
}

void BatchedWrites::commitPending()
{
    endTransaction();
}

void BatchedWrites::commit()
{
    m_finished = true;
    endTransaction();
}

qint64 BatchedWrites::write(Statement& statement, const QVariantList& values)
{
    if (m_finished)
        throw EngineError(EngineError::Generic, QStringLiteral("The changes have already been committed."));
    if (!m_transaction)
        begin();
    statement.reset();
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    statement.step();
    statement.reset();
    const qint64 changed = sqlite3_changes64(m_database->connection());
    if (m_sinceBegin.elapsed() >= m_interval.count()) {
        endTransaction();
        begin();
    }
    return changed;
}

void BatchedWrites::setValues(qint64 key, const QVariantList& values)
{
    QVariantList bound;
    bound.reserve(values.size() + 1);
    for (size_t i = 0; i < m_fields.size(); ++i)
        bound.append(storedValue(m_fields[i], values.value(static_cast<qsizetype>(i))));
    bound.append(key);
    if (write(*m_set, bound) == 0)
        throw recordGone();
}

qint64 BatchedWrites::replaceInRange(qint64 firstKey, qint64 lastKey, const QVariant& from,
                                     const QVariant& to)
{
    const FieldDef& field = m_fields.front();
    return write(*m_replace, {storedValue(field, to), firstKey, lastKey, storedValue(field, from)});
}

void BatchedWrites::deleteRecord(qint64 key)
{
    if (write(*m_delete, {key}) == 0)
        throw recordGone();
}
