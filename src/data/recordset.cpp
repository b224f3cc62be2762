/*
 * Walks and edits the records of a table over a list of row keys read up front, and fetches values
 * when they are asked for. A move picks a slot in that list; value() then finds the record through
 * currentRow(), in a block read ahead or read alone. AddNew() and Edit() fill a buffer, which
 * setValue() changes and Update() writes. Change counts stamped at the reads tell whether keys,
 * block and current row still hold, so writes go through ownWrite(). Deleted keys are at first
 * only marked, and compactKeys() must run before a slot is given out as an index.
 */
#include "data/recordset.h"

#include "data/change_recorder.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"
#include "platform/value_text.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

// Records a walk reads ahead at a time; the grid reads blocks of the same size.
constexpr qsizetype aheadRows = 256;

// Counts code points, as SQLite's length() does: a character outside the basic plane takes two
// UTF-16 units in a QString but counts once here.
qlonglong characterCount(const QString& text)
{
    return text.toUcs4().size();
}

EngineError notEditing()
{
    return {EngineError::UpdateWithoutEdit, QStringLiteral("The record is not being added or edited.")};
}

EngineError noCurrentRecord()
{
    return {EngineError::NoCurrentRecord, QStringLiteral("There is no current record.")};
}

// The value a condition compares with: text as it is (a text longer than the field simply
// matches nothing), other types converted as a stored value would be.
QVariant comparisonValue(const FieldDef& field, const QVariant& value)
{
    // A null of whatever type becomes an invalid variant, which find() turns into IS NULL.
    if (value.isNull() || field.type == FieldType::Text)
        return value.isNull() ? QVariant() : QVariant(value.toString());
    return storedValue(field, value);
}

} // namespace

// A cached statement in use: reset when the use ends, so no read stays open on the file.
class Recordset::PreparedUse
{
public:
    explicit PreparedUse(Statement& statement) : m_statement(statement) { m_statement.reset(); }
    ~PreparedUse() { m_statement.reset(); }
    // A copy would reset the statement at its own end while the other use is still stepping it.
    PreparedUse(const PreparedUse&) = delete;
    PreparedUse& operator=(const PreparedUse&) = delete;
    Statement* operator->() const { return &m_statement; }
    Statement& operator*() const { return m_statement; }

private:
    Statement& m_statement;
};

// Keeps one statement for each SQL text until Close(), so values belong in parameters and not in
// the text. Two uses of the same text must not overlap, since the second would reset the statement
// under the first.
Recordset::PreparedUse Recordset::prepared(const QString& sql) const
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, std::make_unique<Statement>(m_database->connection(), sql)).first;
    return PreparedUse(*found->second);
}

QString Recordset::fixedSql(Fixed which) const
{
    const QString table = quotedIdentifier(m_table.name);
    switch (which) {
    case Keys:
        return QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table);
    case DataVersion:
        return QStringLiteral("PRAGMA data_version");
    case SelectRow:
        // The key comes first here and in SelectRange, so field i stands in column i + 1;
        // columnOf() and rowValues() count on that.
        return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?1").arg(m_columns, table);
    case SelectRange:
        return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid")
            .arg(m_columns, table);
    case Insert: {
        QStringList columns, placeholders;
        for (const FieldDef& f : m_table.fields) {
            // Left out so that SQLite assigns the number. insertBuffer() skips the same fields,
            // which keeps its nth bound value at parameter ?n.
            if (f.autoIncrement)
                continue;
            columns.append(quotedIdentifier(f.name));
            placeholders.append(QStringLiteral("?%1").arg(columns.size()));
        }
        // SQLite accepts no empty column list, so a table with nothing to bind needs this form.
        if (columns.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    }
    case Remove:
        return QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(table);
    case FixedCount:
        break;
    }
    return {};
}

// Prepares the statement at its first use and keeps it until Close(). Callers wrap the reference
// in a PreparedUse, which resets it.
Statement& Recordset::fixed(Fixed which) const
{
    std::unique_ptr<Statement>& statement = m_fixed[which];
    if (!statement)
        statement = std::make_unique<Statement>(m_database->connection(), fixedSql(which));
    return *statement;
}

// Grows with the rows written through this connection. Rollbacks are counted beside them, because
// undoing rows does not lower SQLite's total. What was read under one count may be used as long as
// the count stays equal.
Recordset::ChangeCount Recordset::changeCount() const
{
    return {sqlite3_total_changes64(m_database->connection()), m_database->rollbacks()};
}

qint64 Recordset::dataVersion() const
{
    const PreparedUse version(fixed(DataVersion));
    return version->step() ? version->column(0).toLongLong() : 0;
}

