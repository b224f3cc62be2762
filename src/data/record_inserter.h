#pragma once

#include "data/schema.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class Database;
class Statement;
class Transaction;

// Adds many records to a table in one transaction, for an import: every record is stored at
// commit(), and none when the inserter goes before that (a failure, a Cancel) or the process is
// killed, since SQLite discards a transaction it never saw committed. Every failure throws
// EngineError.
class RecordInserter
{
public:
    // Begins the transaction: EngineError 3260 while another program is writing the file, 3265 for
    // a field the table does not have.
    RecordInserter(std::shared_ptr<Database> database, const TableDef& table, const QStringList& fields);
    // Rolls back what was not committed; never throws.
    ~RecordInserter();
    RecordInserter(const RecordInserter&) = delete;
    RecordInserter& operator=(const RecordInserter&) = delete;

    // Adds a record: `values` as storedValue() gives them, in the order of the fields.
    void insert(const QVariantList& values);
    void commit();

private:
    std::shared_ptr<Database> m_database;
    QString m_table;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<Statement> m_insert;
};
