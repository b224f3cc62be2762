/*
 * Reads a table block by block along its keys, leaving no read open between blocks. m_lastKey is
 * the bookmark: a block takes records after it and moves it on. The caller names fields in a
 * ScanFields, and their indexes later pick the columns of a row. nextBlock() copies a block and
 * returns ScanRecords that read from the shared ScanBlock, while visitNextBlock() shows one row at
 * a time without copying it. With a filter, a block is measured by the records walked, not by
 * those that match.
 */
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
        // The reset also clears the bindings, so each run has to bind its values first. The row
        // handler may throw; the statement is reset then too.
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
    // The index is the place in m_names, an order scannedFields() keeps, so it finds both the
    // field's definition and its column.
    m_names.append(name);
    return Field(static_cast<int>(m_names.size() - 1));
}

ScanFilter::ScanFilter(QString condition, QVariantList values)
    : m_condition(std::move(condition)), m_values(std::move(values))
{
}

ScanFilter ScanFilter::holds(const QString& field, bool value)
{
    // NULL counts as false: for a field Used, asking for false gives ifnull("Used", 0) = 0, which
    // holds for NULL and for 0.
    return {QStringLiteral("ifnull(%1, 0) %2 0").arg(quotedIdentifier(field), value ? u"<>" : u"="), {}};
}

// The engine stores a date as ISO text, which sorts as the dates do: a text comparison with the
// day's date tells a stored date before it. The unary + takes the column's numeric affinity off
// the comparison, which would otherwise try the day's text as a number for every record.
// snip_is_date() passes what the engine would not read as such a date, which the caller then reads
// and judges.
ScanFilter ScanFilter::dateBefore(const QString& field, const QDate& day)
{
    return {QStringLiteral("+%1 < ? OR NOT snip_is_date(%1)").arg(quotedIdentifier(field)),
            {day.toString(Qt::ISODate)}};
}

ScanFilter ScanFilter::operator||(const ScanFilter& other) const
{
    // The values are joined in the order of the conditions, because their plain ? marks are
    // numbered from left to right.
    return {QStringLiteral("(%1) OR (%2)").arg(m_condition, other.m_condition), m_values + other.m_values};
}

ScanBlock::ScanBlock(std::vector<FieldDef> fields, bool groupColumn)
    : m_fields(std::move(fields)), m_firstField(groupColumn ? 2 : 1), m_rows(std::make_unique<RawRows>())
{
}

ScanBlock::~ScanBlock() = default;

RawRows& ScanBlock::startBlock(int count)
{
    // Earlier ScanRecords hold just this block and a row number, so they must not be read once a
    // new block starts.
    m_rows->clear();
    m_rows->reserve(count, m_firstField + static_cast<int>(m_fields.size()));
    return *m_rows;
}

ScanRecord ScanBlock::record(qsizetype row) const
{
    return ScanRecord(this, row);
}

std::vector<ScanRecord> ScanBlock::records() const
{
    std::vector<ScanRecord> records;
    records.reserve(static_cast<size_t>(m_rows->size()));
    for (qsizetype row = 0; row < m_rows->size(); ++row)
        records.push_back(ScanRecord(this, row));
    return records;
}

qint64 ScanRecord::key() const
{
    return m_block->m_rows->integer(m_row, 0);
}

qsizetype ScanRecord::group() const
{
    return m_block->m_firstField == 2 ? m_block->m_rows->integer(m_row, 1) : -1;
}

QVariant ScanRecord::value(ScanFields::Field field) const
{
    // Column 0 is the key and column 1 may be the group, so field index 2 is column 3 without a
    // group and column 4 with one.
    return m_block->m_values.value(m_block->m_fields[static_cast<size_t>(field.m_index)], *m_block->m_rows,
                                   m_row, m_block->m_firstField + field.m_index);
}

QString ScanRecord::text(ScanFields::Field field) const
{
    const auto stored = m_block->m_rows->text(m_row, m_block->m_firstField + field.m_index);
    if (stored && m_block->m_fields[static_cast<size_t>(field.m_index)].type == FieldType::Text)
        return QString::fromUtf8(*stored);
    return value(field).toString();
}

QAnyStringView ScanRecord::textView(ScanFields::Field field, QString& converted) const
{
    const auto stored = m_block->m_rows->text(m_row, m_block->m_firstField + field.m_index);
    // This view points at the block's bytes, the one below at the caller's converted text; neither
    // may be used after what it points at has changed or gone.
    if (stored && m_block->m_fields[static_cast<size_t>(field.m_index)].type == FieldType::Text)
        return QUtf8StringView(stored->data(), stored->size());
    converted = value(field).toString();
    return converted;
}

