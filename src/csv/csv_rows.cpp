#include "csv/csv_rows.h"

#include "csv/csv_fields.h"
#include "data/csv_reader.h"
#include "data/engine_error.h"

namespace {

constexpr int recordsBetweenProgress = 512;

// Where each column of the file goes: a field of the table, or nowhere.
constexpr int automaticNumber = -1; // the file numbers its records itself
constexpr int unnamed = -2;

struct Columns
{
    QList<int> fields;
    QStringList defaults; // the cells of a row before its columns fill them, by field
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
        if (index < 0)
            throw CsvFileRefused(
                QStringLiteral("The column \"%1\" is not a field of the table %2.").arg(name, table.name));
        if (present[index])
            throw CsvFileRefused(QStringLiteral("The column \"%1\" stands twice in the header.").arg(name));
        present[index] = true;
        columns.fields.append(table.fields[static_cast<size_t>(index)].autoIncrement ? automaticNumber
                                                                                     : index);
    }
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& field = table.fields[i];
        if (field.required && field.defaultValue.isNull() && !field.autoIncrement &&
            !present[static_cast<qsizetype>(i)])
            throw CsvFileRefused(QStringLiteral("The file has no column \"%1\".").arg(field.name));
    }
    return columns;
}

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
    cells = columns.defaults;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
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

std::optional<CsvRows> readCsvRows(QByteArrayView text, const TableDef& table, CsvRowRules& rules,
                                   const std::function<bool(qint64 bytesRead)>& progress)
{
    CsvReader reader(text);
    CsvReader::Record record;
    if (!reader.readRecord(record) || isBlank(record.fields))
        throw CsvFileRefused(QStringLiteral("The file has no header line of field names."));
    const Columns columns = readHeader(record, table);
    const csv::CellReader cellReader(reader.separator());

    CsvRows rows;
    std::vector<size_t> stored; // the fields the records fill, by index
    for (size_t i = 0; i < table.fields.size(); ++i) {
        if (!table.fields[i].autoIncrement) {
            rows.fields.append(table.fields[i].name);
            stored.push_back(i);
        }
    }
    auto refuse = [&rows](const CsvReader::Record& r, const QString& reason) {
        rows.refusals.append(QStringLiteral("Line %1: %2").arg(r.line).arg(reason));
    };
    QStringList cells;
    QVariantList values;
    for (qint64 count = 1; reader.readRecord(record); ++count) {
        if (count % recordsBetweenProgress == 0 && !progress(reader.position()))
            return std::nullopt;
        if (isBlank(record.fields))
            continue;
        if (record.unclosedQuote) {
            refuse(record, QStringLiteral("A value in quotes has no closing quote."));
            continue;
        }
        if (record.invalidText) {
            refuse(record, QStringLiteral("The line holds characters that are not UTF-8 text."));
            continue;
        }
        if (!cellsByField(record, columns, cells)) {
            refuse(record,
                   QStringLiteral("The line holds a value in a column that the header does not name."));
            continue;
        }
        if (const auto reason = rules.checkEntries(cells, cellReader)) {
            refuse(record, *reason);
            continue;
        }
        values.clear();
        try {
            for (const size_t i : stored)
                values.append(cellReader.storedValue(table.fields[i], cells[static_cast<qsizetype>(i)]));
        } catch (const EngineError& error) {
            refuse(record, error.description());
            continue;
        }
        if (const auto reason = rules.checkRecord(values)) {
            refuse(record, *reason);
            continue;
        }
        rows.records.push_back(values);
    }
    if (!progress(text.size()))
        return std::nullopt;
    return rows;
}
