#pragma once

#include "data/schema.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class Database;
class Statement;

// A walk over a whole table in record order (the order of the row key) that reads chosen fields
// a block of records per statement, for commands that visit every record once: the search and
// the clearing of in-use marks. A recordset's walk costs a statement per record. No read stays
// open between blocks, so the caller may write to the file in between. Values are those callers
// see (as Recordset::value gives them). Every failure throws EngineError.
class TableScan
{
public:
    struct Record
    {
        qint64 key = 0;
        QVariantList values; // in the order of the fields asked for
    };

    // EngineError 3265 for a field the table does not have.
    TableScan(std::shared_ptr<Database> database, const TableDef& table, const QStringList& fields);
    ~TableScan();
    TableScan(const TableScan&) = delete;
    TableScan& operator=(const TableScan&) = delete;

    // The next records after those already read, at most `count`; empty after the last.
    std::vector<Record> nextBlock(int count = 4096);

private:
    QVariant valueOf(size_t field, const QVariant& stored);

    std::shared_ptr<Database> m_database;
    std::vector<FieldDef> m_fields;
    std::unique_ptr<Statement> m_select;
    qint64 m_lastKey;
    // Dates by their stored text: a file holds few distinct dates, and each conversion to the local
    // time of a QDateTime costs microseconds.
    QHash<QString, QVariant> m_dates;
};
