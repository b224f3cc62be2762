#pragma once

#include "data/cell_values.h"
#include "data/schema.h"

#include <QList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class Database;
class RawRows;
class Statement;

// An equality test on a field; a find matches records for which all of its conditions hold.
// Text compares without regard to letter case.
struct Condition
{
    QString field;
    QVariant value;
};
using Conditions = QList<Condition>;

// An updatable keyset over a whole table in record order (the order of the row key). The keys are
// read when the recordset opens, and again by Requery() when the file has changed since. A record
// added here joins the end of the keyset; records added by others appear after Requery().
// Field values are read from the file when a record becomes current. A walk (MoveNext,
// MovePrevious) reads ahead a block of records at a time; the block is dropped by any write on the
// connection not made through this recordset, and a write through it drops that one record.
// Deleted keys are only marked and are dropped from the keyset when an index is next asked for,
// so a walk that deletes as it goes stays linear; every index always means the same live record.
// Every failure throws EngineError.
class Recordset
{
public:
    enum class EditMode
    {
        None,
        Editing,
        Adding
    };
    enum class Change
    {
        Position, // another record is current
        Record,   // the current record was stored
        Appended, // a new record joined the end of the keyset and is current
        Keyset    // records were removed or the keys were read anew
    };
    using Observer = std::function<void(Change)>;

    Recordset(std::shared_ptr<Database> database, TableDef table);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const TableDef& table() const { return m_table; }
    const std::shared_ptr<Database>& database() const { return m_database; }

    // Both are true when the recordset is empty.
    bool bof() const { return m_position < 0 || size() == 0; }
    bool eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Makes the record at `index` of the keyset current.
    void moveTo(qsizetype index);
    // Makes no record current, as before the first; a pending edit is dropped.
    void moveBeforeFirst();
    // Index of the current record in the keyset: -1 before the first, size() after the last.
    qsizetype position() const;
    // True while a current record exists (not before the first, after the last or deleted).
    bool hasCurrent() const;
    // The row key of the current record; 0 when there is none.
    qint64 currentKey() const { return hasCurrent() ? keyAt(m_position) : 0; }
    qint32 RecordCount() const { return static_cast<qint32>(size()); }
    qsizetype size() const { return static_cast<qsizetype>(m_keys.size()) - m_removedCount; }

    // The current record's value, or the pending one while adding or editing. Null is distinct
    // from an empty text.
    QVariant value(const QString& field) const;
    QVariant value(int fieldIndex) const;
    // Sets a field of the record being added or edited; text converts to the field's type.
    void setValue(const QString& field, const QVariant& value);

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    // Deletes the current record; a move is needed before the next record becomes current.
    void Delete();
    EditMode editMode() const { return m_mode; }

    void FindFirst(const Conditions& conditions);
    void FindNext(const Conditions& conditions);
    bool NoMatch() const { return m_noMatch; }

    // Reads the keyset anew and makes the first record current; a pending edit is dropped. After
    // an edit refused because another program had changed the record (3197), that record stays
    // current instead, as it now stands; should it have been deleted since, the record now in its
    // place does (the next one, or the last).
    void Requery();
    void Close();

    // Field values of up to `count` records from keyset index `first`, for a lazy view.
    std::vector<QVariantList> rows(qsizetype first, qsizetype count) const;
    // Field values of the records with the row keys given, in their order, for a view that shows
    // records in an order of its own; an empty list for a record no longer stored.
    std::vector<QVariantList> rowsOfKeys(const std::vector<qint64>& keys) const;
    // The keyset index of the record with the row key `key`; none when it is not in the keyset.
    std::optional<qsizetype> positionOfKey(qint64 key) const;
    // The row key of the record at keyset index `index`; EngineError 3021 beyond the keyset.
    qint64 keyAtPosition(qsizetype index) const;

    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    enum Fixed : size_t
    {
        Keys,
        DataVersion,
        SelectRow,
        SelectRange,
        Insert,
        Remove,
        FixedCount
    };
    enum class Step
    {
        Jump,
        Forward,
        Backward
    };
    struct RowRef
    {
        const RawRows* rows;
        qsizetype row;
    };

