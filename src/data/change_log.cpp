/*
 * Keeps the old and new field values of a table's changed and deleted records in one packed byte
 * buffer, and can write the old ones back. Notes are appended as writes happen; committed() moves
 * the mark that separates stored changes from pending ones, and rolledBack() returns to it. seal()
 * then sorts the notes by key and merges those of one record, which the check in undo() relies on.
 * undo() compares the file with the noted new values and, if nothing differs, restores the old
 * ones.
 */
#include "data/change_log.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/packed_values.h"
#include "data/sqlite_handles.h"
#include "platform/value_text.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <map>
#include <memory>

namespace {

// Records looked up by one statement.
constexpr size_t keysPerLookup = 4096;

int fieldCount(quint32 fields)
{
    return std::popcount(fields);
}

// The indexes of the fields set in `fields`, in table order.
std::vector<int> fieldIndexes(quint32 fields)
{
    std::vector<int> indexes;
    // Ends once no higher bit is left: 0b1010 gives 1 and 3. With at most 31 fields bit 31 stays
    // clear, so the loop ends before a shift by 32, which C++ leaves undefined.
    for (int i = 0; fields >> i; ++i) {
        if (fields & (1u << i))
            indexes.push_back(i);
    }
    return indexes;
}

QString columnList(const TableDef& table, const std::vector<int>& fields)
{
    QStringList columns;
    for (int i : fields)
        columns.append(quotedIdentifier(table.fields[static_cast<size_t>(i)].name));
    return columns.join(QStringLiteral(", "));
}

} // namespace

ChangeLog::ChangeLog(TableDef table) : m_table(std::move(table))
{
    // A set of fields is a 32-bit mask, and noteDeletion() shifts 1u by the number of fields,
    // which must stay below 32.
    if (m_table.fields.size() > 31)
        throw EngineError(EngineError::Generic,
                          QStringLiteral("The table has too many fields to undo changes."));
}

void ChangeLog::append(qint64 key, quint32 fields, bool deleted, QByteArrayView values)
{
    m_changes.push_back({key, static_cast<quint32>(m_values.size()), fields, deleted ? 1u : 0u});
    m_values.append(values);
}

void ChangeLog::noteUpdate(qint64 key, quint32 fields, QByteArrayView before, QByteArrayView after)
{
    // Old values go first, then the new ones: for fields 1 and 3 the buffer gets old 1, old 3, new
    // 1, new 3. valuesOf() and its callers count on this layout.
    append(key, fields, false, before);
    m_values.append(after);
}

void ChangeLog::noteDeletion(qint64 key, QByteArrayView row)
{
    // Sets a bit for every field, 0b111 for three, since a deleted record is stored again whole;
    // no new values follow.
    append(key, (1u << m_table.fields.size()) - 1, true, row);
}

void ChangeLog::committed()
{
    m_committed = end();
}

void ChangeLog::rolledBack()
{
    dropSince(m_committed);
}

void ChangeLog::dropSince(Mark mark)
{
    // Both are cut together, so that no note points past the end of the values.
    m_changes.resize(mark.changes);
    m_values.resize(mark.values);
}

// The views point into m_values and hold until it next changes. Values are found by walking from
// the note's offset: an update of two fields yields four, a deletion one per field.
std::vector<QByteArrayView> ChangeLog::valuesOf(const Change& change) const
{
    const int count = fieldCount(change.fields) * (change.deleted ? 1 : 2);
    std::vector<QByteArrayView> values;
    values.reserve(static_cast<size_t>(count));
    QByteArrayView rest = QByteArrayView(m_values).sliced(change.offset);
    for (int i = 0; i < count; ++i) {
        const qsizetype size = packed::valueSize(rest);
        values.push_back(rest.first(size));
        rest = rest.sliced(size);
    }
    return values;
}

void ChangeLog::seal()
{
    rolledBack();
    // A stable sort keeps one record's notes in the order they were made, which the merge needs to
    // tell the first old value from the last new one.
    std::stable_sort(m_changes.begin(), m_changes.end(),
                     [](const Change& a, const Change& b) { return a.key < b.key; });
    const auto sameKey = [](const Change& a, const Change& b) { return a.key == b.key; };
    if (std::adjacent_find(m_changes.begin(), m_changes.end(), sameKey) == m_changes.end())
        return;
    std::vector<Change> merged;
    for (auto first = m_changes.cbegin(); first != m_changes.cend();) {
        const auto last = std::find_if(first, m_changes.cend(),
                                       [key = first->key](const Change& c) { return c.key != key; });
        if (last - first == 1)
            merged.push_back(*first);
        else
            mergeNotesOfOneRecord(first, last, merged);
        first = last;
    }
    m_changes = std::move(merged);
    // The merge shortened the list of notes and may have added values, so the mark is set anew; a
    // later rolledBack() would otherwise resize to outdated lengths.
    committed();
}

