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

// A walk over a whole table in record order (the order of the row key) that reads chosen fields
// a block of records per statement, for commands that visit every record once: the search,
// the clearing of in-use marks, the expiration check, the purge and the reports. A recordset's
// walk costs a statement per record. No read stays open between blocks, so the caller may write
// to the file in between. A value becomes a Qt value only when it is asked for. Every failure
// throws EngineError.
class TableScan
{
public:
    // A record of the block last read, valid until the next block is read. Fields are numbered in
    // the order they were asked for.
    class Record
    {
    public:
        qint64 key() const;
        // The value callers see (as Recordset::value gives it).
        QVariant value(int field) const;
        // value(field).toString(), read straight from the stored text.
        QString text(int field) const;

    private:
        friend class TableScan;
        Record(const TableScan* scan, qsizetype row) : m_scan(scan), m_row(row) {}
        const TableScan* m_scan;
        qsizetype m_row;
    };

    // EngineError 3265 for a field the table does not have.
    TableScan(std::shared_ptr<Database> database, const TableDef& table, const QStringList& fields);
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