// A write of this recordset keeps what it has read valid: the keyset and the block follow it.
void Recordset::ownWrite(const std::function<void()>& write)
{
    const ChangeCount before = changeCount();
    write();
    const ChangeCount after = changeCount();
    // A stamp moves only when it was current before the write. If the count goes from 40 to 41, a
    // stamp of 40 becomes 41, but one of 38 stays, since moving it would hide an earlier change
    // made elsewhere on the connection. The stamp of the current row is left behind on purpose of
    // none: that row is simply read again.
    if (m_keysChanges == before)
        m_keysChanges = after;
    if (m_aheadChanges == before)
        m_aheadChanges = after;
}

Recordset::Recordset(std::shared_ptr<Database> database, TableDef table)
    : m_database(std::move(database)), m_table(std::move(table)), m_single(std::make_unique<RawRows>()),
      m_ahead(std::make_unique<RawRows>())
{
    QStringList columns;
    for (const FieldDef& f : m_table.fields)
        columns.append(quotedIdentifier(f.name));
    m_columns = columns.join(QStringLiteral(", "));
    loadKeys();
    // An empty table gives -1 and no current record. Otherwise the first record is current, with
    // its values unread until they are asked for.
    m_position = m_keys.empty() ? -1 : 0;
}

Recordset::~Recordset() = default;

// The data version first: a commit of others between the two reads then shows at the next check.
void Recordset::loadKeys()
{
    dropAhead();
    m_keysDataVersion = dataVersion();
    m_keysChanges = changeCount();
    const PreparedUse select(fixed(Keys));
    std::vector<qint64> keys;
    keys.reserve(m_keys.size());
    while (select->step())
        keys.push_back(select->integer(0));
    m_keys = std::move(keys);
    // A fresh keyset has no deleted keys. The caller has to set m_position afterwards, as it still
    // refers to the slots of the old one.
    m_removed.assign(m_keys.size(), false);
    m_removedCount = 0;
    m_currentRow.reset();
}

// The change count covers writes made through this connection, the data version those committed by
// others; neither sees what the other does.
bool Recordset::keysStillStand() const
{
    return changeCount() == m_keysChanges && dataVersion() == m_keysDataVersion;
}

// Gives the number of slots, the position past the end, when no live key is left from here on.
qsizetype Recordset::nextLive(qsizetype from) const
{
    const auto slots = static_cast<qsizetype>(m_keys.size());
    while (from < slots && removedAt(from))
        ++from;
    return from;
}

// Gives -1, the position before the first record, when no live key is left before this one.
qsizetype Recordset::previousLive(qsizetype from) const
{
    while (from >= 0 && removedAt(from))
        --from;
    return from;
}

// Drops the deleted keys; a deleted current record then stands at the index of the next record.
void Recordset::compactKeys() const
{
    if (m_removedCount == 0)
        return;
    const auto slots = static_cast<qsizetype>(m_keys.size());
    qsizetype live = 0;
    // Here -2 means that the position has not been met yet. With keys 10, 20, 30 and the position
    // on a deleted 20, slot 1 sets the position to 1, then 30 moves down into slot 1 and is the
    // record that follows. A position past the end is not met in the loop and becomes the new
    // count.
    qsizetype position = m_position < 0 ? -1 : -2;
    for (qsizetype slot = 0; slot < slots; ++slot) {
        if (slot == m_position)
            position = live;
        if (!removedAt(slot))
            m_keys[static_cast<size_t>(live++)] = keyAt(slot);
    }
    m_position = position == -2 ? live : position;
    m_keys.resize(static_cast<size_t>(live));
    m_removed.assign(m_keys.size(), false);
    m_removedCount = 0;
}

void Recordset::checkOpen() const
{
    if (m_closed)
        throw EngineError(EngineError::ObjectClosed, QStringLiteral("The recordset has been closed."));
}

// A deleted record with no live one after it already counts as the end, before any further move.
bool Recordset::eof() const
{
    const auto slots = static_cast<qsizetype>(m_keys.size());
    if (size() == 0 || m_position >= slots)
        return true;
    return m_position >= 0 && removedAt(m_position) && nextLive(m_position) >= slots;
}

qsizetype Recordset::position() const
{
    // Marked keys still take up slots, so they must go before the slot can serve as an index of
    // live records.
    compactKeys();
    return m_position;
}

bool Recordset::hasCurrent() const
{
    return !m_closed && !m_currentDeleted && m_position >= 0 &&
           m_position < static_cast<qsizetype>(m_keys.size());
}

