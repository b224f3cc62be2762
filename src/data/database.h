#pragma once

// The engine layer: each data file is one SQLite database holding exactly the tables of its kind,
// marked with our application id and a format version.
//
// Journal mode and transaction grouping. The files use write-ahead logging with
// synchronous=NORMAL, and every stored record is its own transaction (SQLite's autocommit):
//  - a record that Update() stored is in the log before Update() returns, so a process killed at
//    any moment loses nothing that was stored, and the next open replays the log (a power cut may
//    lose the last few records, never the file's integrity);
//  - commands that write many records (the search, the purge, clearing marks) keep, on an error or
//    a Cancel, every record written before it, with no transaction to roll back;
//  - an import is the one command that stores all of its records or none: they go in one
//    transaction (RecordInserter), so a failure, a Cancel or a kill never leaves half a file
//    imported; the bench imports a file of 100,000 coupons in about 1.1 s, 2.2 times what the
//    same INSERTs take straight in SQLite (the rows are read twice: checked, then stored, so that
//    the import holds the file's text and not its values);
//  - closing the last connection checkpoints the log into the file and removes it, so once the
//    program has closed a file it is one self-contained file that can be copied.
// Measured with bench/snipkeeper_bench on the development machine, one commit per stored row:
// about 1,100 rows/s with the rollback journal and synchronous=FULL, about 55,000 rows/s with this
// mode in SQLite itself and about 20,000 rows/s through Recordset::Update, so a search that marks
// thousands of coupons stays well under a second. Opening a file of 100,000 coupons, counting it
// and reading its last record takes about 20 ms.
//
// Text keys and find conditions compare without regard to letter case. The columns use SQLite's
// built-in NOCASE collation (ASCII letters), so the stock sqlite3 shell reads and checks the file;
// for values with other letters (é, Ü) the engine compares Unicode case folds itself with a
// function registered on our own connection only, never used inside the schema. Such a value
// costs a scan of the table (a length test first, then the fold): measured at 100,000 stored
// values, about 8 ms to store a unique value and 11 ms to find every match.

#include "data/schema.h"
#include "data/sqlite_handles.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
class Recordset;
class Statement;

class Database : public std::enable_shared_from_this<Database>
{
public:
    static constexpr int applicationId = 0x534e4b50; // "SNKP"
    static constexpr int formatVersion = 1;

    // Makes a new, empty data file; fails when the file cannot be made.
    static std::shared_ptr<Database> create(const QString& fileName);
    // Opens one of our data files for reading and writing. The file is checked first, and left as
    // it was when it is refused: EngineError 3049 for a damaged file, 3343 for a file that is not
    // ours (another program's, a newer format, tables other than those of one kind), 3260 for a file
    // another program has locked, 3051 for a file or folder that cannot be written to.
    static std::shared_ptr<Database> open(const QString& fileName);

    // Closing checkpoints the log into the file and removes it. When that fails (a full disk,
    // say), the last records live only in the log beside the file, and the handler is told which
    // log must stay with the data file.
    ~Database();
    using IncompleteCloseHandler = std::function<void(const QString& fileName, const QString& logFileName)>;
    static void setIncompleteCloseHandler(IncompleteCloseHandler handler);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& fileName() const { return m_fileName; }

    // Writes the table and its indexes into the file.
    void createTable(const TableDef& table);
    // An updatable recordset over the whole table; EngineError 3078 when the table is missing.
    std::unique_ptr<Recordset> openRecordset(const QString& tableName);
    // The table as the file defines it: fields in order with type, size, required and default,
    // and its indexes. EngineError 3078 when it is missing.
    TableDef tableDef(const QString& tableName);
    QStringList tableNames();

    void execute(const QString& sql);
    sqlite3* connection() const { return m_connection.get(); }
    // Transactions rolled back on the connection: SQLite's change counts do not show them.
    quint64 rollbacks() const { return m_rollbacks; }

private:
    Database(QString fileName, ConnectionHandle connection);
    void configure();

    QString m_fileName;
    ConnectionHandle m_connection;
    quint64 m_rollbacks = 0;
    friend class Transaction;
};

// Rolls back unless committed or rolled back; never throws from its destructor. Ending it twice
// throws EngineError 3034.
class Transaction
{
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    void end(const QString& sql);

    Database& m_database;
    bool m_done = false;
};