    QString fixedSql(Fixed which) const;
    Statement& fixed(Fixed which) const;
    // Rows changed and transactions rolled back on the connection so far.
    struct ChangeCount
    {
        qint64 rows = -1;
        quint64 rollbacks = 0;
        bool operator==(const ChangeCount&) const = default;
    };
    ChangeCount changeCount() const;
    qint64 dataVersion() const;
    void ownWrite(const std::function<void()>& write);
    qint64 keyAt(qsizetype slot) const { return m_keys[static_cast<size_t>(slot)]; }
    bool removedAt(qsizetype slot) const { return m_removed[static_cast<size_t>(slot)]; }
    qsizetype nextLive(qsizetype from) const;
    qsizetype previousLive(qsizetype from) const;
    void compactKeys() const;
    bool keysStillStand() const;
    void land(qsizetype slot, Step step, std::optional<RowRef> row = std::nullopt);
    void dropAhead() const;
    QString aheadSql(Step step, quint64 fields) const;
    void readAhead(qint64 key, Step step) const;
    // The column of a field in the rows `row` stands in.
    int columnOf(const RowRef& row, int fieldIndex) const;
    static quint64 fieldBit(int fieldIndex) { return quint64(1) << fieldIndex; }
    quint64 allFields() const { return (quint64(1) << m_table.fields.size()) - 1; }
    std::optional<qsizetype> aheadSlot(qint64 key) const;
    std::optional<qsizetype> aheadRow(qint64 key) const;
    void forgetAhead(qint64 key);
    std::pair<RowRef, int> storedCell(int fieldIndex) const;
    void loadKeys();
    void checkOpen() const;
    void requireCurrent() const;
    void leaveRecord();
    void notify(Change change) const;
    RowRef currentRow() const;
    QVariantList storedRow() const;
    std::optional<qsizetype> indexOfKey(qint64 key) const;
    qsizetype positionAfterRequery() const;
    void find(qint64 afterKey, const Conditions& conditions);
    void checkFoldedUnique(qint64 ownKey) const;
    bool insertBuffer();
    void updateBuffer();
    bool stillStored(qint64 key) const;
    int requireField(const QString& field) const;
    class PreparedUse;
    PreparedUse prepared(const QString& sql) const;
    QVariantList rowValues(const RawRows& stored, qsizetype row) const;

    std::shared_ptr<Database> m_database;
    TableDef m_table;
    QString m_columns;
    // The keyset in key order; deleted keys stay marked until compactKeys() drops them. Dropping
    // them changes no index a caller can see, hence mutable.
    mutable std::vector<qint64> m_keys;
    mutable std::vector<bool> m_removed;
    mutable qsizetype m_removedCount = 0;
    mutable qsizetype m_position = -1; // a slot of m_keys
    // What was read from the file still stands while the connection's change count is the one
    // noted here (own writes move the note along) and no other connection has committed.
    ChangeCount m_keysChanges;
    qint64 m_keysDataVersion = 0;
    Step m_lastStep = Step::Jump;
    bool m_currentDeleted = false;
    bool m_closed = false;
    bool m_noMatch = false;
    EditMode m_mode = EditMode::None;
    // The record of the last edit refused as changed by others, until the next move, edit or
    // Requery.
    std::optional<qint64> m_refusedKey;
    QVariantList m_buffer;   // stored form of the record being added or edited
    QVariantList m_original; // the edited record as it was read before the edit
    std::vector<bool> m_dirty;
    mutable std::optional<RowRef> m_currentRow;
    mutable ChangeCount m_currentRowChanges; // the connection's changes when it was read
    // The current record read alone, and the block a walk reads ahead (rowid first).
    std::unique_ptr<RawRows> m_single;
    std::unique_ptr<RawRows> m_ahead;
    mutable std::vector<bool> m_aheadForgotten;
    mutable qsizetype m_aheadLast = -1; // the row of the block last made current
    mutable ChangeCount m_aheadChanges;
    // The fields read since the walk began, and those the block holds.
    mutable quint64 m_fieldsRead = 0;
    mutable quint64 m_aheadFields = 0;
    mutable std::vector<int> m_aheadColumns; // by field; -1 for a field the block lacks
    mutable CellValues m_values;
    // Statements of a fixed text prepared once; those whose text varies (an update of some
    // fields, a find) by their SQL. Both are kept for the life of the recordset.
    mutable std::array<std::unique_ptr<Statement>, FixedCount> m_fixed;
    mutable std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    Observer m_observer;
};
