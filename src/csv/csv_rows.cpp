/*
 * Reads a CSV text against a table in two passes. The first, readCsvRows(), checks the records and
 * leaves one flag per record in CsvRows::taken; the second, readTakenRecords(), reads the text
 * again and hands over the values of the flagged ones. Both go through TableRecords, which turns
 * the header into a map from columns to fields, then takes a record from cells to stored values.
 * The flags match records by position alone, so both passes need the same text and table.
 */
#include "csv/csv_rows.h"

#include "csv/csv_fields.h"
#include "data/csv_reader.h"
#include "data/engine_error.h"

namespace {

constexpr int recordsBetweenProgress = 512;

// Where each column of the file goes: a field of the table, or nowhere.
constexpr int automaticNumber = -1; // the file numbers its records itself
// A blank header cell, or a cell beyond the header's end. Both constants are negative, so that a
// value from 0 up is a field index.
constexpr int unnamed = -2;

struct Columns
{
    // By column of the file: an index into the table's fields, or one of the two negative
    // constants.
    QList<int> fields;
    QStringList defaults; // the cells of a row before its columns fill them, by field
};

Columns readHeader(const CsvReader::Record& header, const TableDef& table)
{
    Columns columns;
    // Defaults are kept as text because they are later read by the same CellReader as the file's
    // own cells.
    for (const FieldDef& field : table.fields)
        columns.defaults.append(field.defaultValue.isNull() ? QString()
                                                            : csv::fieldText(field, field.defaultValue));
    QList<bool> present(static_cast<qsizetype>(table.fields.size()), false);
    for (const QString& cell : header.fields) {
        const QString name = cell.trimmed();
        if (name.isEmpty()) {
            columns.fields.append(unnamed);
            continue;
        }
        const int index = table.fieldIndex(name);
        if (index < 0)
            throw CsvFileRefused(
                QStringLiteral("The column \"%1\" is not a field of the table %2.").arg(name, table.name));
        if (present[index])
            throw CsvFileRefused(QStringLiteral("The column \"%1\" stands twice in the header.").arg(name));
        // Set for an automatic number too, so a second column of that name is refused like any
        // other.
        present[index] = true;
        columns.fields.append(table.fields[static_cast<size_t>(index)].autoIncrement ? automaticNumber
                                                                                     : index);
    }
    // A field may be left out when it is optional, has a default or numbers itself; otherwise no
    // record could fill it.
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& field = table.fields[i];
        if (field.required && field.defaultValue.isNull() && !field.autoIncrement &&
            !present[static_cast<qsizetype>(i)])
            throw CsvFileRefused(QStringLiteral("The file has no column \"%1\".").arg(field.name));
    }
    return columns;
}

