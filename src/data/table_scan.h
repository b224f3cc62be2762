#pragma once

#include "data/cell_values.h"
#include "data/schema.h"

#include <QStringList>
#include <QVariant>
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
        friend class TableScan;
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

// A walk over a whole table in record order (the order of the row key) that reads chosen fields
// a block of records per statement, for commands that visit every record once: the search,
// the clearing of in-use marks, the expiration check, the purge and the reports. A recordset's
// walk costs a statement per record. No read stays open between blocks, so the caller may write
// to the file in between. A value becomes a Qt value only when it is asked for. Every failure
// throws EngineError.
class TableScan
{
public:
    // A record of the block last read, valid until the next block is read. Its fields are read by
    // the handles of the scan's ScanFields.
    class Record
    {
    public:
        qint64 key() const;
        // The value callers see (as Recordset::value gives it).
        QVariant value(ScanFields::Field field) const;
        // value(field).toString(), read straight from the stored text.
        QString text(ScanFields::Field field) const;

    private:
        friend class TableScan;
        Record(const TableScan* scan, qsizetype row) : m_scan(scan), m_row(row) {}
        const TableScan* m_scan;
        qsizetype m_row;
    };

    // EngineError 3265 for a field the table does not have.
    TableScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields);
    ~TableScan();
    TableScan(const TableScan&) = delete;
    TableScan& operator=(const TableScan&) = delete;

    // The next records after those already read, at most `count`; empty after the last.
    std::vector<Record> nextBlock(int count = 4096);

private:
    QVariant valueAt(qsizetype row, int field) const;

    std::shared_ptr<Database> m_database;
    std::vector<FieldDef> m_fields;
    std::unique_ptr<Statement> m_select;
    std::unique_ptr<RawRows> m_block; // rowid first, then the fields
    qint64 m_lastKey;
    mutable CellValues m_values;
};
