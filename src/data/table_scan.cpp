#include "data/table_scan.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <limits>

ScanFields::Field ScanFields::field(const QString& name)
{
    m_names.append(name);
    return Field(static_cast<int>(m_names.size() - 1));
}

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields)
    : m_database(std::move(database)), m_block(std::make_unique<RawRows>()),
      m_lastKey(std::numeric_limits<qint64>::min())
{
    QStringList columns;
    for (const QString& name : fields.names()) {
        const FieldDef* field = table.field(name);
        if (!field)
            throw EngineError::fieldNotFound(name, table.name);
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
    m_block->clear();
    m_select->reset();
    m_select->bind(1, m_lastKey).bind(2, count);
    try {
        while (m_select->step())
            m_select->appendRow(*m_block);
    } catch (...) {
        m_select->reset();
        throw;
    }
    m_select->reset();
    std::vector<Record> block;
    block.reserve(static_cast<size_t>(m_block->size()));
    for (qsizetype row = 0; row < m_block->size(); ++row)
        block.push_back(Record(this, row));
    if (!block.empty())
        m_lastKey = block.back().key();
    return block;
}

QVariant TableScan::valueAt(qsizetype row, int field) const
{
    return m_values.value(m_fields[static_cast<size_t>(field)], *m_block, row, field + 1);
}

qint64 TableScan::Record::key() const
{
    return m_scan->m_block->integer(m_row, 0);
}

QVariant TableScan::Record::value(ScanFields::Field field) const
{
    return m_scan->valueAt(m_row, field.m_index);
}

QString TableScan::Record::text(ScanFields::Field field) const
{
    const auto stored = m_scan->m_block->text(m_row, field.m_index + 1);
    if (stored && m_scan->m_fields[static_cast<size_t>(field.m_index)].type == FieldType::Text)
        return QString::fromUtf8(*stored);
    return value(field).toString();
}
