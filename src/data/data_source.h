#pragma once

#include "data/recordset.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// A control that shows and edits one field of a data source's current record.
class BoundControl
{
public:
    virtual ~BoundControl();
    virtual QString boundField() const = 0;
    // Shows a field value (null shows as empty).
    virtual void showValue(const QVariant& value) = 0;
    // What the user entered: a text, or a bool for a check box.
    virtual QVariant enteredValue() const = 0;
    // Whether the entry differs from what was last shown.
    virtual bool isModified() const = 0;
};

// The rows of a view over a data source's records, in the order the view shows them (sorted or
// filtered), which the user's moves then follow.
class RowOrder
{
public:
    virtual ~RowOrder();
    virtual qsizetype rowCount() const = 0;
    // The keyset index of the record a row shows; -1 when that record has gone.
    virtual qsizetype positionAt(qsizetype row) const = 0;
    // The row that shows the record at a keyset index; -1 when no row does.
    virtual qsizetype rowOf(qsizetype position) const = 0;
};

// Holds one recordset and keeps the controls bound to it showing its current record. Commands
// work on the recordset directly; the data source follows its moves and changes, redisplaying once
// the command has returned to the event loop (a walk over many records repaints nothing on the
// way), or at once with showCurrent(). The user's moves (navigation bar, grid) first store the
// edits made in the bound controls.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(const QString& name, QObject* parent = nullptr);
    ~DataSource() override;

    bool isBound() const { return m_recordset != nullptr; }
    // The recordset; nullptr while unbound.
    Recordset* recordset() const { return m_recordset.get(); }
    // The recordset; EngineError 3021 while unbound.
    Recordset& records() const;
    // Makes `recordset` the data source's recordset; the earlier one and its file are released.
    void setRecordset(std::unique_ptr<Recordset> recordset);
    // Re-reads the recordset from its file, making the first record current (or the record of an
    // edit refused as changed by others, see Recordset::Requery), and redisplays; a record begun and
    // not stored is dropped. With a row order, that record must be one of its rows: else the first
    // row's record is current, or none when the rows show none.
    void Refresh();
    // Begins a new record and shows it at once.
    void AddNew();
    // Redisplays the bound controls and views now.
    void showCurrent();
    // Closes the recordset, as at shutdown.
    void close();

    void bindControl(BoundControl* control);
    // The rows the user's first, previous, next and last moves walk; without one (nullptr), they
    // walk the keyset.
    void setRowOrder(const RowOrder* order) { m_order = order; }
    // Makes the record of the last row current without storing anything, as a count leaves the
    // data source; none when the rows show none.
    void standOnLastRow();

    // The user's moves: store the bound edits, then move, staying on the first or last row at
    // either end. A store the engine refuses throws EngineError and nothing moves.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    // To the record at keyset index `index`.
    void moveTo(qsizetype index);
    // Off every record, when the rows show none: the bound controls then show nothing, as for an
    // empty file.
    void moveToNone();
    // Whether a row of the order shows the record at keyset index `index` (every record without
    // an order).
    bool shows(qsizetype index) const { return m_order ? m_order->rowOf(index) >= 0 : true; }

Q_SIGNALS:
    // The records or the recordset changed: views read everything anew.
    void recordsReset();
    // Records joined the end of the keyset; the rows before them stand as they were.
    void recordsAppended();
    // The record at `index` was stored.
    void recordChanged(qsizetype index);
    // The current record, -1 when there is none or a new record is being added.
    void currentIndexChanged(qsizetype index);

private:
    void onRecordsetChange(Recordset::Change change);
    void scheduleSync();
    void emitRecordChanges();
    void sync(bool force);
    void storeBoundEdits();
    // A move to the row `target` gives from the current row and the row count. Without a current
    // record (after a delete, before the first or past the last) `onRow` is false and `row` is the
    // row that the next record stands at.
    using MoveTarget = std::function<qsizetype(qsizetype row, bool onRow, qsizetype rows)>;
    void userMove(const MoveTarget& target);
    qsizetype rowCount() const;
    qsizetype currentRow() const;
    qsizetype positionAt(qsizetype row) const;
    void standOnAShownRow();

    std::unique_ptr<Recordset> m_recordset;
    std::vector<BoundControl*> m_controls;
    const RowOrder* m_order = nullptr;
    struct ShownRecord
    {
        const Recordset* recordset = nullptr;
        bool adding = false;
        qint64 key = 0;
        bool operator==(const ShownRecord&) const = default;
    };
    ShownRecord m_shown;
    bool m_syncPending = false;
    // What views must read again at the next redisplay: everything, or the appended and the
    // stored records.
    bool m_recordsDirty = false;
    bool m_recordsAppended = false;
    std::vector<qsizetype> m_changedRecords;
};
