#pragma once

#include "data/schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class Database;

// What one command changed in one table, kept in memory so that the command can be taken back:
// for each record it changed, the key and the fields it changed, as they were and as it left
// them; for each record it deleted, the key and every value. The values are packed as SQLite
// stored them, so the records come back exactly, and a log of 100,000 records takes a few
// megabytes. A ChangeRecorder fills the log while the command writes.
class ChangeLog
{
public:
    explicit ChangeLog(TableDef table);

    const TableDef& table() const { return m_table; }
    // The records changed or deleted.
    qsizetype size() const { return static_cast<qsizetype>(m_changes.size()); }
    bool isEmpty() const { return m_changes.empty(); }
    // The lowest key among the records, once sealed; -1 for an empty log.
    qint64 firstKey() const { return m_changes.empty() ? -1 : m_changes.front().key; }
    // The bytes the log holds.
    qsizetype memoryBytes() const
    {
        return static_cast<qsizetype>(m_changes.capacity() * sizeof(Change)) + m_values.capacity();
    }
    // False when a write failed so that what it changed is not known, or wrote a record it had
    // deleted; such a log cannot be undone.
    bool isComplete() const { return m_complete; }

    // Whether the records stand as the command left them: those it deleted absent, their keys free
    // and no other record holding a value of theirs that must be unique; those it changed holding,
    // in the fields it changed, the values it wrote.
    bool standsAsLeft(Database& database) const;
    // Restores the records as they were before the command, in one transaction, when they stand as
    // the command left them; false, with nothing changed, when they do not. EngineError when the
    // file cannot be written.
    bool undo(Database& database) const;

    // Once the command has ended and its recorder is gone: drops what was not committed, orders the
    // records by key and merges the notes of a record written more than once.
    void seal();

private:
    friend class ChangeRecorder;
    struct Change
    {
        qint64 key;
        quint32 offset;      // where its values begin in m_values
        quint32 fields : 31; // a bit per field of the table, in table order
        // Then its values are every field as it was; otherwise the changed fields as they were,
        // then as the command wrote them.
        quint32 deleted : 1;
    };

    // What the recorder notes stays pending until the transaction that wrote it commits.
    void noteUpdate(qint64 key, quint32 fields, QByteArrayView before, QByteArrayView after);
    void noteDeletion(qint64 key, QByteArrayView row);
    void committed();
    void rolledBack();
    void markIncomplete() { m_complete = false; }
    // Where the notes end, so that those of a statement that SQLite undid can be dropped.
    struct Mark
    {
        size_t changes = 0;
        qsizetype values = 0;
        bool operator==(const Mark&) const = default;
    };
    Mark end() const { return {m_changes.size(), m_values.size()}; }
    void dropSince(Mark mark);

    void append(qint64 key, quint32 fields, bool deleted, QByteArrayView values);
    void mergeNotesOfOneRecord(std::vector<Change>::const_iterator first,
                               std::vector<Change>::const_iterator last, std::vector<Change>& merged);
    // The values of a change, each a view into m_values: as it was, then as written.
    std::vector<QByteArrayView> valuesOf(const Change& change) const;
    bool recordsStandAsLeft(Database& database) const;
    bool uniqueValuesFree(Database& database) const;
    void restore(Database& database) const;

    TableDef m_table;
    std::vector<Change> m_changes;
    QByteArray m_values;
    Mark m_committed;
    bool m_complete = true;
};
