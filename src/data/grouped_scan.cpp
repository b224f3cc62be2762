/*
 * Finds the records whose text field equals one of a list of values, letter case aside, and hands
 * them out in blocks, grouped in the order of the list. The constructor does the searching: it
 * puts the values into temporary tables, joins them with the scanned table and stores the matches
 * in another temporary table. nextBlock() then pages through that copy, so a record changed after
 * construction comes out as it was found.
 */
#include "data/grouped_scan.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/sqlite_handles.h"
#include "platform/value_text.h"

#include <QSet>

namespace {

// Distinct names for the temporary tables of each scan on a connection.
QString temporaryName(const char* what)
{
    static quint64 made = 0;
    return QStringLiteral("snip_%1_%2").arg(QLatin1String(what)).arg(++made);
}

void insertAll(Database& database, const QString& sql, const std::vector<QVariantList>& rows)
{
    Statement insert(database.connection(), sql);
    for (const QVariantList& row : rows) {
        // SQLite refuses to bind to a statement that was stepped and not reset.
        insert.reset();
        for (int i = 0; i < row.size(); ++i)
            insert.bind(i + 1, row[i]);
        insert.step();
    }
}

// Whether two values share a case fold, so that a record may equal both.
bool foldsCollide(const QStringList& values)
{
    QSet<QString> folds;
    for (const QString& value : values) {
        const QString fold = value.toCaseFolded();
        if (folds.contains(fold))
            return true;
        folds.insert(fold);
    }
    return false;
}

} // namespace

GroupedScan::GroupedScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields,
                         const QString& textField, const QStringList& values, const ScanFilter& filter)
    : m_database(std::move(database)), m_valuesTable(temporaryName("values")),
      m_foldsTable(temporaryName("folds")), m_foundTable(temporaryName("found"))
{
    QStringList columns;
    m_block = std::make_unique<ScanBlock>(scannedFields(table, fields, columns), true);
    const FieldDef* text = table.field(textField);
    if (!text)
        throw EngineError::fieldNotFound(textField, table.name);
    // From here on tables may exist, and a constructor that throws runs no destructor, so the
    // catch block has to drop them.
    try {
        const bool folded = storeValues(values);
        QStringList copied;
        for (qsizetype i = 0; i < columns.size(); ++i)
            copied.append(QStringLiteral(", snip_%1").arg(i));
        const QString found = QStringLiteral("snip_key, snip_group") + copied.join(QString());
        QString matches = matchingSql(table, *text, columns, filter, folded);
        // A record that equals several values, which then share a case fold, comes under the first.
        if (foldsCollide(values))
            matches =
                QStringLiteral("SELECT snip_key, min(snip_group) AS snip_group%1 FROM (%2) GROUP BY snip_key")
                    .arg(copied.join(QString()), matches);
        // LIMIT 0 takes only the column layout. The rows follow in a separate INSERT, because
        // execute() has no way to bind the filter's values.
        m_database->execute(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM (%3) LIMIT 0")
                                .arg(m_foundTable, found, matches));
        // The sorted insertion numbers the rows 1, 2, 3 and so on, group by group, which
        // nextBlock() relies on.
        Statement fill(m_database->connection(),
                       QStringLiteral("INSERT INTO %1 SELECT %2 FROM (%3) ORDER BY snip_group, snip_key")
                           .arg(m_foundTable, found, matches));
        // The condition stands in both halves of the UNION ALL, and so do its parameters: values
        // a, b are bound as a, b, a, b.
        const QVariantList filterValues = folded ? filter.m_values + filter.m_values : filter.m_values;
        for (int i = 0; i < filterValues.size(); ++i)
            fill.bind(i + 1, filterValues[i]);
        fill.step();
        m_select = std::make_unique<Statement>(
            m_database->connection(),
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
                .arg(found, m_foundTable));
    } catch (...) {
        dropTables();
        throw;
    }
}

