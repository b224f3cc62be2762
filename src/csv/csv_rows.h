#pragma once

#include "csv/csv_fields.h"
#include "data/schema.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Rules a row must meet beyond those of the file it goes into: the checks of an entry form, a
// value the table may hold only once.
class CsvRowRules
{
public:
    virtual ~CsvRowRules();
    // Runs first, on the cells by field of the table (a field the file has no column for holds its
    // default). The reason the row is refused, or nothing.
    virtual std::optional<QString> checkEntries(const QStringList& cells, const csv::CellReader& reader) = 0;
    // Runs once the cells fit the fields, on the values in the order of the fields stored. A row
    // that passes it is taken.
    virtual std::optional<QString> checkRecord(const QVariantList& values) = 0;
};

// A CSV file that cannot go into the table at all: no header, or a header that names what the
// table does not have or lacks what it needs.
class CsvFileRefused : public std::runtime_error
{
public:
    explicit CsvFileRefused(const QString& reason);
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The rows of a CSV file read for a table, each checked before anything is stored. The records
// taken are not kept: storing reads them from the text again (readTakenRecords), so a file of a
// million rows costs its text, not a value object for every cell.
struct CsvRows
{
    QStringList fields;      // the fields the records fill, in the table's order
    std::vector<bool> taken; // by record after the header line: whether it was taken
    qsizetype takenCount = 0;
    QStringList refusals; // "Line 7: reason", in the order of the lines
    csv::FileForms forms; // as the file's cells show them
};

// Reads the rows of `text` (a header of field names, then one record per row) for `table`. A
// field the header leaves out takes its default; an automatic number (ID) is passed over, since
// the file numbers its records itself; rows with nothing in them are passed over. Every other row
// is checked by `rules` and by the file's own rules (type, size, range), and either taken or
// refused with its line number and reason; so is a row of fewer values than the header names. A
// first reading finds the order of day and month the file's dates show and the decimal mark of
// its amounts (csv::FileForms). A text that is not UTF-8 is refused whole (csvTextAsUtf8()
// converts UTF-16 before). `progress` is told how many bytes are read; it returns false to cancel
// the reading, and then nothing is returned. Throws CsvFileRefused.
std::optional<CsvRows> readCsvRows(QByteArrayView text, const TableDef& table, CsvRowRules& rules,
                                   const std::function<bool(qint64 bytesRead)>& progress);

// Reads the records that readCsvRows() took from the same `text` again, in their order, and hands
// the values of each, as the file stores them in the order of `rows.fields`, to `record`, until it
// returns false; returns whether every record was handed over.
bool readTakenRecords(QByteArrayView text, const TableDef& table, const CsvRows& rows,
                      const std::function<bool(const QVariantList& values)>& record);
