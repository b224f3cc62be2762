#include "data/table_scan.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <limits>

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const QStringList& fields)
    : m_database(std::move(database)), m_lastKey(std::numeric_limits<qint64>::min())
{
    QStringList columns;
    for (const QString& name : fields) {
        const FieldDef* field = table.field(name);
        if (!field)
            throw EngineError(
                EngineError::FieldNotFound,
                QStringLiteral("The field '%1' does not exist in the table '%2'.").arg(name, table.name));
        m_fields.push_back(*field);
        columns.append(quotedIdentifier(field->name));
    }
    m_select = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
            .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", ")),
                 quotedIdentifier(table.name)));
}

TableScan::~TableScan() = default;

std::vector<TableScan::Record> TableScan::nextBlock(int count)
{
    std::vector<Record> block;
    block.reserve(static_cast<size_t>(count));
    m_select->reset();
    m_select->bind(1, m_lastKey).bind(2, count);
    try {
        while (m_select->step()) {
            Record record;
            record.key = m_select->column(0).toLongLong();
            record.values.reserve(static_cast<qsizetype>(m_fields.size()));
            for (size_t i = 0; i < m_fields.size(); ++i)
                record.values.append(valueOf(i, m_select->column(static_cast<int>(i) + 1)));
            block.push_back(std::move(record));
        }
    } catch (...) {
        m_select->reset();
        throw;
    }
    m_select->reset();
    if (!block.empty())
        m_lastKey = block.back().key;
    return block;
}

QVariant TableScan::valueOf(size_t field, const QVariant& stored)
{
    const FieldDef& f = m_fields[field];
    if (f.type != FieldType::DateTime || stored.isNull())
        return fieldValue(f, stored);
    const QString text = stored.toString();
    auto found = m_dates.constFind(text);
    if (found == m_dates.constEnd())
        found = m_dates.insert(text, fieldValue(f, stored));
    return *found;
}