void Recordset::requireCurrent() const
{
    checkOpen();
    // Asked before hasCurrent(), which is false for a deleted record too, so that the caller gets
    // the more exact error.
    if (m_currentDeleted)
        throw EngineError(EngineError::RecordDeleted, QStringLiteral("The current record has been deleted."));
    if (!hasCurrent())
        throw noCurrentRecord();
}

void Recordset::notify(Change change) const
{
    if (m_observer)
        m_observer(change);
}

// Moving away from a record drops an edit that was not stored.
void Recordset::leaveRecord()
{
    checkOpen();
    m_refusedKey.reset();
    m_mode = EditMode::None;
    m_currentDeleted = false;
    m_currentRow.reset();
}

// The common end of the moves and of a successful find. A row is passed when its values have been
// read already; without one, currentRow() reads them on demand. The notice goes out last, so the
// observer meets the new state.
void Recordset::land(qsizetype slot, Step step, std::optional<RowRef> row)
{
    leaveRecord();
    m_position = slot;
    m_lastStep = step;
    m_currentRow = row;
    m_currentRowChanges = changeCount();
    notify(Change::Position);
}

void Recordset::MoveFirst()
{
    checkOpen();
    if (size() == 0)
        throw noCurrentRecord();
    m_fieldsRead = 0; // a walk begins: its block will hold the fields it reads
    land(nextLive(0), Step::Jump);
}

void Recordset::MoveLast()
{
    checkOpen();
    if (size() == 0)
        throw noCurrentRecord();
    m_fieldsRead = 0;
    land(previousLive(static_cast<qsizetype>(m_keys.size()) - 1), Step::Jump);
}

// From before the first record this lands on the first live one, and from the last on the position
// past the end, where eof() refuses another step.
void Recordset::MoveNext()
{
    checkOpen();
    if (eof())
        throw noCurrentRecord();
    // After a delete the next record may already stand at the position.
    land(nextLive(m_currentDeleted ? m_position : m_position + 1), Step::Forward);
}

void Recordset::MovePrevious()
{
    checkOpen();
    if (bof())
        throw noCurrentRecord();
    // From the first live record this gives -1; from past the end it gives the last live record.
    land(previousLive(m_position - 1), Step::Backward);
}

void Recordset::moveTo(qsizetype index)
{
    checkOpen();
    // Once the marked keys are gone, index and slot are the same number.
    compactKeys();
    if (index < 0 || index >= size())
        throw noCurrentRecord();
    land(index, Step::Jump);
}

void Recordset::moveBeforeFirst()
{
    land(-1, Step::Jump);
}

void Recordset::dropAhead() const
{
    // The current row may point into the block, whose rows go now; a row held in m_single stays
    // usable.
    if (m_currentRow && m_currentRow->rows == m_ahead.get())
        m_currentRow.reset();
    m_ahead->clear();
    m_aheadForgotten.clear();
}

std::optional<qsizetype> Recordset::aheadSlot(qint64 key) const
{
    // A walk asks for a neighbour of the row it had.
    for (const qsizetype near : {m_aheadLast + 1, m_aheadLast - 1}) {
        if (near >= 0 && near < m_ahead->size() && m_ahead->integer(near, 0) == key)
            return near;
    }
    // A binary search for the first row whose key is not below the one asked for, which relies on
    // the block being in key order. Among 10, 20, 30 a search for 25 ends at 30, which is not
    // equal, so there is no row.
    qsizetype low = 0;
    qsizetype high = m_ahead->size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_ahead->integer(middle, 0) < key)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == m_ahead->size() || m_ahead->integer(low, 0) != key)
        return std::nullopt;
    return low;
}

// Only writes of this connection make the block stale here. It can still hold values that another
// program has replaced since; updateBuffer() finds that out before it stores an edit.
std::optional<qsizetype> Recordset::aheadRow(qint64 key) const
{
    if (m_aheadChanges != changeCount())
        dropAhead();
    const auto row = aheadSlot(key);
    if (!row || m_aheadForgotten[static_cast<size_t>(*row)])
        return std::nullopt;
    return row;
}

// The block of a walk holds only the fields read on the way: a walk that reads three fields costs
// little more than a SELECT of them. A field first read later in the walk reads the block again
// with it.
QString Recordset::aheadSql(Step step, quint64 fields) const
{
    QStringList columns{QStringLiteral("rowid")};
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        // The columns follow the order of the table's fields, and readAhead() numbers them by the
        // same order.
        if (fields & fieldBit(static_cast<int>(i)))
            columns.append(quotedIdentifier(m_table.fields[i].name));
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2")
                               .arg(columns.join(QStringLiteral(", ")), quotedIdentifier(m_table.name));
    // Walking back, the rows wanted are the nearest ones below the key, so the inner query takes
    // them downwards from it and the outer one puts them in ascending order again for aheadSlot().
    // With unbroken keys and a start at 1000, a block of 256 holds 745 to 1000.
    if (step == Step::Backward)
        return QStringLiteral(
                   "SELECT * FROM (%1 WHERE rowid <= ?1 ORDER BY rowid DESC LIMIT ?2) ORDER BY rowid")
            .arg(select);
    return QStringLiteral("%1 WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2").arg(select);
}

