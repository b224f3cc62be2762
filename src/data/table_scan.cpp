#include "data/table_scan.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <limits>

namespace {

// Runs `statement` from its first row, handing each to `row`; no read stays open after it.
template <typename Row> void runToEnd(Statement& statement, Row row)
{
    try {
        while (statement.step())
            row();
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
}

} // namespace

ScanFields::Field ScanFields::field(const QString& name)
{
    m_names.append(name);
    return Field(static_cast<int>(m_names.size() - 1));
}

ScanFilter::ScanFilter(QString condition, QVariantList values)
    : m_condition(std::move(condition)), m_values(std::move(values))
{
}

ScanFilter ScanFilter::holds(const QString& field, bool value)
{
    return {QStringLiteral("ifnull(%1, 0) %2 0").arg(quotedIdentifier(field), value ? u"<>" : u"="), {}};
}

// The engine stores a date as ISO text, which sorts as the dates do: a text comparison with the
// day's date tells a stored date before it. snip_is_date() passes what the engine would not read
// as such a date, which the caller then reads and judges.
ScanFilter ScanFilter::dateBefore(const QString& field, const QDate& day)
{
    return {QStringLiteral("%1 < ? OR NOT snip_is_date(%1)").arg(quotedIdentifier(field)),
            {day.toString(Qt::ISODate)}};
}

ScanFilter ScanFilter::operator||(const ScanFilter& other) const
{
    return {QStringLiteral("(%1) OR (%2)").arg(m_condition, other.m_condition), m_values + other.m_values};
}

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields)
    : TableScan(std::move(database), table, fields, ScanFilter(QString(), {}))
{
}

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields,
                     const ScanFilter& filter)
    : m_database(std::move(database)), m_filterValues(filter.m_values), m_block(std::make_unique<RawRows>()),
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
    const QString selected =
        columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    const QString tableName = quotedIdentifier(table.name);
    sqlite3* connection = m_database->connection();
    if (filter.m_condition.isEmpty()) {
        m_select = std::make_unique<Statement>(
            connection, QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
                            .arg(selected, tableName));
        return;
    }
    m_select = std::make_unique<Statement>(
        connection,
        QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ?1 AND rowid <= ?2 AND (%3) ORDER BY rowid")
            .arg(selected, tableName, filter.m_condition));
    m_blockEnd = std::make_unique<Statement>(
        connection, QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT 1 OFFSET ?2")
                        .arg(tableName));
    m_recordsLeft = std::make_unique<Statement>(
        connection, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid > ?1").arg(tableName));
}

TableScan::~TableScan() = default;

std::pair<qint64, qsizetype> TableScan::blockEnd(int count)
{
    std::pair<qint64, qsizetype> end{std::numeric_limits<qint64>::max(), count};
    m_blockEnd->bind(1, m_lastKey).bind(2, count - 1);
    bool found = false;
    runToEnd(*m_blockEnd, [&] {
        end.first = m_blockEnd->integer(0);
        found = true;
    });
    if (!found) {
        m_recordsLeft->bind(1, m_lastKey);
        runToEnd(*m_recordsLeft, [&] { end.second = m_recordsLeft->integer(0); });
    }
    return end;
}

std::vector<TableScan::Record> TableScan::nextBlock(int count)
{
    m_block->clear();
    m_select->reset();
    if (m_blockEnd) {
        const auto [endKey, walked] = blockEnd(count);
        m_select->bind(1, m_lastKey).bind(2, endKey);
        for (int i = 0; i < m_filterValues.size(); ++i)
            m_select->bind(i + 3, m_filterValues[i]);
        runToEnd(*m_select, [&] { m_select->appendRow(*m_block); });
        m_lastKey = endKey;
        m_lastBlockWalked = walked;
        m_atEnd = walked < count;
    } else {
        m_select->bind(1, m_lastKey).bind(2, count);
        runToEnd(*m_select, [&] { m_select->appendRow(*m_block); });
        m_lastBlockWalked = m_block->size();
        m_atEnd = m_lastBlockWalked < count;
        if (m_block->size() > 0)
            m_lastKey = m_block->integer(m_block->size() - 1, 0);
    }
    std::vector<Record> block;
    block.reserve(static_cast<size_t>(m_block->size()));
    for (qsizetype row = 0; row < m_block->size(); ++row)
        block.push_back(Record(this, row));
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
