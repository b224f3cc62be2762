#pragma once

#include "data/cell_values.h"
#include "data/schema.h"

#include <QAnyStringView>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Database;
class RawRows;
class Statement;

// The fields a scan reads, each named once, beside the handle its values are read by. A command
// lists them as the members of a struct:
//
//     struct Fields : ScanFields
//     {
//         const Field brand = field(QStringLiteral("Brand"));
//         const Field inUse = field(inUseField);
//     };
//
// Members are initialised in the order they are declared, so a handle's position among the
// fields read is its name's position by construction.
class ScanFields
{
public:
    class Field
    {
    private:
        friend class ScanFields;
        friend class ScanRecord;
        explicit Field(int index) : m_index(index) {}
        int m_index;
    };

    const QStringList& names() const { return m_names; }

protected:
    ScanFields() = default;
    // Adds `name` to the fields read.
    Field field(const QString& name);

private:
    QStringList m_names;
};

// Which records a scan delivers. SQLite tests them as it walks the table, so the records left out
// are never read into the program; a record whose stored value the test cannot judge is
// delivered, so the caller meets it as a walk over every record would.
class ScanFilter
{
public:
    // Records whose boolean field holds `value`; a field without a value holds false.
    static ScanFilter holds(const QString& field, bool value);
    // Records whose date field holds a day before `day`, and every record whose stored value is
    // not a date in the engine's own form.
    static ScanFilter dateBefore(const QString& field, const QDate& day);
    // Records that pass either filter.
    ScanFilter operator||(const ScanFilter& other) const;

private:
    friend class TableScan;
    friend class GroupedScan;
    ScanFilter(QString condition, QVariantList values);

    QString m_condition; // over the quoted field names, a ? for each of m_values in order
    QVariantList m_values;
};

class ScanRecord;

// The records a scan read last, as SQLite delivered them: the row key first, then the fields.
class ScanBlock
{
public:
    // `groupColumn`: the column of a GroupedScan's group before the fields; none for a TableScan.
    ScanBlock(std::vector<FieldDef> fields, bool groupColumn);
    ~ScanBlock();
    ScanBlock(const ScanBlock&) = delete;
    ScanBlock& operator=(const ScanBlock&) = delete;

    // The rows, emptied for a block of up to `count` records.
    RawRows& startBlock(int count);
    std::vector<ScanRecord> records() const;
    ScanRecord record(qsizetype row) const;

private:
    friend class ScanRecord;
    std::vector<FieldDef> m_fields;
    int m_firstField;
    std::unique_ptr<RawRows> m_rows;
    mutable CellValues m_values;
};

// A record of the block a scan read last, valid until the scan reads the next block. Its fields
// are read by the handles of the scan's ScanFields.
class ScanRecord
{
public:
    qint64 key() const;
    // The value callers see (as Recordset::value gives it).
    QVariant value(ScanFields::Field field) const;
    // value(field).toString(), read straight from the stored text.
    QString text(ScanFields::Field field) const;
    // The same text without a copy: the stored UTF-8 text of a text field, valid with the record;
    // a value stored as another type (by another program) is converted into `converted`.
    QAnyStringView textView(ScanFields::Field field, QString& converted) const;
    bool isNull(ScanFields::Field field) const;
    // Of a record of a GroupedScan: the index of the value it equals.
    qsizetype group() const;

private:
    friend class ScanBlock;
    ScanRecord(const ScanBlock* block, qsizetype row) : m_block(block), m_row(row) {}
    const ScanBlock* m_block;
    qsizetype m_row;
};

// A walk over a whole table in record order (the order of the row key) that reads chosen fields
// a block of records per statement, for commands that visit every record once: the search,
// the clearing of in-use marks, the expiration check, the purge and the reports. A recordset's
// walk costs a statement per record. No read stays open between blocks, so the caller may write
// to the file in between. A value becomes a Qt value only when it is asked for. Every failure
// throws EngineError.
class TableScan
{
public:
    using Record = ScanRecord;

    // EngineError 3265 for a field the table does not have.
    TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields);
    // Delivers only the records that pass `filter`.
    TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields,
              const ScanFilter& filter);
    ~TableScan();
    TableScan(const TableScan&) = delete;
    TableScan& operator=(const TableScan&) = delete;

    // The records among the next `count` records of the table that the filter passes (all of
    // them without one). Without a filter a block is empty only after the last record; with one,
    // a block may be empty before it too: atEnd() tells.
    std::vector<Record> nextBlock(int count = 4096);
    // The same records, each handed to `record` as it is read instead of gathered into a block:
    // for a walk that writes nothing on the way, since the read stays open while `record` runs.
    void visitNextBlock(const std::function<void(const Record&)>& record, int count = 4096);
    // Whether the blocks read so far have walked the whole table.
    bool atEnd() const { return m_atEnd; }
    // Records of the table the last block walked, those the filter left out included.
    qsizetype lastBlockWalked() const { return m_lastBlockWalked; }

private:
    // The key of the `count`th record after the last read, and how many records that reaches.
    std::pair<qint64, qsizetype> blockEnd(int count);
    void readBlock(int count, const std::function<void()>& row);

    std::shared_ptr<Database> m_database;
    QVariantList m_filterValues;
    std::unique_ptr<Statement> m_select;
    // With a filter: the key that ends the next block, and the records left after the last read.
    std::unique_ptr<Statement> m_blockEnd;
    std::unique_ptr<Statement> m_recordsLeft;
    std::unique_ptr<ScanBlock> m_block;
    qint64 m_lastKey;
    bool m_atEnd = false;
    qsizetype m_lastBlockWalked = 0;
};

// Every record's value of the field as text (value().toString()), in record order.
QStringList fieldTexts(std::shared_ptr<Database> database, const TableDef& table, const QString& field);

// The fields `fields` names, as the table defines them, quoted for SQL in `columns`: EngineError
// 3265 for a field the table does not have.
std::vector<FieldDef> scannedFields(const TableDef& table, const ScanFields& fields, QStringList& columns);

// Runs `statement` from its first row, appending each to `rows`; no read stays open after it.
void appendAllRows(Statement& statement, RawRows& rows);