bool GroupedScan::storeValues(const QStringList& values)
{
    std::vector<QVariantList> ascii;
    std::vector<QVariantList> folded;
    // The group is the value's position in the list and is unique across both tables. Lengths are
    // taken in code points, because SQLite's length() counts those and not UTF-16 units.
    for (qsizetype group = 0; group < values.size(); ++group) {
        const QString& value = values[group];
        if (text::isAscii(value))
            ascii.push_back({group, value});
        else
            folded.push_back({group, static_cast<qlonglong>(value.toUcs4().size()), value.toCaseFolded()});
    }
    m_database->execute(
        QStringLiteral("CREATE TEMP TABLE %1 (snip_group INTEGER PRIMARY KEY, snip_text TEXT COLLATE NOCASE)")
            .arg(m_valuesTable));
    m_database->execute(QStringLiteral("CREATE TEMP TABLE %1 (snip_group INTEGER PRIMARY KEY, "
                                       "snip_length INTEGER, snip_fold TEXT)")
                            .arg(m_foldsTable));
    insertAll(*m_database, QStringLiteral("INSERT INTO %1 VALUES (?1, ?2)").arg(m_valuesTable), ascii);
    insertAll(*m_database, QStringLiteral("INSERT INTO %1 VALUES (?1, ?2, ?3)").arg(m_foldsTable), folded);
    return !folded.empty();
}

// The table is the outer loop, read once; the values are looked up through the index SQLite makes
// for the join. A fold is worked out only for a text of a value's length.
QString GroupedScan::matchingSql(const TableDef& table, const FieldDef& text, const QStringList& columns,
                                 const ScanFilter& filter, bool folded) const
{
    const QString field = QStringLiteral("r.") + quotedIdentifier(text.name);
    QStringList selected{QStringLiteral("v.snip_group AS snip_group"), QStringLiteral("r.rowid AS snip_key")};
    for (qsizetype i = 0; i < columns.size(); ++i)
        selected.append(QStringLiteral("r.%1 AS snip_%2").arg(columns[i]).arg(i));
    // This arg() call fills %1 and %2; the later ones fill the lowest markers left, %3 to %5, so
    // one template makes both halves. SQLite keeps the written table order for a CROSS JOIN.
    const QString select = QStringLiteral("SELECT %1 FROM %2 AS r CROSS JOIN %3 AS v ON %4 WHERE (%5)")
                               .arg(selected.join(QStringLiteral(", ")), quotedIdentifier(table.name));
    QString sql = select.arg(m_valuesTable, field + QStringLiteral(" = v.snip_text"), filter.m_condition);
    // The unary + keeps snip_fold out of the index lookup, which would otherwise need the fold of
    // each record's text as part of its key.
    if (folded)
        sql += QStringLiteral(" UNION ALL ") +
               select.arg(
                   m_foldsTable,
                   QStringLiteral("length(%1) = v.snip_length AND snip_fold(%1) = +v.snip_fold").arg(field),
                   filter.m_condition);
    return sql;
}

GroupedScan::~GroupedScan()
{
    dropTables();
}

void GroupedScan::dropTables() noexcept
{
    // An unfinished SELECT would lock its table and make the DROP fail, so the statement goes
    // first.
    m_select.reset();
    for (const QString& name : {m_valuesTable, m_foldsTable, m_foundTable}) {
        try {
            // IF EXISTS covers a constructor that failed before making every table, and the temp
            // prefix keeps the drop away from the data file's own tables.
            m_database->execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name));
        } catch (...) {
            // A temporary table goes with the connection at the latest.
        }
    }
}

std::vector<ScanRecord> GroupedScan::nextBlock(int count)
{
    RawRows& rows = m_block->startBlock(count);
    m_select->reset();
    m_select->bind(1, m_read).bind(2, count);
    appendAllRows(*m_select, rows);
    // The row numbers have no gaps, so the count of rows read is also the last number read: after
    // two blocks of 100, the next starts past 200.
    m_read += rows.size();
    return m_block->records();
}
