#pragma once

#include "data/change_recorder.h"
#include "data/engine_error.h"
#include "data/schema.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class Database;
class Statement;
class Transaction;

// Stores the changes a command makes to chosen fields of many records of a table (the search's and
// the clearing's in-use marks, the purge's quantities and deletions) with few commits. A transaction is open
// from the start, so what the command reads between its writes is what it changes; it is committed and a new
// one begun once `interval` has passed, and committed at commit() and when the batch ends early on an error.
// What was written before an error thus stays written, and a process killed mid-way loses at most the last
// interval, whose output the user never saw: a command's lines show only once their changes are committed
// (LinesAfterCommit). Other programs may write between intervals. Every failure throws
// EngineError. A failure that rolls the open transaction back (SQLite does so itself on a full disk, and a
// failed commit rolls back) loses what was written since the last commit: every later write and commit
// then throws that failure again, so the command cannot go on or end as if it were stored.
class BatchedWrites
{
public:
    static constexpr std::chrono::milliseconds defaultInterval{200};

    // Begins the first transaction: EngineError 3260 while another program is writing the file,
    // 3265 for a field the table does not have.
    BatchedWrites(std::shared_ptr<Database> database, const TableDef& table, const QStringList& fields,
                  std::chrono::milliseconds interval = defaultInterval);
    BatchedWrites(std::shared_ptr<Database> database, const TableDef& table, const QString& field,
                  std::chrono::milliseconds interval = defaultInterval);
    // Commits what was written; never throws.
    ~BatchedWrites();
    BatchedWrites(const BatchedWrites&) = delete;
    BatchedWrites& operator=(const BatchedWrites&) = delete;

    // Sets the fields of the record with row key `key` in one update, `values` in the order of the
    // fields: EngineError 3167 when no such record is stored.
    void setValues(qint64 key, const QVariantList& values);
    void setValue(qint64 key, const QVariant& value) { setValues(key, {value}); }
    // Sets the first field to `to` in the records with keys from `firstKey` to `lastKey` whose
    // first field holds `from`; returns how many records changed.
    qint64 replaceInRange(qint64 firstKey, qint64 lastKey, const QVariant& from, const QVariant& to);
    // Deletes the record with row key `key`: EngineError 3167 when no such record is stored.
    void deleteRecord(qint64 key);
    // Sets the fields to `values` in the records with the keys `ascendingKeys`, in few statements:
    // SQLite writes records far apart in the file much faster this way than with a statement each. False
    // when one of them is no longer stored (nothing is written then) or a write fails (those
    // before the failing one may hold the values then, as if set one by one): the caller then sets
    // them one by one with setValues(), which meets the failure where it is. Throws a failure that
    // rolled the transaction back.
    bool trySetValuesOfKeys(const std::vector<qint64>& ascendingKeys, const QVariantList& values);
    // Commits what was written before the command waits on the user, so that other programs may
    // write meanwhile; the next write begins a new transaction.
    void commitPending();
    // Commits what was written so far, as when an interval has passed, and goes on in a new
    // transaction: before the command shows lines that report what it wrote.
    void commitNow();
    // Commits what was written; the batch then writes nothing more.
    void commit();

private:
    // Statements for a list of `keys` keys.
    struct KeyListStatements
    {
        int keys = 0;
        std::unique_ptr<Statement> count;
        std::unique_ptr<Statement> set;
    };

    void beginWrite();
    void commitWhenDue();
    void throwIfLost() const;
    // After a failed write: when it rolled the transaction back, the batch has lost its changes.
    void noteFailedWrite(const EngineError& error);
    // Runs a write in the batch's transaction: `statement` returns the records it changed.
    qint64 write(const std::function<qint64()>& statement);
    // Runs the statement with the values bound in order; returns the records it changed.
    qint64 run(Statement& statement, const QVariantList& values);
    // Steps a statement that writes the table, through the recorder when one notes it.
    bool step(Statement& statement, ChangeRecorder::OnFailure onFailure);
    QVariantList storedValues(const QVariantList& values) const;
    KeyListStatements& statementsFor(size_t keys);
    qint64 runForKeys(std::unique_ptr<Statement> KeyListStatements::*which, const QVariantList& values,
                      std::span<const qint64> keys);
    void begin();
    void endTransaction();

    std::shared_ptr<Database> m_database;
    std::vector<FieldDef> m_fields;
    quint32 m_columns = 0; // the fields' columns, a bit each
    std::chrono::milliseconds m_interval;
    std::unique_ptr<Transaction> m_transaction;
    std::optional<EngineError> m_lost; // the failure that rolled back changes not yet committed
    bool m_finished = false;
    QElapsedTimer m_sinceBegin;
    std::unique_ptr<Statement> m_set;
    std::unique_ptr<Statement> m_replace;
    std::unique_ptr<Statement> m_delete;
    QString m_table;
    QString m_tableName; // quoted
    QString m_assignments;
    std::vector<KeyListStatements> m_keyLists; // shortest list first
};