void Recordset::readAhead(qint64 key, Step step) const
{
    dropAhead();
    const PreparedUse select = prepared(aheadSql(step, m_fieldsRead));
    select->bind(1, key).bind(2, aheadRows);
    while (select->step())
        select->appendRow(*m_ahead);
    m_aheadFields = m_fieldsRead;
    // Column 0 is the key, and a field that was not read gets -1. With fields 0 and 3 of four
    // read, the numbers are 1, -1, -1, 2.
    m_aheadColumns.assign(m_table.fields.size(), -1);
    int column = 0;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        if (m_aheadFields & fieldBit(static_cast<int>(i)))
            m_aheadColumns[i] = ++column;
    }
    m_aheadForgotten.assign(static_cast<size_t>(m_ahead->size()), false);
    m_aheadChanges = changeCount();
}

int Recordset::columnOf(const RowRef& row, int fieldIndex) const
{
    // storedCell() and storedRow() first make sure that the block holds the field, so they do not
    // hand out a -1.
    return row.rows == m_ahead.get() ? m_aheadColumns[static_cast<size_t>(fieldIndex)] : fieldIndex + 1;
}

// Marks one row as out of date instead of dropping the block, so a walk that edits as it goes
// keeps the other rows. A key outside the block needs no mark.
void Recordset::forgetAhead(qint64 key)
{
    if (const auto row = aheadSlot(key))
        m_aheadForgotten[static_cast<size_t>(*row)] = true;
}

// Where the current record's stored values are: the block a walk read ahead, or the record read
// alone after a jump. Any write on the connection since they were read has them read again.
Recordset::RowRef Recordset::currentRow() const
{
    requireCurrent();
    if (m_currentRow && m_currentRowChanges == changeCount())
        return *m_currentRow;
    m_currentRow.reset();
    m_currentRowChanges = changeCount();
    const qint64 key = keyAt(m_position);
    // The block is tried even after a jump, since the record may lie in it.
    std::optional<qsizetype> row = aheadRow(key);
    // After a step more steps are likely, so a block is read from this record in the same
    // direction. After a jump the record is read alone.
    if (!row && m_lastStep != Step::Jump) {
        readAhead(key, m_lastStep);
        row = aheadRow(key);
    } else if (!row) {
        m_single->clear();
        const PreparedUse select(fixed(SelectRow));
        select->bind(1, key);
        if (select->step()) {
            select->appendRow(*m_single);
            m_currentRow = RowRef{m_single.get(), 0};
            return *m_currentRow;
        }
    }
    // The keyset still lists the key, but the file just read has no row for it.
    if (!row)
        throw EngineError::recordDeletedByOthers();
    // Tells aheadSlot() where to look first for the neighbour at the next step.
    m_aheadLast = *row;
    m_currentRow = RowRef{m_ahead.get(), *row};
    return *m_currentRow;
}

// Where the current record's stored value of a field is.
std::pair<Recordset::RowRef, int> Recordset::storedCell(int fieldIndex) const
{
    // Noted before the row is looked up, so that a block read now already includes this field.
    m_fieldsRead |= fieldBit(fieldIndex);
    RowRef row = currentRow();
    if (row.rows == m_ahead.get() && !(m_aheadFields & fieldBit(fieldIndex))) {
        // The mask now includes the field, so after a step currentRow() reads a wider block
        // starting from this record. After a jump it reads the record alone, which brings every
        // field.
        dropAhead();
        row = currentRow();
    }
    return {row, columnOf(row, fieldIndex)};
}

// Every field of the current record, read alone when the walk's block holds only some.
QVariantList Recordset::storedRow() const
{
    RowRef row = currentRow();
    if (row.rows == m_ahead.get() && m_aheadFields != allFields()) {
        // After a step this reads a whole block again with every field; after a jump it reads just
        // the record.
        m_fieldsRead = allFields();
        dropAhead();
        row = currentRow();
    }
    QVariantList values;
    for (int i = 0; i < static_cast<int>(m_table.fields.size()); ++i)
        values.append(row.rows->value(row.row, columnOf(row, i)));
    return values;
}

