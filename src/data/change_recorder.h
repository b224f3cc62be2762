#pragma once

#include "data/change_log.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Database;
struct sqlite3;

// While it lives, notes into a ChangeLog what the writes of this connection change in the log's
// table, so that a command can be taken back. SQLite hands it each record an UPDATE or a DELETE is
// about to change, with its values before and after (its preupdate hook), so the writes themselves
// run as they would without it; of an update, only the fields whose values differ are noted.
// BatchedWrites and Recordset::Delete run their writes through runStatement(), which tells it
// whether a statement succeeded. A statement's notes count once it has succeeded, or when it
// failed and SQLite kept what it changed (an OR FAIL statement stopped by a check); they are
// dropped when SQLite undid it. What a transaction wrote stays noted once it commits and is dropped
// when it rolls back; a write outside any transaction counts once it has run. Where what a write
// left is not known (a failure SQLite does not say it undoes, a write on the table that does not
// pass through runStatement() or that a trigger makes, a record given a new key), the log is
// marked incomplete.
class ChangeRecorder
{
public:
    // Attaches the recorder to the database, which holds one at a time: one attached before is
    // set aside, and its log marked incomplete since it misses the writes meanwhile, until this one
    // detaches.
    ChangeRecorder(Database& database, ChangeLog& log);
    // Detaches it; the log is then sealed (ChangeLog::seal).
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // What a statement leaves of its changes when it fails: SQLite undoes them (its default
    // ABORT), or keeps those it made before a check that failed (OR FAIL).
    enum class OnFailure
    {
        Undone,
        KeptWhenCheckFails
    };
    // Runs `write`, one statement that may delete records of the table or set the columns
    // `columnsSet` (a bit each, numbered as TableDef::fields), through the recorder attached to the
    // database when that notes the table. An update is compared in those columns alone.
    static void runStatement(Database& database, const QString& tableName, quint32 columnsSet,
                             OnFailure onFailure, const std::function<void()>& write);

    // Told by the transactions of the database.
    void committed();
    void rolledBack();

private:
    bool notes(const QString& tableName) const;
    void noteStatement(quint32 columnsSet, OnFailure onFailure, const std::function<void()>& write);
    void settleFailedStatement(OnFailure onFailure, bool inTransaction, ChangeLog::Mark statementBegan);
    static void preupdate(void* recorder, sqlite3* connection, int operation, const char* database,
                          const char* table, qint64 key, qint64 newKey);
    void noteChange(int operation, const char* database, const char* table, qint64 key,
                    qint64 newKey) noexcept;
    void noteUpdate(qint64 key);
    void noteDeletion(qint64 key);
    bool outsideTransaction() const;
    void setHook(ChangeRecorder* recorder);

    Database& m_database;
    ChangeLog& m_log;
    ChangeRecorder* m_previous;
    QByteArray m_tableName; // UTF-8, as SQLite names it to the hook
    bool m_inStatement = false;
    quint32 m_columnsSet = 0; // by the statement running
    QByteArray m_was;
    QByteArray m_written;
};
