/*
 * Keeps bound controls and views in step with one recordset. The recordset reports changes through
 * an observer, which only records what views must read again and queues one sync; showCurrent()
 * runs the same sync at once. A sync first tells the views what changed, then refills the
 * controls, then announces the current index. User moves store the controls' edits before moving,
 * so a store that throws leaves the position alone. Rows and keyset indexes are the same number
 * until a row order is set, and then positionAt() and currentRow() translate between them.
 */
#include "data/data_source.h"

#include "data/engine_error.h"

#include <QMetaObject>
#include <algorithm>

BoundControl::~BoundControl() = default;

RowOrder::~RowOrder() = default;

DataSource::DataSource(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

DataSource::~DataSource()
{
    // The observer captures this, and m_recordset, declared first, is destroyed after the other
    // members, so it must be unable to report back by then.
    if (m_recordset)
        m_recordset->setObserver({});
}

Recordset& DataSource::records() const
{
    if (!m_recordset)
        throw EngineError(EngineError::NoCurrentRecord,
                          QStringLiteral("No file is open for %1.").arg(objectName()));
    return *m_recordset;
}

void DataSource::setRecordset(std::unique_ptr<Recordset> recordset)
{
    if (m_recordset)
        m_recordset->setObserver({});
    m_recordset = std::move(recordset);
    if (m_recordset)
        m_recordset->setObserver([this](Recordset::Change change) { onRecordsetChange(change); });
    // Makes the coming sync emit recordsReset, since indexes noted for the earlier recordset mean
    // nothing in the new one.
    m_recordsDirty = true;
    showCurrent();
}

void DataSource::Refresh()
{
    if (!m_recordset)
        return;
    m_recordset->Requery();
    showCurrent(); // the views read the records anew, the rows of the order among them
    if (m_order && m_recordset->hasCurrent() && m_order->rowOf(m_recordset->position()) < 0) {
        standOnAShownRow();
        // The first redisplay filled the controls from the record just left, so they are filled
        // again.
        showCurrent();
    }
}

// A record the rows do not show is never current: commands such as Delete take the current one.
void DataSource::standOnAShownRow()
{
    const qsizetype position = rowCount() > 0 ? positionAt(0) : -1;
    if (position >= 0)
        m_recordset->moveTo(position);
    else
        m_recordset->moveBeforeFirst();
}

void DataSource::AddNew()
{
    records().AddNew();
    showCurrent();
}

void DataSource::close()
{
    if (m_recordset)
        m_recordset->Close();
}

// The control is not owned and there is no unbinding, so it must outlive every later sync. It
// stays empty until the next one.
void DataSource::bindControl(BoundControl* control)
{
    m_controls.push_back(control);
    control->showValue({});
}

void DataSource::onRecordsetChange(Recordset::Change change)
{
    switch (change) {
    case Recordset::Change::Position:
        break;
    case Recordset::Change::Record:
        // The index is taken now because the command may have moved on before the queued sync
        // runs.
        m_changedRecords.push_back(m_recordset->position());
        break;
    case Recordset::Change::Appended:
        m_recordsAppended = true;
        break;
    case Recordset::Change::Keyset:
        m_recordsDirty = true;
        break;
    }
    scheduleSync();
}

void DataSource::emitRecordChanges()
{
    if (m_recordsDirty) {
        Q_EMIT recordsReset();
    } else {
        // Appended rows are announced first, so that a changed index among them already exists for
        // the views.
        if (m_recordsAppended)
            Q_EMIT recordsAppended();
        for (qsizetype index : m_changedRecords)
            Q_EMIT recordChanged(index);
    }
    m_recordsDirty = false;
    m_recordsAppended = false;
    m_changedRecords.clear();
}

// However many changes a command makes, one call is queued. If showCurrent() runs first it clears
// m_syncPending, and the queued call then does nothing.
void DataSource::scheduleSync()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_syncPending)
                sync(false);
        },
        Qt::QueuedConnection);
}

void DataSource::showCurrent()
{
    sync(true);
}