int Recordset::requireField(const QString& field) const
{
    const int index = m_table.fieldIndex(field);
    if (index < 0)
        throw EngineError::fieldNotFound(field, m_table.name);
    return index;
}

QVariant Recordset::value(const QString& field) const
{
    return value(requireField(field));
}

QVariant Recordset::value(int fieldIndex) const
{
    checkOpen();
    const FieldDef& field = m_table.fields[static_cast<size_t>(fieldIndex)];
    // While adding or editing, the buffer answers, with changes that are not stored yet. A new
    // record has no stored row to read, so this must come before storedCell().
    if (m_mode != EditMode::None)
        return fieldValue(field, m_buffer[fieldIndex]);
    const auto [row, column] = storedCell(fieldIndex);
    return m_values.value(field, *row.rows, row.row, column);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    checkOpen();
    const int index = requireField(field);
    if (m_mode == EditMode::None)
        throw notEditing();
    m_buffer[index] = storedValue(m_table.fields[static_cast<size_t>(index)], value);
    // Marked even when the value equals the old one; an edit writes exactly the marked fields.
    m_dirty[static_cast<size_t>(index)] = true;
}

void Recordset::AddNew()
{
    checkOpen();
    m_buffer.clear();
    // The buffer gets one entry for each field, so that field indexes fit it. Numbered fields hold
    // a null, which is not bound at the insert.
    for (const FieldDef& f : m_table.fields)
        m_buffer.append(f.autoIncrement ? QVariant() : storedValue(f, f.defaultValue));
    m_dirty.assign(m_table.fields.size(), false);
    m_refusedKey.reset();
    // The position stays where it was, so CancelUpdate() leads back to the record that was
    // current.
    m_mode = EditMode::Adding;
    notify(Change::Position);
}

void Recordset::Edit()
{
    requireCurrent();
    m_buffer = storedRow();
    // Stays untouched during the edit: updateBuffer() compares it with the file to notice a change
    // made by others.
    m_original = m_buffer;
    m_dirty.assign(m_table.fields.size(), false);
    m_refusedKey.reset();
    m_mode = EditMode::Editing;
}

void Recordset::CancelUpdate()
{
    checkOpen();
    const bool wasAdding = m_mode == EditMode::Adding;
    m_mode = EditMode::None;
    // AddNew() announced a change of position, so giving it up announces the way back. Edit()
    // announced nothing.
    if (wasAdding)
        notify(Change::Position);
}

// The built-in NOCASE collation folds ASCII letters only; a unique text with other letters is
// checked here against the case folds of the stored values.
void Recordset::checkFoldedUnique(qint64 ownKey) const
{
    for (const IndexDef& index : m_table.indexes) {
        if (!index.unique || index.fields.size() != 1)
            continue;
        const int i = m_table.fieldIndex(index.fields.first());
        // A field that was not set, a null and a value other than text need no check of letter
        // case.
        if (i < 0 || !m_dirty[static_cast<size_t>(i)] || m_buffer[i].typeId() != QMetaType::QString)
            continue;
        const QString text = m_buffer[i].toString();
        // Text of ASCII letters is left to the unique index itself.
        if (text::isAscii(text))
            continue;
        // ?1 is the case fold and ?3 the number of characters, for example "été" and 3 for the
        // text "ÉTÉ". ?2 is the record's own key, so that an edited record does not collide with
        // itself; Update() passes 0 for a new record.
        const PreparedUse probe =
            prepared(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid <> ?2 LIMIT 1")
                         .arg(quotedIdentifier(m_table.name),
                              foldedEquals(quotedIdentifier(index.fields.first()), QStringLiteral("?3"),
                                           QStringLiteral("?1"))));
        probe->bind(1, text.toCaseFolded()).bind(2, ownKey).bind(3, characterCount(text));
        if (probe->step())
            throw EngineError::duplicateKey(index.fields.first());
    }
}

// True when the record joined the end of the keyset.
bool Recordset::insertBuffer()
{
    ownWrite([this] {
        const PreparedUse insert(fixed(Insert));
        int parameter = 0;
        for (size_t i = 0; i < m_table.fields.size(); ++i) {
            if (!m_table.fields[i].autoIncrement)
                insert->bind(++parameter, m_buffer[static_cast<int>(i)]);
        }
        stepInsert(*insert, m_database->connection(), m_table.name);
    });
    // Read right after the insert, before another one on this connection can replace it.
    const qint64 key = sqlite3_last_insert_rowid(m_database->connection());
    // The key goes to its sorted place, which the searches by key depend on. After 10 and 20, a
    // new 21 lands at position 2, the end, while 15 lands at position 1 and shifts the later
    // records. A key equal to one marked deleted goes in front of it, so indexOfKey() meets the
    // live one first.
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    const bool atEnd = at == m_keys.end();
    m_position = at - m_keys.begin();
    m_keys.insert(at, key);
    m_removed.insert(m_removed.begin() + m_position, false);
    return atEnd;
}