// The record as it was before the first note and as the last one left it: each field's value
// before the first write of it, and after the last.
void ChangeLog::mergeNotesOfOneRecord(std::vector<Change>::const_iterator first,
                                      std::vector<Change>::const_iterator last, std::vector<Change>& merged)
{
    const size_t fields = m_table.fields.size();
    std::vector<QByteArray> before(fields), after(fields);
    bool deleted = false;
    for (auto change = first; change != last; ++change) {
        if (deleted) {
            markIncomplete(); // written again after its deletion: stored anew by someone
            return;
        }
        const std::vector<QByteArrayView> values = valuesOf(*change);
        const std::vector<int> indexes = fieldIndexes(change->fields);
        for (size_t i = 0; i < indexes.size(); ++i) {
            const auto field = static_cast<size_t>(indexes[i]);
            // A null array means no earlier note touched the field. Notes 5 to 4 and 4 to 3 thus
            // merge into 5 to 3.
            if (before[field].isNull())
                before[field] = values[i].toByteArray();
            if (!change->deleted)
                after[field] = values[indexes.size() + i].toByteArray();
        }
        deleted = change->deleted;
    }
    QByteArray was, written;
    quint32 changed = 0;
    for (size_t field = 0; field < fields; ++field) {
        // A field back at its first value is left out: 5 to 4 and 4 to 5 merge into nothing. A
        // deleted record keeps all its fields, even unchanged ones.
        if (before[field].isNull() || (!deleted && before[field] == after[field]))
            continue;
        changed |= 1u << field;
        was += before[field];
        written += after[field];
    }
    if (changed == 0)
        return;
    // After a deletion, `written` may hold new values of earlier updates; valuesOf() stops after
    // the old ones and does not reach them.
    merged.push_back({first->key, static_cast<quint32>(m_values.size()), changed, deleted ? 1u : 0u});
    m_values += was + written;
}

bool ChangeLog::standsAsLeft(Database& database) const
{
    return recordsStandAsLeft(database) && uniqueValuesFree(database);
}

bool ChangeLog::recordsStandAsLeft(Database& database) const
{
    quint32 changedFields = 0;
    for (const Change& change : m_changes) {
        if (!change.deleted)
            changedFields |= change.fields;
    }
    // Only fields that some update changed are read; deleted records are looked for by key, so
    // with deletions alone the query selects just the rowid.
    const std::vector<int> columns = fieldIndexes(changedFields);
    QString sql = QStringLiteral("SELECT rowid");
    if (!columns.empty())
        sql += QStringLiteral(", ") + columnList(m_table, columns);
    Statement select(
        database.connection(),
        sql + QStringLiteral(" FROM %1 WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY rowid")
                  .arg(quotedIdentifier(m_table.name)));
    QByteArray stored;
    for (size_t from = 0; from < m_changes.size(); from += keysPerLookup) {
        const auto first = m_changes.begin() + static_cast<qsizetype>(from);
        const auto last =
            m_changes.begin() + static_cast<qsizetype>(std::min(from + keysPerLookup, m_changes.size()));
        std::vector<qint64> keys;
        keys.reserve(static_cast<size_t>(last - first));
        for (auto change = first; change != last; ++change)
            keys.push_back(change->key);
        select.reset();
        select.bind(1, jsonKeyList(keys));
        // Rows and notes both ascend by key, so one pass pairs them: with 3 deleted and 5 and 9
        // updated, rows 5 and 9 fit, a row 3 fails, and row 9 without 5 fails at the skipped note.
        auto change = first;
        while (select.step()) {
            const qint64 key = select.integer(0);
            for (; change->key < key; ++change) {
                if (!change->deleted)
                    return false; // a record it changed is gone
            }
            if (change->deleted)
                return false; // a record it deleted is back
            const std::vector<QByteArrayView> values = valuesOf(*change);
            const std::vector<int> indexes = fieldIndexes(change->fields);
            for (size_t i = 0; i < indexes.size(); ++i) {
                const auto column = std::find(columns.begin(), columns.end(), indexes[i]) - columns.begin();
                stored.clear();
                // Column 0 is the rowid, so the field at place 0 of `columns` is read from column
                // 1.
                select.appendPacked(stored, static_cast<int>(column) + 1);
                if (stored != values[indexes.size() + i])
                    return false;
            }
            ++change;
        }
        // Notes left after the last row found no record, which is right for deletions only.
        if (std::any_of(change, last, [](const Change& c) { return !c.deleted; }))
            return false;
    }
    return true;
}