// A record of separators and white space alone counts as blank, and so does one without cells.
bool isBlank(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The cells of a record by field; false when a value stands in a column the header does not name.
bool cellsByField(const CsvReader::Record& record, const Columns& columns, QStringList& cells)
{
    // Starting from the defaults serves short records: under the header "Name,Value" the record
    // "Milk" leaves Value at its default, while "Milk," overwrites it with an empty cell.
    cells = columns.defaults;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        // Surplus cells at the end of a line pass while they are blank. A cell under an automatic
        // number meets neither branch below, so its text is ignored.
        const int field = i < columns.fields.size() ? columns.fields[i] : unnamed;
        if (field >= 0)
            cells[field] = record.fields[i];
        else if (field == unnamed && !record.fields[i].trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

CsvRowRules::~CsvRowRules() = default;

CsvFileRefused::CsvFileRefused(const QString& reason)
    : std::runtime_error(reason.toStdString()), m_reason(reason)
{
}

namespace {

// A CSV file's text read record by record for a table: the header, then the values of each
// record as the file stores them.
class TableRecords
{
public:
    // Throws CsvFileRefused.
    TableRecords(QByteArrayView text, const TableDef& table)
        : m_table(table), m_reader(text), m_cellReader(m_reader.separator())
    {
        if (!m_reader.readRecord(m_record) || isBlank(m_record.fields))
            throw CsvFileRefused(QStringLiteral("The file has no header line of field names."));
        m_columns = readHeader(m_record, table);
        // Both lists grow together in table order, which keeps storedValues() in line with
        // CsvRows::fields.
        for (size_t i = 0; i < table.fields.size(); ++i) {
            if (!table.fields[i].autoIncrement) {
                m_fields.append(table.fields[i].name);
                m_stored.push_back(i);
            }
        }
    }

    const QStringList& fields() const { return m_fields; }
    const csv::CellReader& cellReader() const { return m_cellReader; }
    const CsvReader::Record& record() const { return m_record; }
    const QStringList& cells() const { return m_cells; }
    qsizetype position() const { return m_reader.position(); }

    bool next() { return m_reader.readRecord(m_record); }

    // Why the record cannot be read into the table's fields, or nothing; the cells by field then.
    std::optional<QString> readCells()
    {
        if (m_record.unclosedQuote)
            return QStringLiteral("A value in quotes has no closing quote.");
        if (m_record.invalidText)
            return QStringLiteral("The line holds characters that are not UTF-8 text.");
        if (!cellsByField(m_record, m_columns, m_cells))
            return QStringLiteral("The line holds a value in a column that the header does not name.");
        return std::nullopt;
    }

    // The cells as the file stores them; throws EngineError for a cell that does not fit its field.
    QVariantList storedValues() const
    {
        QVariantList values;
        values.reserve(static_cast<qsizetype>(m_stored.size()));
        // The cells are indexed by all fields, the values only by the stored ones: with an
        // automatic ID, then Name and Value, m_stored is {1, 2} and the first value comes from
        // cell 1.
        for (const size_t i : m_stored)
            values.append(m_cellReader.storedValue(m_table.fields[i], m_cells[static_cast<qsizetype>(i)]));
        return values;
    }

private:
    // Held by reference, so the table must outlive this object.
    const TableDef& m_table;
    // Must stay declared before m_cellReader, which is initialised with the separator this reader
    // reports.
    CsvReader m_reader;
    csv::CellReader m_cellReader;
    Columns m_columns;
    QStringList m_fields;
    std::vector<size_t> m_stored; // the fields the records fill, by index
    CsvReader::Record m_record;
    QStringList m_cells;
};

} // namespace

std::optional<CsvRows> readCsvRows(QByteArrayView text, const TableDef& table, CsvRowRules& rules,
                                   const std::function<bool(qint64 bytesRead)>& progress)
{
    TableRecords records(text, table);
    CsvRows rows;
    rows.fields = records.fields();
    auto refuse = [&rows, &records](const QString& reason) {
        rows.refusals.append(QStringLiteral("Line %1: %2").arg(records.record().line).arg(reason));
    };
    for (qint64 count = 1; records.next(); ++count) {
        // The first call comes at record 512, once it is read but before it is checked.
        if (count % recordsBetweenProgress == 0 && !progress(records.position()))
            return std::nullopt;
        // Added before any check, for blank and refused records as well, so that an index here is
        // the record's place in the text.
        rows.taken.push_back(false);
        if (isBlank(records.record().fields))
            continue;
        if (const auto reason = records.readCells()) {
            refuse(*reason);
            continue;
        }
        // The entry checks see the cells before conversion, so their reason is the one reported
        // when a cell would also fail to convert.
        if (const auto reason = rules.checkEntries(records.cells(), records.cellReader())) {
            refuse(*reason);
            continue;
        }
        QVariantList values;
        try {
            values = records.storedValues();
        } catch (const EngineError& error) {
            refuse(error.description());
            continue;
        }
        // Must remain the last check: the rules may remember a row they pass, as ShoppingRowRules
        // does, and a later refusal would leave that memory wrong.
        if (const auto reason = rules.checkRecord(values)) {
            refuse(*reason);
            continue;
        }
        rows.taken.back() = true;
        ++rows.takenCount;
    }
    // Reports the full size even for a short file; a false here still cancels the whole result.
    if (!progress(text.size()))
        return std::nullopt;
    return rows;
}

bool readTakenRecords(QByteArrayView text, const TableDef& table, const CsvRows& rows,
                      const std::function<bool(const QVariantList& values)>& record)
{
    TableRecords records(text, table);
    // The flags are tested first, so no record is read beyond those the first pass saw.
    for (size_t index = 0; index < rows.taken.size() && records.next(); ++index) {
        if (!rows.taken[index])
            continue;
        // Called to fill the cells that storedValues() reads. The result needs no look, since the
        // same record passed this check in the first pass.
        records.readCells();
        if (!record(records.storedValues()))
            return false;
    }
    return true;
}
