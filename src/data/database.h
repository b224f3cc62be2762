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
//  - Edit > Undo restores what one command changed in one transaction (ChangeLog), so a kill
//    leaves either all of it restored or none;
//  - closing checkpoints the log into the file and removes it, so once the program has closed a
//    file it is one self-contained file that can be copied;
//  - a file on a network drive (fileSystem::isNetworked) keeps the rollback journal with
//    synchronous=FULL instead: the log's index lives in memory shared through a file, which a
//    network file system does not share between hosts, so two computers writing the file through
//    the log would damage it. A file found there in WAL mode is switched when it is opened, taken
//    with an exclusive lock first so that no other program has it open meanwhile. The journal
//    costs speed: each stored record waits for the disk twice, about 1,100 records/s on the
//    local disk of the development machine and a round trip to the server each over a network,
//    against about 20,000 through Recordset::Update with the log; the commands that write many
//    records commit them in groups and stay about as quick.
//    A rollback journal left beside such a file (or one kept with the journal and copied onto a
//    local disk) by a program stopped while writing (coupons.cpn-journal) is rolled back when the
//    file is next opened, before the check: that is SQLite's own recovery, and the one write that
//    precedes the check. Since another database's journal would overwrite the file's pages, it is
//    played into a copy of the file first, and into the file only when the copy passes the whole
//    check. A file kept with the log has no journal of its own: a journal beside it is refused
//    untouched, with the file.
// Measured with bench/snipkeeper_bench on the development machine, one commit per stored row:
// about 1,100 rows/s with the rollback journal and synchronous=FULL, about 55,000 rows/s with this
// mode in SQLite itself and about 20,000 rows/s through Recordset::Update, so a search that marks
// thousands of coupons stays well under a second.
//
// Opening writes nothing until the file is known to be ours and whole. Side files that are not
// files (a pipe, a folder, a link) refuse it before SQLite opens anything, and a header asking for
// a newer format of SQLite before any connection reads it (the header is read through SQLite's
// file layer, which keeps the locks of a connection that has the file open). It is checked first
// (PRAGMA integrity_check, which also compares every index with its table; the whole schema,
// every object SQLite lists, against the tables and indexes of one kind, since SQLite loads
// triggers and views whatever their names; and the fields' rules, which SQLite's check passes
// over on a connection that may not write) on a connection that neither writes nor takes in a log
// left beside the file, nor touches the log's index, and a log must belong to the file; the file
// is put into write-ahead logging only when its first table is opened, so an opening that finds
// no table of the kind changes nothing.
// Opening a file of 100,000 coupons takes about 0.27 s, nearly all of it the check, within 1.3x
// of the same check, count and read run straight on SQLite (the rules add about 0.04 s).
//
// Text keys and find conditions compare without regard to letter case. The columns use SQLite's
// built-in NOCASE collation (ASCII letters), so the stock sqlite3 shell reads and checks the file;
// for values with other letters (é, Ü) the engine compares Unicode case folds itself with a
// function registered on our own connection only, never used inside the schema (our functions
// are direct-only and the schema untrusted, so no view or trigger could call one). Such a value
// costs a scan of the table (a length test first, then the fold): measured at 100,000 stored
// values, about 8 ms to store a unique value and 11 ms to find every match.

#include "data/schema.h"
#include "data/sqlite_handles.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
class ChangeRecorder;
class Recordset;
class Statement;

class Database : public std::enable_shared_from_this<Database>
{
public:
    static constexpr int applicationId = 0x534e4b50; // "SNKP"
    static constexpr int formatVersion = 1;

    // Makes a new, empty data file; fails when the file cannot be made.
    static std::shared_ptr<Database> create(const QString& fileName);
    // Called again and again while the check of a large file runs, every few milliseconds.
    using CheckProgress = std::function<void()>;
    // Opens one of our data files for reading and writing. The file is checked first, together
    // with a log left beside it, and left as it was when it is refused, its log and the log's index
    // included: EngineError 3049 for a damaged file, 3343 for a file that is not ours (another
    // program's, a newer format, a schema other than that of one kind) or a log or a journal that
    // belongs to another file, 3260 for a file another program has locked (on a network drive: has
    // open with a log), 3051 for a file, folder or side file that cannot be written to, or a side
    // file that is not a file.
    static std::shared_ptr<Database> open(const QString& fileName, const CheckProgress& progress = {});
    // The log SQLite keeps beside a data file while it is open.
    static QString logFileName(const QString& fileName);

    enum class Closed
    {
        Complete,
        // The log could not be taken into the file (a full disk, say): the last records live only
        // in the log beside it, which must stay with the data file.
        LogKept
    };
    // Takes the log into the file and closes it. The database must not be used afterwards.
    Closed close();
    // Once a command has ended: when the pages the connection keeps read take more than 8 MB,
    // hands back the memory of all but the 8 MB read last. A command over a large file fills the
    // whole cache; the next one reads the other pages from the system's file cache again, while a
    // smaller file stays in the cache whole.
    void trimCache();
    // Releases the connection without a word; close() first tells whether the file is complete.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& fileName() const { return m_fileName; }

    // Writes the table and its indexes into the file.
    void createTable(const TableDef& table);
    // An updatable recordset over the whole table; EngineError 3078 when the table is missing.
    // The first table opened puts the file into write-ahead logging, or on a network drive into
    // the rollback journal.
    std::unique_ptr<Recordset> openRecordset(const QString& tableName);
    // The table as the file defines it: fields in order with type, size, required and default,
    // and its indexes. EngineError 3078 when it is missing.
    TableDef tableDef(const QString& tableName);
    QStringList tableNames();

    void execute(const QString& sql);
    sqlite3* connection() const { return m_connection.get(); }
    // Transactions rolled back on the connection: SQLite's change counts do not show them.
    quint64 rollbacks() const { return m_rollbacks; }
    // What has written the file so far: the records this connection changed, and a number that
    // moves whenever another connection commits.
    struct WriteMarks
    {
        qint64 own = 0;
        qint64 others = 0;
        bool operator==(const WriteMarks&) const = default;
    };
    WriteMarks writeMarks();
    // The recorder noting the changes of a command, nullptr when none is.
    ChangeRecorder* recorder() const { return m_recorder; }

private:
    Database(QString fileName, ConnectionHandle connection);
    void configure();
    void attachRecorder(ChangeRecorder* recorder) { m_recorder = recorder; }
    void noteRollback();
    void holdAlone();
    void chooseJournal();

    QString m_fileName;
    ConnectionHandle m_connection;
    bool m_networked = false;
    bool m_journalChosen = false;
    quint64 m_rollbacks = 0;
    ChangeRecorder* m_recorder = nullptr;
    friend class Transaction;
    friend class ChangeRecorder;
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