// A deleted record stored again must not repeat a value that a unique index keeps single, in the
// file's comparison: SQLite's NOCASE for ASCII letters, the case fold for the others.
bool ChangeLog::uniqueValuesFree(Database& database) const
{
    const QString table = quotedIdentifier(m_table.name);
    for (const IndexDef& index : m_table.indexes) {
        const int field = index.fields.size() == 1 ? m_table.fieldIndex(index.fields.first()) : -1;
        if (!index.unique || field < 0)
            continue;
        const QString column = quotedIdentifier(m_table.fields[static_cast<size_t>(field)].name);
        Statement same(database.connection(),
                       QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 LIMIT 1").arg(table, column));
        Statement folded(database.connection(),
                         QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                             .arg(table, foldedEquals(column, QStringLiteral("?2"), QStringLiteral("?1"))));
        for (const Change& change : m_changes) {
            if (!change.deleted)
                continue;
            // A deletion note holds the whole row, so the table's field index finds the value
            // directly. A value without text is not looked up.
            const std::optional<QString> text = packed::text(valuesOf(change)[static_cast<size_t>(field)]);
            if (!text)
                continue;
            same.reset();
            same.bind(1, *text);
            if (same.step())
                return false;
            if (text::isAscii(*text))
                continue;
            folded.reset();
            // The length is counted in code points, not UTF-16 units: U+1F600 counts 1, though
            // QString holds it as 2.
            folded.bind(1, text->toCaseFolded()).bind(2, static_cast<qlonglong>(text->toUcs4().size()));
            if (folded.step())
                return false;
        }
    }
    return true;
}

bool ChangeLog::undo(Database& database) const
{
    // The check and the writes share one transaction, so no other program's write can come between
    // them.
    Transaction transaction(database);
    if (!standsAsLeft(database))
        return false; // rolled back: nothing was written
    restore(database);
    transaction.commit();
    return true;
}

void ChangeLog::restore(Database& database) const
{
    const QString table = quotedIdentifier(m_table.name);
    std::vector<int> every(m_table.fields.size());
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<int>(i);
    QStringList placeholders;
    for (size_t i = 1; i <= every.size(); ++i)
        placeholders.append(QStringLiteral("?%1").arg(i));
    Statement insert(database.connection(),
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columnList(m_table, every), placeholders.join(QStringLiteral(", "))));
    std::map<quint32, std::unique_ptr<Statement>> updates; // by the fields they set
    for (const Change& change : m_changes) {
        const std::vector<QByteArrayView> values = valuesOf(change);
        const int count = fieldCount(change.fields);
        Statement* statement = &insert;
        if (!change.deleted) {
            // Updates of the same set of fields share one prepared statement. For fields 0 and 2
            // it sets ?1 and ?2 and takes the key as ?3.
            std::unique_ptr<Statement>& update = updates[change.fields];
            if (!update) {
                QStringList assignments;
                const std::vector<int> indexes = fieldIndexes(change.fields);
                for (size_t i = 0; i < indexes.size(); ++i)
                    assignments.append(
                        QStringLiteral("%1 = ?%2")
                            .arg(quotedIdentifier(m_table.fields[static_cast<size_t>(indexes[i])].name))
                            .arg(i + 1));
                update = std::make_unique<Statement>(database.connection(),
                                                     QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                                         .arg(table, assignments.join(QStringLiteral(", ")))
                                                         .arg(count + 1));
            }
            statement = update.get();
        }
        statement->reset();
        // An update's list also holds the new values; `count` ends the loop after the old ones.
        for (int i = 0; i < count; ++i)
            statement->bindPacked(i + 1, values[static_cast<size_t>(i)]);
        if (!change.deleted)
            statement->bind(count + 1, change.key);
        statement->step();
    }
}