// A deferred redisplay of the record already shown keeps what the user has typed meanwhile;
// showCurrent() and a change of record overwrite it.
void DataSource::sync(bool force)
{
    m_syncPending = false;
    emitRecordChanges();
    const bool adding = m_recordset && m_recordset->editMode() == Recordset::EditMode::Adding;
    const bool showsRecord = m_recordset && (adding || m_recordset->hasCurrent());
    // A new record has no key yet, so the adding flag tells it apart from a stored record with key
    // 0.
    const ShownRecord shown{showsRecord ? m_recordset.get() : nullptr, adding,
                            showsRecord && !adding ? m_recordset->currentKey() : 0};
    const bool sameRecord = !force && shown == m_shown;
    m_shown = shown;
    for (BoundControl* control : m_controls) {
        if (sameRecord && control->isModified())
            continue;
        QVariant value;
        if (showsRecord) {
            try {
                value = m_recordset->value(control->boundField());
            } catch (const EngineError&) {
                // A record deleted by another program, or a file without this field: show nothing.
            }
        }
        control->showValue(value);
    }
    Q_EMIT currentIndexChanged(showsRecord && !adding ? m_recordset->position() : -1);
}

// Without modified controls, a new record is abandoned rather than stored blank. Entries made
// while no record is current are not stored. An edit already begun by a command is continued, not
// begun again.
void DataSource::storeBoundEdits()
{
    Recordset& rs = records();
    std::vector<BoundControl*> modified;
    std::copy_if(m_controls.begin(), m_controls.end(), std::back_inserter(modified),
                 [](BoundControl* c) { return c->isModified(); });
    if (modified.empty()) {
        if (rs.editMode() == Recordset::EditMode::Adding)
            rs.CancelUpdate();
        return;
    }
    if (rs.editMode() == Recordset::EditMode::None) {
        if (!rs.hasCurrent())
            return;
        rs.Edit();
    }
    for (BoundControl* control : modified)
        rs.setValue(control->boundField(), control->enteredValue());
    rs.Update();
}

// Without an order this reads m_recordset directly, so callers check first that one is bound.
qsizetype DataSource::rowCount() const
{
    return m_order ? m_order->rowCount() : m_recordset->size();
}

// A record not shown in the rows of the order stands before the first of them.
qsizetype DataSource::currentRow() const
{
    const qsizetype position = m_recordset->position();
    if (!m_order)
        return position;
    return m_recordset->hasCurrent() ? m_order->rowOf(position) : -1;
}

qsizetype DataSource::positionAt(qsizetype row) const
{
    return m_order ? m_order->positionAt(row) : row;
}

void DataSource::userMove(const MoveTarget& target)
{
    if (!m_recordset)
        return;
    storeBoundEdits();
    const qsizetype rows = rowCount();
    if (rows > 0) {
        const qsizetype row = currentRow();
        const bool onRow = m_recordset->hasCurrent() && row >= 0;
        // Clamping holds moves at the ends: on row 4 of 5, moveNext() asks for 5 and gets 4. A
        // current record outside the order has row -1, so next and previous both lead to row 0.
        const qsizetype position = positionAt(std::clamp<qsizetype>(target(row, onRow, rows), 0, rows - 1));
        if (position >= 0)
            m_recordset->moveTo(position);
    }
    showCurrent();
}

void DataSource::standOnLastRow()
{
    Recordset& rs = records();
    const qsizetype rows = rowCount();
    const qsizetype position = rows > 0 ? positionAt(rows - 1) : -1;
    if (position >= 0)
        rs.moveTo(position);
    else
        rs.moveBeforeFirst();
}

void DataSource::moveFirst()
{
    userMove([](qsizetype, bool, qsizetype) { return 0; });
}

void DataSource::movePrevious()
{
    userMove([](qsizetype row, bool, qsizetype) { return row - 1; });
}

void DataSource::moveNext()
{
    // After a delete the next record already stands at the current row.
    userMove([](qsizetype row, bool onRow, qsizetype) { return onRow ? row + 1 : row; });
}

void DataSource::moveLast()
{
    userMove([](qsizetype, bool, qsizetype rows) { return rows - 1; });
}

void DataSource::moveTo(qsizetype index)
{
    if (!m_recordset)
        return;
    storeBoundEdits();
    // The index counts keyset records, not rows of the order. An empty recordset has no valid
    // index, so only the redisplay happens.
    if (m_recordset->size() > 0)
        m_recordset->moveTo(std::clamp<qsizetype>(index, 0, m_recordset->size() - 1));
    showCurrent();
}

void DataSource::moveToNone()
{
    if (!m_recordset)
        return;
    storeBoundEdits();
    m_recordset->moveBeforeFirst();
    showCurrent();
}