// Stores the edited fields only while the record still holds what was read before the edit, so
// that a change another program made meanwhile is not overwritten.
void Recordset::updateBuffer()
{
    QStringList assignments;
    QVariantList values;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        if (!m_dirty[i])
            continue;
        assignments.append(
            QStringLiteral("%1 = ?%2").arg(quotedIdentifier(m_table.fields[i].name)).arg(values.size() + 1));
        values.append(m_buffer[static_cast<int>(i)]);
    }
    // With no field set, nothing is written and the record is not compared with the file either.
    if (assignments.isEmpty())
        return;
    // With three fields of which two are set, ?1 and ?2 are the new values, ?3 is the key and ?4
    // to ?6 are the values from before the edit.
    const qsizetype keyParameter = values.size() + 1;
    QStringList unchanged{QStringLiteral("rowid = ?%1").arg(keyParameter)};
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        // IS lets a null equal a null, which = does not. BINARY makes a mere change of letter case
        // count as a change by others.
        unchanged.append(QStringLiteral("%1 IS ?%2 COLLATE BINARY")
                             .arg(quotedIdentifier(m_table.fields[i].name))
                             .arg(keyParameter + 1 + static_cast<qsizetype>(i)));
    }
    const PreparedUse update =
        prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                     .arg(quotedIdentifier(m_table.name), assignments.join(QStringLiteral(", ")),
                          unchanged.join(QStringLiteral(" AND "))));
    for (int i = 0; i < values.size(); ++i)
        update->bind(i + 1, values[i]);
    const qint64 key = keyAt(m_position);
    update->bind(static_cast<int>(keyParameter), key);
    for (int i = 0; i < m_original.size(); ++i)
        update->bind(static_cast<int>(keyParameter) + 1 + i, m_original[i]);
    ownWrite([&update] { update->step(); });
    // No row changed means that the key is gone or that some field differs from m_original;
    // stillStored() tells which.
    if (sqlite3_changes(m_database->connection()) > 0)
        return;
    dropAhead(); // the record is read anew from the file
    m_currentRow.reset();
    if (!stillStored(key))
        throw EngineError::recordDeletedByOthers();
    // Lets the next Requery() come back to this record instead of the first one.
    m_refusedKey = key;
    throw EngineError(EngineError::ChangedByOthers,
                      QStringLiteral("The record was changed by another user since you read it; your "
                                     "changes were not stored."));
}

