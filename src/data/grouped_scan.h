#pragma once

#include "data/table_scan.h"

#include <QStringList>
#include <memory>
#include <vector>

class Database;
class Statement;

// The records of a table whose text field equals one of a list of values, as a find condition
// compares text (without regard to letter case; beyond ASCII by the Unicode case fold and the
// number of characters), that pass a filter: grouped by value in the order of the list, each group
// in record order. A record that equals several values comes under the first of them.
//
// SQLite matches and sorts the records when the scan is made, in one pass over the table, and
// keeps them in a temporary table of the connection, outside the program's memory; the scan then
// reads them a block at a time. No read stays open between blocks, so the caller may write to the
// file in between. Every failure throws EngineError.
class GroupedScan
{
public:
    // EngineError 3265 for a field the table does not have.
    GroupedScan(std::shared_ptr<Database> database, const TableDef& table, const ScanFields& fields,
                const QString& textField, const QStringList& values, const ScanFilter& filter);
    // Drops the temporary tables; never throws.
    ~GroupedScan();
    GroupedScan(const GroupedScan&) = delete;
    GroupedScan& operator=(const GroupedScan&) = delete;

    // The next records, at most `count`, each with the index of its value as ScanRecord::group();
    // empty after the last.
    std::vector<ScanRecord> nextBlock(int count = 4096);

private:
    // Stores the values in the temporary tables; true when one of them is beyond ASCII.
    bool storeValues(const QStringList& values);
    // The records that equal a value, with the value's index, each field read as snip_0, snip_1 ...
    QString matchingSql(const TableDef& table, const FieldDef& text, const QStringList& columns,
                        const ScanFilter& filter, bool folded) const;
    void dropTables() noexcept;

    std::shared_ptr<Database> m_database;
    QString m_valuesTable; // values of ASCII letters only, compared by the NOCASE collation
    QString m_foldsTable;  // the others, by their case fold
    QString m_foundTable;  // the records found, sorted, in its row order
    std::unique_ptr<Statement> m_select;
    std::unique_ptr<ScanBlock> m_block;
    qint64 m_read = 0; // rows of the found table read so far
};
