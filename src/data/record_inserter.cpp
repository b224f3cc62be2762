/*
 * Builds one INSERT with numbered parameters and runs it once for each record, inside a
 * transaction opened before the statement is prepared. The constructor checks the field names,
 * insert() binds and steps, and commit() ends the work. The statement is gone after commit(), so
 * no insert() may follow it.
 */
#include "data/record_inserter.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/sqlite_handles.h"

RecordInserter::RecordInserter(std::shared_ptr<Database> database, const TableDef& table,
                               const QStringList& fields)
    : m_database(std::move(database)), m_table(table.name)
{
    QStringList columns;
    QStringList parameters;
    for (const QString& name : fields) {
        const FieldDef* field = table.field(name);
        if (!field)
            throw EngineError::fieldNotFound(name, table.name);
        columns.append(quotedIdentifier(field->name));
        parameters.append(QStringLiteral("?%1").arg(parameters.size() + 1));
    }
    m_transaction = std::make_unique<Transaction>(*m_database);
    m_insert = std::make_unique<Statement>(
        m_database->connection(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quotedIdentifier(table.name), columns.join(QStringLiteral(", ")),
                                           parameters.join(QStringLiteral(", "))));
}

RecordInserter::~RecordInserter() = default;

void RecordInserter::insert(const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        m_insert->bind(static_cast<int>(i + 1), values[i]);
    stepInsert(*m_insert, m_database->connection(), m_table);
    m_insert->reset();
}

void RecordInserter::commit()
{
    // The statement goes first, so that none of the inserter's own is left on the connection when
    // the transaction ends.
    m_insert.reset();
    m_transaction->commit();
}