bool ScanRecord::isNull(ScanFields::Field field) const
{
    return m_block->m_rows->isNull(m_row, m_block->m_firstField + field.m_index);
}

std::vector<FieldDef> scannedFields(const TableDef& table, const ScanFields& fields, QStringList& columns)
{
    std::vector<FieldDef> defs;
    for (const QString& name : fields.names()) {
        const FieldDef* field = table.field(name);
        if (!field)
            throw EngineError::fieldNotFound(name, table.name);
        defs.push_back(*field);
        columns.append(quotedIdentifier(field->name));
    }
    return defs;
}

void appendAllRows(Statement& statement, RawRows& rows)
{
    runToEnd(statement, [&] { statement.appendRow(rows); });
}

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields)
    : TableScan(std::move(database), table, fields, ScanFilter(QString(), {}))
{
}

TableScan::TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields,
                     const ScanFilter& filter)
    : m_database(std::move(database)), m_filterValues(filter.m_values),
      m_lastKey(std::numeric_limits<qint64>::min())
{
    QStringList columns;
    m_block = std::make_unique<ScanBlock>(scannedFields(table, fields, columns), false);
    const QString selected =
        columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    const QString tableName = quotedIdentifier(table.name);
    sqlite3* connection = m_database->connection();
    // Without a filter, LIMIT ends the block and m_blockEnd stays null, which the other methods
    // take as the sign that there is no filter.
    if (filter.m_condition.isEmpty()) {
        m_select = std::make_unique<Statement>(
            connection, QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
                            .arg(selected, tableName));
        return;
    }
    // A LIMIT here would count matches, and where they are rare one block could walk the whole
    // table; a key range bounds the walk. The filter's ? marks follow ?2 and so are numbered from
    // 3, as readBlock() binds them.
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
    // Skipping count - 1 records finds the block's last key. With keys 5, 8, 9, 12 and a count of
    // 3, the first block ends at 9 with 3 walked. After 9 no third record exists, so the end is
    // the largest qint64 and the 1 record left is counted.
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
    RawRows& rows = m_block->startBlock(count);
    readBlock(count, [&] { m_select->appendRow(rows); });
    // Walking fewer records than asked for means the table is done. With a filter a block can come
    // back empty before that, so m_atEnd tells the end, not an empty block.
    m_lastBlockWalked = m_blockEnd ? m_lastBlockWalked : rows.size();
    if (!m_blockEnd && rows.size() > 0)
        m_lastKey = rows.integer(rows.size() - 1, 0);
    m_atEnd = m_lastBlockWalked < count;
    return m_block->records();
}

void TableScan::visitNextBlock(const std::function<void(const Record&)>& record, int count)
{
    RawRows& rows = m_block->startBlock(1);
    qsizetype read = 0;
    readBlock(count, [&] {
        m_select->viewRow(rows);
        ++read;
        // Moved on before the callback, so that an unfiltered scan continues after this record if
        // the callback throws; a filtered one would start the block again. The record is valid
        // only during the call, as the next step replaces its row.
        if (!m_blockEnd)
            m_lastKey = rows.integer(0, 0);
        record(m_block->record(0));
    });
    m_lastBlockWalked = m_blockEnd ? m_lastBlockWalked : read;
    m_atEnd = m_lastBlockWalked < count;
}

// Runs the block's statement, handing each row to `row`; with a filter, notes the block's end
// and how many records it walked.
void TableScan::readBlock(int count, const std::function<void()>& row)
{
    m_select->reset();
    if (m_blockEnd) {
        const auto [endKey, walked] = blockEnd(count);
        m_select->bind(1, m_lastKey).bind(2, endKey);
        for (int i = 0; i < m_filterValues.size(); ++i)
            m_select->bind(i + 3, m_filterValues[i]);
        runToEnd(*m_select, row);
        // Moves on even when nothing matched, or the next call would walk the same records again.
        m_lastKey = endKey;
        m_lastBlockWalked = walked;
    } else {
        m_select->bind(1, m_lastKey).bind(2, count);
        runToEnd(*m_select, row);
    }
}

QStringList fieldTexts(std::shared_ptr<Database> database, const TableDef& table, const QString& field)
{
    struct OneField : ScanFields
    {
        explicit OneField(const QString& name) : text(field(name)) {}
        const Field text;
    };
    const OneField read(field);
    QStringList texts;
    TableScan scan(std::move(database), table, read);
    // The scan has no filter, so an empty block does mean the end. Each record adds one text, in
    // key order and with repeats.
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (const ScanRecord& record : block)
            texts.append(record.text(read.text));
    }
    return texts;
}
