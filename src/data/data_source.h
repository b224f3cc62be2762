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
    // not stored is dropped.
    void Refresh();
    // Begins a new record and shows it at once.
    void AddNew();
    // Redisplays the bound controls and views now.
    void showCurrent();
    // Closes the recordset, as at shutdown.
    void close();

    void bindControl(BoundControl* control);

    // The user's moves: store the bound edits, then move, staying on the first or last record at
    // either end. A store the engine refuses throws EngineError and nothing moves.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void moveTo(qsizetype index);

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
    void userMove(const std::function<qsizetype(const Recordset&)>& target);

    std::unique_ptr<Recordset> m_recordset;
    std::vector<BoundControl*> m_controls;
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
