#include "csv/csv_rows.h"

#include "csv/csv_fields.h"
#include "csv/csv_reader.h"
#include "data/engine_error.h"
#include "platform/dialogs.h"

namespace {

// Where each column of the file goes: a field of the table, or nowhere.
constexpr int automaticNumber = -1; // the file numbers its records itself
// A blank header cell, or a cell beyond the header's end. Both constants are negative, so that a
// value from 0 up is a field index.
constexpr int unnamed = -2;

struct Columns
{
    QList<int> fields;
    QStringList defaults; // the cells of a row before its columns fill them, by field
    qsizetype named = 0;  // the columns up to the last one the header names
    QList<int> dates;     // the fields that hold dates
    QList<int> amounts;   // and those that hold amounts
};

Columns readHeader(const CsvReader::Record& header, const TableDef& table)
{
    Columns columns;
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
        columns.named = columns.fields.size() + 1;
        if (index < 0)
            throw CsvFileRefused(
                QStringLiteral("The column \"%1\" is not a field of the table %2.").arg(name, table.name));
        if (present[index])
            throw CsvFileRefused(QStringLiteral("The column \"%1\" stands twice in the header.").arg(name));
        present[index] = true;
        const FieldDef& field = table.fields[static_cast<size_t>(index)];
        columns.fields.append(field.autoIncrement ? automaticNumber : index);
        if (field.type == FieldType::DateTime)
            columns.dates.append(index);
        if (field.type == FieldType::Currency)
            columns.amounts.append(index);
    }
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
    TableRecords(QByteArrayView text, const TableDef& table, const csv::FileForms& forms)
        : m_table(table), m_reader(text), m_cellReader(m_reader.separator(), forms)
    {
        if (!next() || isBlank(m_record.fields))
            throw CsvFileRefused(QStringLiteral("The file has no header line of field names."));
        m_columns = readHeader(m_record, table);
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

    char separator() const { return m_reader.separator(); }
    const QList<int>& dateFields() const { return m_columns.dates; }
    const QList<int>& amountFields() const { return m_columns.amounts; }

    // Throws CsvFileRefused for a line that is not text: a file in another encoding is refused
    // whole, as its other lines would not read as written either.
    bool next()
    {
        if (!m_reader.readRecord(m_record))
            return false;
        if (m_record.invalidText)
            throw CsvFileRefused(
                QStringLiteral("The file is not UTF-8 or UTF-16 text: line %1 holds characters of another "
                               "encoding.")
                    .arg(m_record.line));
        return true;
    }

    // Why the record cannot be read into the table's fields, or nothing; the cells by field then.
    std::optional<QString> readCells()
    {
        if (m_record.unclosedQuote)
            return QStringLiteral("A value in quotes has no closing quote.");
        if (m_record.fields.size() < m_columns.named)
            return QStringLiteral("The line holds %1 of the %2 values the header names.")
                .arg(m_record.fields.size())
                .arg(m_columns.named);
        if (!cellsByField(m_record, m_columns, m_cells))
            return QStringLiteral("The line holds a value in a column that the header does not name.");
        for (const int field : m_columns.dates) {
            if (auto refusal = m_cellReader.dateRefusal(m_cells[field]))
                return refusal;
        }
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

// The first reading of the file: the order of day and month its dates show and, unless its
// separator tells it, the decimal mark of its amounts.
std::optional<csv::FileForms> fileFormsOf(QByteArrayView text, const TableDef& table,
                                          const std::function<bool(qint64 bytesRead)>& progress)
{
    TableRecords records(text, table, {});
    csv::FileForms forms;
    if (records.dateFields().isEmpty() && records.amountFields().isEmpty())
        return forms;
    // The amounts are looked at for their mark until two disagree, and not where the separator tells it.
    bool seekMark = records.separator() != ';';
    for (qint64 count = 1; records.next(); ++count) {
        if (count % Progress::recordsBetweenSteps == 0 && !progress(records.position()))
            return std::nullopt;
        if (records.readCells())
            continue;
        for (const int field : records.dateFields())
            forms.dates = records.cellReader().withDateCell(forms.dates, records.cells()[field]);
        for (qsizetype i = 0; seekMark && i < records.amountFields().size(); ++i) {
            const char mark = csv::decimalMarkOf(records.cells()[records.amountFields()[i]]);
            if (mark != '\0' && forms.decimalMark != '\0' && mark != forms.decimalMark)
                seekMark = false;
            else if (mark != '\0')
                forms.decimalMark = mark;
        }
    }
    if (!seekMark)
        forms.decimalMark = '\0';
    return forms;
}

} // namespace

std::optional<CsvRows> readCsvRows(QByteArrayView text, const TableDef& table, CsvRowRules& rules,
                                   const std::function<bool(qint64 bytesRead)>& progress)
{
    // The first reading looks at the dates and amounts alone and takes about a quarter of the
    // time (measured at 100,000 coupons); the bar shows both readings.
    const qint64 firstShare = text.size() / 4;
    const auto forms = fileFormsOf(text, table, [&](qint64 bytes) { return progress(bytes / 4); });
    if (!forms)
        return std::nullopt;
    TableRecords records(text, table, *forms);
    CsvRows rows;
    rows.fields = records.fields();
    rows.forms = *forms;
    auto refuse = [&rows, &records](const QString& reason) {
        rows.refusals.append(QStringLiteral("Line %1: %2").arg(records.record().line).arg(reason));
    };
    for (qint64 count = 1; records.next(); ++count) {
        if (count % Progress::recordsBetweenSteps == 0 &&
            !progress(firstShare +
                      (text.size() - firstShare) * records.position() / qMax<qint64>(text.size(), 1)))
            return std::nullopt;
        rows.taken.push_back(false);
        if (isBlank(records.record().fields))
            continue;
        if (const auto reason = records.readCells()) {
            refuse(*reason);
            continue;
        }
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
        if (const auto reason = rules.checkRecord(values)) {
            refuse(*reason);
            continue;
        }
        rows.taken.back() = true;
        ++rows.takenCount;
    }
    if (!progress(text.size()))
        return std::nullopt;
    return rows;
}

bool readTakenRecords(QByteArrayView text, const TableDef& table, const CsvRows& rows,
                      const std::function<bool(const QVariantList& values)>& record)
{
    TableRecords records(text, table, rows.forms);
    for (size_t index = 0; index < rows.taken.size() && records.next(); ++index) {
        if (!rows.taken[index])
            continue;
        records.readCells();
        if (!record(records.storedValues()))
            return false;
    }
    return true;
}
