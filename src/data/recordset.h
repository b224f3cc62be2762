#pragma once

#include "data/schema.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Database;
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
// read when the recordset opens or is requeried; field values are read live from the file. A
// record added here joins the end of the keyset; records added by others appear after Requery().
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
        Position,
        Record,
        Keyset
    };
    using Observer = std::function<void(Change)>;

    Recordset(std::shared_ptr<Database> database, TableDef table);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const TableDef& table() const { return m_table; }
    const std::shared_ptr<Database>& database() const { return m_database; }

    // Both are true when the recordset is empty.
    bool bof() const { return m_position < 0 || m_keys.empty(); }
    bool eof() const { return m_position >= size() || m_keys.empty(); }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Makes the record at `index` of the keyset current.
    void moveTo(qsizetype index);
    // Index of the current record in the keyset: -1 before the first, size() after the last.
    qsizetype position() const { return m_position; }
    // True while a current record exists (not before the first, after the last or deleted).
    bool hasCurrent() const;
    // The row key of the current record; 0 when there is none.
    qint64 currentKey() const { return hasCurrent() ? m_keys[static_cast<size_t>(m_position)] : 0; }
    qint32 RecordCount() const { return static_cast<qint32>(size()); }
    qsizetype size() const { return static_cast<qsizetype>(m_keys.size()); }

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

    // Reads the keyset anew and makes the first record current; a pending edit is dropped.
    void Requery();
    void Close();

    // Field values of up to `count` records from keyset index `first`, for a lazy view.
    std::vector<QVariantList> rows(qsizetype first, qsizetype count) const;

    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    void loadKeys();
    void checkOpen() const;
    void requireCurrent() const;
    void leaveRecord();
    void notify(Change change) const;
    const QVariantList& currentRow() const;
    std::optional<qsizetype> indexOfKey(qint64 key) const;
    void find(qint64 afterKey, const Conditions& conditions);
    void checkFoldedUnique(qint64 ownKey) const;
    void insertBuffer();
    void updateBuffer();
    bool stillStored(qint64 key) const;
    int requireField(const QString& field) const;
    class PreparedUse;
    PreparedUse prepared(const QString& sql) const;

    std::shared_ptr<Database> m_database;
    TableDef m_table;
    QString m_columns;
    std::vector<qint64> m_keys;
    qsizetype m_position = -1;
    bool m_currentDeleted = false;
    bool m_closed = false;
    bool m_noMatch = false;
    EditMode m_mode = EditMode::None;
    QVariantList m_buffer;   // stored form of the record being added or edited
    QVariantList m_original; // the edited record as it was read before the edit
    std::vector<bool> m_dirty;
    mutable std::optional<QVariantList> m_currentRow;
    // Prepared statements by their SQL, kept for the life of the recordset.
    mutable std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    Observer m_observer;
};
