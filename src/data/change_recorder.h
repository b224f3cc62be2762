#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

class ChangeLog;
class Database;
class Statement;
struct FieldDef;

// While it lives, notes into a ChangeLog what the writes on the log's table change, so that a
// command can be taken back: BatchedWrites and Recordset::Delete hand their writes to the recorder
// attached to their database. It reads the fields a write may change before and after it (in the
// write's transaction) and notes the records whose values differ. What a transaction wrote stays
// noted once it commits and is dropped when it rolls back; a write outside any transaction counts
// once it has run. Every failure throws EngineError.
class ChangeRecorder
{
public:
    // Attaches the recorder to the database, which holds one at a time.
    ChangeRecorder(Database& database, ChangeLog& log);
    // Detaches it; the log is then sealed (ChangeLog::seal).
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // Whether writes on the table are noted.
    bool notes(const QString& tableName) const;
    // The records a write may change: those with the keys, or those in a range of keys.
    struct KeyRange
    {
        qint64 first = 0;
        qint64 last = 0;
    };
    using Records = std::variant<std::span<const qint64>, KeyRange>;
    // Runs `write`, which changes at most `fields` of `records`, noting the records it changed.
    void noteWrite(std::span<const FieldDef> fields, const Records& records,
                   const std::function<void()>& write);
    // Sets the fields of the record with the key to `values` (stored values, in the order of the
    // fields) and notes the change; false when no such record is stored. One statement reads what
    // it stored, so a record costs one read more than the update.
    bool setValues(std::span<const FieldDef> fields, qint64 key, const QVariantList& values);
    // Deletes the record with the key and notes every value it held; false when no such record
    // is stored.
    bool deleteRecord(qint64 key);

    // Told by the transactions of the database.
    void committed();
    void rolledBack();

private:
    // The values of some fields of some records, in key order.
    struct Snapshot
    {
        std::vector<qint64> keys;
        std::vector<qsizetype> offsets; // where each record's values begin
        QByteArray values;
    };

    quint32 fieldBits(std::span<const FieldDef> fields) const;
    // How a statement finds the records: by one key, by a list of keys, by a key range; or the
    // update or the deletion of one record, returning what it stored or deleted.
    enum class Lookup
    {
        OneKey,
        Keys,
        Range,
        Update,
        Deletion
    };
    // The statement for the fields and the lookup, prepared once and reset.
    Statement& statement(quint32 fields, Lookup lookup);
    // Reads into `snapshot`, whose buffers are kept from one write to the next.
    void read(quint32 fields, const Records& records, Snapshot& snapshot);
    // The rows the statement delivers: the key, then `fields` values.
    static void read(Statement& select, int fields, Snapshot& snapshot);
    void note(quint32 fields, const Snapshot& before, const Snapshot& after);
    bool outsideTransaction() const;

    Database& m_database;
    ChangeLog& m_log;
    std::map<std::pair<quint32, Lookup>, std::unique_ptr<Statement>> m_statements;
    Snapshot m_before;
    Snapshot m_after;
    QByteArray m_was;
    QByteArray m_written;
};