bool Recordset::stillStored(qint64 key) const
{
    const PreparedUse probe =
        prepared(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1").arg(quotedIdentifier(m_table.name)));
    probe->bind(1, key);
    return probe->step();
}

void Recordset::Update()
{
    checkOpen();
    if (m_mode == EditMode::None)
        throw notEditing();
    Change change = Change::Record;
    if (m_mode == EditMode::Adding) {
        checkFoldedUnique(0);
        change = insertBuffer() ? Change::Appended : Change::Keyset;
    } else {
        requireCurrent();
        const qint64 key = keyAt(m_position);
        checkFoldedUnique(key);
        // ownWrite() keeps the block in use after the write, so without this mark a walk would
        // show the row's old values. If the write is refused, the mark costs only another read.
        forgetAhead(key);
        updateBuffer();
    }
    // Reached only when the write went through. An error above leaves the mode and the buffer as
    // they are, so the edit stays open.
    m_mode = EditMode::None;
    m_currentRow.reset();
    notify(change);
}

void Recordset::Delete()
{
    requireCurrent();
    const qint64 key = keyAt(m_position);
    bool wasStored = false;
    ownWrite([&] {
        const PreparedUse remove(fixed(Remove));
        remove->bind(1, key);
        ChangeRecorder::runStatement(*m_database, m_table.name, 0 /* sets no column */,
                                     ChangeRecorder::OnFailure::Undone, [&] { remove->step(); });
        // No row is changed when another program deleted the record first.
        wasStored = sqlite3_changes(m_database->connection()) > 0;
    });
    // Marked even if the file had no such row any more, since the keyset must stop offering it.
    // The error for that case waits until the state is complete and the observer has been told.
    m_removed[static_cast<size_t>(m_position)] = true;
    ++m_removedCount;
    // With 100 keys and no marks at the start, the 51st deletion compacts, as 51 * 2 exceeds 100.
    if (m_removedCount * 2 > static_cast<qsizetype>(m_keys.size()))
        compactKeys(); // keeps the walks over marked keys short
    m_mode = EditMode::None;
    // After compactKeys() the position may already be that of the next record; this flag keeps it
    // from passing as the current one until a move.
    m_currentDeleted = true;
    m_currentRow.reset();
    notify(Change::Keyset);
    if (!wasStored)
        throw EngineError::recordDeletedByOthers();
}

// Needs the keys in ascending order. The result is a slot, which counts marked keys as well unless
// compactKeys() has run.
std::optional<qsizetype> Recordset::indexOfKey(qint64 key) const
{
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (at == m_keys.end() || *at != key || removedAt(at - m_keys.begin()))
        return std::nullopt;
    return at - m_keys.begin();
}

// The record found is read by the find itself.
void Recordset::find(qint64 afterKey, const Conditions& conditions)
{
    QStringList tests{QStringLiteral("rowid > ?1")};
    QVariantList values;
    // ?1 is taken by the key to start after, so the first value gets ?2: the list holds one value
    // after the append, plus one.
    const auto nextPlaceholder = [&values](const QVariant& value) {
        values.append(value);
        return QStringLiteral("?%1").arg(values.size() + 1);
    };
    for (const Condition& condition : conditions) {
        const int index = requireField(condition.field);
        const FieldDef& field = m_table.fields[static_cast<size_t>(index)];
        const QVariant value = comparisonValue(field, condition.value);
        const QString column = quotedIdentifier(field.name);
        // In SQL a comparison by = with a null matches no row, so a null needs its own test.
        if (value.isNull()) {
            tests.append(column + QStringLiteral(" IS NULL"));
        } else if (field.type == FieldType::Text && !text::isAscii(value.toString())) {
            // NOCASE would leave letters beyond ASCII unfolded, so such text is compared by number
            // of characters and case fold, as in checkFoldedUnique().
            const QString length = nextPlaceholder(characterCount(value.toString()));
            tests.append(foldedEquals(column, length, nextPlaceholder(value.toString().toCaseFolded())));
        } else {
            tests.append(
                QStringLiteral("%1 = %2%3")
                    .arg(column, nextPlaceholder(value),
                         field.type == FieldType::Text ? QStringLiteral(" COLLATE NOCASE") : QString()));
        }
    }
    const PreparedUse select =
        prepared(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY rowid LIMIT 1")
                     .arg(m_columns, quotedIdentifier(m_table.name), tests.join(QStringLiteral(" AND "))));
    // The file may hold matches that the keyset lacks, such as records added by another program
    // since the keys were read. Each of these is stepped over by searching again after its key,
    // until a match is in the keyset or none is left.
    qint64 from = afterKey;
    while (true) {
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        select->reset();
        select->bind(1, from);
        for (int i = 0; i < values.size(); ++i)
            select->bind(i + 2, values[i]);
        if (!select->step()) {
            // The position and an open edit stay as they were; only the flag tells of the failure.
            m_noMatch = true;
            return;
        }
        from = select->integer(0);
        if (const auto index = indexOfKey(from)) {
            // The row is copied out while the statement still stands on it. Its columns are those
            // of SelectRow, so it can serve as the current row without another read.
            m_single->clear();
            select->appendRow(*m_single);
            m_noMatch = false;
            land(*index, Step::Jump, RowRef{m_single.get(), 0});
            return;
        }
    }
}

void Recordset::FindFirst(const Conditions& conditions)
{
    checkOpen();
    find(std::numeric_limits<qint64>::min(), conditions);
}

void Recordset::FindNext(const Conditions& conditions)
{
    checkOpen();
    if (m_currentDeleted || m_position < 0) {
        // The record now at this position has not been visited, so the search has to include it.
        // The query wants keys above the given one, hence the - 1: with 20 deleted from 10, 20, 30
        // it starts after 29 and can find 30. When no live record is left it starts after the
        // largest possible key, where nothing matches.
        const qsizetype start = nextLive(std::max<qsizetype>(m_position, 0));
        find(start < static_cast<qsizetype>(m_keys.size()) ? keyAt(start) - 1
                                                           : std::numeric_limits<qint64>::max(),
             conditions);
        return;
    }
    if (eof()) {
        m_noMatch = true;
        return;
    }
    find(keyAt(m_position), conditions);
}

// Reads the keys again only when the file changed since they were read; either way the first
// record becomes current, or the one of an edit refused as changed by others.
void Recordset::Requery()
{
    checkOpen();
    const bool reread = !keysStillStand();
    if (reread)
        loadKeys();
    else
        compactKeys();
    // The state is cleared by hand because leaveRecord() would also clear m_refusedKey, which
    // positionAfterRequery() still needs.
    m_mode = EditMode::None;
    m_currentDeleted = false;
    m_lastStep = Step::Jump;
    m_currentRow.reset();
    m_position = positionAfterRequery();
    m_refusedKey.reset();
    notify(reread ? Change::Keyset : Change::Position);
}

// The keys hold no deleted ones here, and are in key order.
qsizetype Recordset::positionAfterRequery() const
{
    if (m_keys.empty())
        return -1;
    if (!m_refusedKey)
        return 0;
    // If the refused record is gone, the one after it is taken, or else the last. For key 20, the
    // keys 10, 30 give position 1, and 10 alone gives min(1, 0) = 0.
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), *m_refusedKey);
    return std::min<qsizetype>(at - m_keys.begin(), static_cast<qsizetype>(m_keys.size()) - 1);
}

void Recordset::Close()
{
    dropAhead();
    // Statements go before the database is released, as sqlite3_close() refuses a connection that
    // still has prepared ones.
    m_statements.clear();
    for (auto& statement : m_fixed)
        statement.reset();
    m_database.reset(); // the file closes with its last recordset
    m_closed = true;
    m_mode = EditMode::None;
    m_keys.clear();
    m_removed.clear();
    m_removedCount = 0;
    m_position = -1;
}

std::vector<QVariantList> Recordset::rows(qsizetype first, qsizetype count) const
{
    checkOpen();
    compactKeys();
    std::vector<QVariantList> result;
    first = std::max<qsizetype>(first, 0);
    // With 10 records, first 8 and count 5 this is min(13, 10) - 1 = 9, so two rows are returned.
    const qsizetype last = std::min(first + count, size()) - 1;
    if (last < first)
        return result;
    result.resize(static_cast<size_t>(last - first + 1));
    const PreparedUse select(fixed(SelectRange));
    select->bind(1, keyAt(first)).bind(2, keyAt(last));
    // Keyset and file are walked side by side in key order. With keys 10, 20, 30 and a file that
    // now holds 10, 25, 30, row 25 moves the slot past 20 to 30 and is skipped as unknown; row 30
    // then fills the third place. The list for 20 stays empty, so the caller can tell a missing
    // record and the others keep their places.
    qsizetype slot = first;
    RawRows stored;
    while (select->step() && slot <= last) {
        const qint64 key = select->integer(0);
        while (slot <= last && keyAt(slot) < key)
            ++slot;
        if (slot > last || keyAt(slot) != key)
            continue;
        select->appendRow(stored);
        result[static_cast<size_t>(slot - first)] = rowValues(stored, stored.size() - 1);
        ++slot;
    }
    return result;
}

// The values of a row read with the row key first and then every field.
QVariantList Recordset::rowValues(const RawRows& stored, qsizetype row) const
{
    QVariantList values;
    for (size_t i = 0; i < m_table.fields.size(); ++i)
        values.append(m_values.value(m_table.fields[i], stored, row, static_cast<int>(i) + 1));
    return values;
}

// Gives one list for each key, in the order asked, and an empty one where the file has no such
// row. The keyset is not consulted.
std::vector<QVariantList> Recordset::rowsOfKeys(const std::vector<qint64>& keys) const
{
    checkOpen();
    std::vector<QVariantList> result(keys.size());
    if (keys.empty())
        return result;
    std::unordered_map<qint64, size_t> indexOf;
    // emplace() keeps the first index of a repeated key, so only its first place is filled.
    for (size_t i = 0; i < keys.size(); ++i)
        indexOf.emplace(keys[i], i);
    // The keys travel as one JSON text in a single parameter, so the SQL is the same for any
    // number of them and the cached statement serves again. The rows come in no promised order;
    // the map puts them in their places.
    const PreparedUse select =
        prepared(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (SELECT value FROM json_each(?1))")
                     .arg(m_columns, quotedIdentifier(m_table.name)));
    select->bind(1, jsonKeyList(keys));
    RawRows stored;
    while (select->step()) {
        select->appendRow(stored);
        const auto found = indexOf.find(stored.integer(stored.size() - 1, 0));
        if (found != indexOf.end())
            result[found->second] = rowValues(stored, stored.size() - 1);
    }
    return result;
}

std::optional<qsizetype> Recordset::positionOfKey(qint64 key) const
{
    checkOpen();
    // indexOfKey() returns a slot, which equals the record's index only after the marked keys are
    // gone.
    compactKeys();
    return indexOfKey(key);
}

qint64 Recordset::keyAtPosition(qsizetype index) const
{
    checkOpen();
    compactKeys();
    if (index < 0 || index >= size())
        throw noCurrentRecord();
    return keyAt(index);
}
