#include "data/recordset.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

bool isAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 128; });
}

// Compares a column's Unicode case fold with a folded value. The length test is cheap in SQLite and
// spares the fold of most rows: a case fold keeps the number of characters.
QString foldedEquals(const QString& column, const QString& placeholder, const QString& value)
{
    return QStringLiteral("length(%1) = %2 AND snip_fold(%1) = %3")
        .arg(column, QString::number(value.toUcs4().size()), placeholder);
}

EngineError notEditing()
{
    return {EngineError::UpdateWithoutEdit, QStringLiteral("The record is not being added or edited.")};
}

EngineError recordDeletedByOthers()
{
    return {EngineError::RecordDeleted, QStringLiteral("The record has been deleted by another program.")};
}

EngineError noCurrentRecord()
{
    return {EngineError::NoCurrentRecord, QStringLiteral("There is no current record.")};
}

// The value a condition compares with: text as it is (a text longer than the field simply
// matches nothing), other types converted as a stored value would be.
QVariant comparisonValue(const FieldDef& field, const QVariant& value)
{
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
    PreparedUse(const PreparedUse&) = delete;
    PreparedUse& operator=(const PreparedUse&) = delete;
    Statement* operator->() const { return &m_statement; }

private:
    Statement& m_statement;
};

Recordset::PreparedUse Recordset::prepared(const QString& sql) const
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, std::make_unique<Statement>(m_database->connection(), sql)).first;
    return PreparedUse(*found->second);
}

Recordset::Recordset(std::shared_ptr<Database> database, TableDef table)
    : m_database(std::move(database)), m_table(std::move(table))
{
    QStringList columns;
    for (const FieldDef& f : m_table.fields)
        columns.append(quotedIdentifier(f.name));
    m_columns = columns.join(QStringLiteral(", "));
    loadKeys();
    m_position = m_keys.empty() ? -1 : 0;
}

Recordset::~Recordset() = default;

void Recordset::loadKeys()
{
    Statement statement(
        m_database->connection(),
        QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quotedIdentifier(m_table.name)));
    std::vector<qint64> keys;
    while (statement.step())
        keys.push_back(statement.column(0).toLongLong());
    m_keys = std::move(keys);
    m_currentRow.reset();
}

void Recordset::checkOpen() const
{
    if (m_closed)
        throw EngineError(EngineError::ObjectClosed, QStringLiteral("The recordset has been closed."));
}

bool Recordset::hasCurrent() const
{
    return !m_closed && !m_currentDeleted && m_position >= 0 && m_position < size();
}

void Recordset::requireCurrent() const
{
    checkOpen();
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
    m_mode = EditMode::None;
    m_currentDeleted = false;
    m_currentRow.reset();
}

void Recordset::MoveFirst()
{
    checkOpen();
    if (m_keys.empty())
        throw noCurrentRecord();
    leaveRecord();
    m_position = 0;
    notify(Change::Position);
}

void Recordset::MoveLast()
{
    checkOpen();
    if (m_keys.empty())
        throw noCurrentRecord();
    leaveRecord();
    m_position = size() - 1;
    notify(Change::Position);
}

void Recordset::MoveNext()
{
    checkOpen();
    if (eof())
        throw noCurrentRecord();
    const bool onDeleted = m_currentDeleted;
    leaveRecord();
    if (!onDeleted)
        ++m_position; // after a delete the next record already stands at the position
    notify(Change::Position);
}

void Recordset::MovePrevious()
{
    checkOpen();
    if (bof())
        throw noCurrentRecord();
    leaveRecord();
    --m_position;
    notify(Change::Position);
}

void Recordset::moveTo(qsizetype index)
{
    checkOpen();
    if (index < 0 || index >= size())
        throw noCurrentRecord();
    leaveRecord();
    m_position = index;
    notify(Change::Position);
}

const QVariantList& Recordset::currentRow() const
{
    requireCurrent();
    if (!m_currentRow) {
        const PreparedUse select = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                                .arg(m_columns, quotedIdentifier(m_table.name)));
        select->bind(1, m_keys[static_cast<size_t>(m_position)]);
        if (!select->step())
            throw recordDeletedByOthers();
        QVariantList row;
        for (int i = 0; i < select->columnCount(); ++i)
            row.append(select->column(i));
        m_currentRow = std::move(row);
    }
    return *m_currentRow;
}

int Recordset::requireField(const QString& field) const
{
    const int index = m_table.fieldIndex(field);
    if (index < 0)
        throw EngineError(
            EngineError::FieldNotFound,
            QStringLiteral("The field '%1' does not exist in the table '%2'.").arg(field, m_table.name));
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
    if (m_mode != EditMode::None)
        return fieldValue(field, m_buffer[fieldIndex]);
    return fieldValue(field, currentRow()[fieldIndex]);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    checkOpen();
    const int index = requireField(field);
    if (m_mode == EditMode::None)
        throw notEditing();
    m_buffer[index] = storedValue(m_table.fields[static_cast<size_t>(index)], value);
    m_dirty[static_cast<size_t>(index)] = true;
}

void Recordset::AddNew()
{
    checkOpen();
    m_buffer.clear();
    for (const FieldDef& f : m_table.fields)
        m_buffer.append(f.autoIncrement ? QVariant() : storedValue(f, f.defaultValue));
    m_dirty.assign(m_table.fields.size(), false);
    m_mode = EditMode::Adding;
    notify(Change::Position);
}

void Recordset::Edit()
{
    requireCurrent();
    m_buffer = currentRow();
    m_original = m_buffer;
    m_dirty.assign(m_table.fields.size(), false);
    m_mode = EditMode::Editing;
}

void Recordset::CancelUpdate()
{
    checkOpen();
    const bool wasAdding = m_mode == EditMode::Adding;
    m_mode = EditMode::None;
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
        if (i < 0 || !m_dirty[static_cast<size_t>(i)] || m_buffer[i].typeId() != QMetaType::QString)
            continue;
        const QString text = m_buffer[i].toString();
        if (isAscii(text))
            continue;
        Statement probe(
            m_database->connection(),
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid <> ?2 LIMIT 1")
                .arg(quotedIdentifier(m_table.name),
                     foldedEquals(quotedIdentifier(index.fields.first()), QStringLiteral("?1"), text)));
        probe.bind(1, text.toCaseFolded()).bind(2, ownKey);
        if (probe.step())
            throw EngineError::duplicateKey(index.fields.first());
    }
}

void Recordset::insertBuffer()
{
    QStringList columns, placeholders;
    QVariantList values;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        if (m_table.fields[i].autoIncrement)
            continue;
        columns.append(quotedIdentifier(m_table.fields[i].name));
        placeholders.append(QStringLiteral("?%1").arg(values.size() + 1));
        values.append(m_buffer[static_cast<int>(i)]);
    }
    const QString table = quotedIdentifier(m_table.name);
    const PreparedUse insert =
        prepared(columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, columns.join(QStringLiteral(", ")),
                                              placeholders.join(QStringLiteral(", "))));
    for (int i = 0; i < values.size(); ++i)
        insert->bind(i + 1, values[i]);
    insert->step();
    const qint64 key = sqlite3_last_insert_rowid(m_database->connection());
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    m_position = at - m_keys.begin();
    m_keys.insert(at, key);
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
    if (assignments.isEmpty())
        return;
    const qsizetype keyParameter = values.size() + 1;
    QStringList unchanged{QStringLiteral("rowid = ?%1").arg(keyParameter)};
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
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
    const qint64 key = m_keys[static_cast<size_t>(m_position)];
    update->bind(static_cast<int>(keyParameter), key);
    for (int i = 0; i < m_original.size(); ++i)
        update->bind(static_cast<int>(keyParameter) + 1 + i, m_original[i]);
    update->step();
    if (sqlite3_changes(m_database->connection()) > 0)
        return;
    m_currentRow.reset();
    if (!stillStored(key))
        throw recordDeletedByOthers();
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
    const bool adding = m_mode == EditMode::Adding;
    if (adding) {
        checkFoldedUnique(0);
        insertBuffer();
    } else {
        requireCurrent();
        checkFoldedUnique(m_keys[static_cast<size_t>(m_position)]);
        updateBuffer();
    }
    m_mode = EditMode::None;
    m_currentRow.reset();
    notify(adding ? Change::Keyset : Change::Record);
}

void Recordset::Delete()
{
    requireCurrent();
    const PreparedUse remove =
        prepared(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quotedIdentifier(m_table.name)));
    remove->bind(1, m_keys[static_cast<size_t>(m_position)]);
    remove->step();
    const bool wasStored = sqlite3_changes(m_database->connection()) > 0;
    m_keys.erase(m_keys.begin() + m_position);
    m_mode = EditMode::None;
    m_currentDeleted = true;
    m_currentRow.reset();
    notify(Change::Keyset);
    if (!wasStored)
        throw recordDeletedByOthers();
}

std::optional<qsizetype> Recordset::indexOfKey(qint64 key) const
{
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (at == m_keys.end() || *at != key)
        return std::nullopt;
    return at - m_keys.begin();
}

void Recordset::find(qint64 afterKey, const Conditions& conditions)
{
    QStringList tests{QStringLiteral("rowid > ?1")};
    QVariantList values;
    for (const Condition& condition : conditions) {
        const int index = requireField(condition.field);
        const FieldDef& field = m_table.fields[static_cast<size_t>(index)];
        const QVariant value = comparisonValue(field, condition.value);
        const QString column = quotedIdentifier(field.name);
        const QString placeholder = QStringLiteral("?%1").arg(values.size() + 2);
        if (value.isNull()) {
            tests.append(column + QStringLiteral(" IS NULL"));
            continue;
        }
        if (field.type == FieldType::Text && !isAscii(value.toString())) {
            tests.append(foldedEquals(column, placeholder, value.toString()));
            values.append(value.toString().toCaseFolded());
        } else {
            tests.append(
                QStringLiteral("%1 = %2%3")
                    .arg(column, placeholder,
                         field.type == FieldType::Text ? QStringLiteral(" COLLATE NOCASE") : QString()));
            values.append(value);
        }
    }
    const PreparedUse select =
        prepared(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                     .arg(quotedIdentifier(m_table.name), tests.join(QStringLiteral(" AND "))));
    qint64 from = afterKey;
    while (true) {
        select->reset();
        select->bind(1, from);
        for (int i = 0; i < values.size(); ++i)
            select->bind(i + 2, values[i]);
        if (!select->step()) {
            m_noMatch = true;
            return;
        }
        from = select->column(0).toLongLong();
        if (const auto index = indexOfKey(from)) {
            leaveRecord();
            m_position = *index;
            m_noMatch = false;
            notify(Change::Position);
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
        const qsizetype start = std::max<qsizetype>(m_position, 0);
        find(start < size() ? m_keys[static_cast<size_t>(start)] - 1 : std::numeric_limits<qint64>::max(),
             conditions);
        return;
    }
    if (eof()) {
        m_noMatch = true;
        return;
    }
    find(m_keys[static_cast<size_t>(m_position)], conditions);
}

void Recordset::Requery()
{
    checkOpen();
    loadKeys();
    m_mode = EditMode::None;
    m_currentDeleted = false;
    m_position = m_keys.empty() ? -1 : 0;
    notify(Change::Keyset);
}

void Recordset::Close()
{
    m_statements.clear();
    m_database.reset(); // the file closes with its last recordset
    m_closed = true;
    m_mode = EditMode::None;
    m_keys.clear();
    m_position = -1;
}

std::vector<QVariantList> Recordset::rows(qsizetype first, qsizetype count) const
{
    checkOpen();
    std::vector<QVariantList> result;
    first = std::max<qsizetype>(first, 0);
    const qsizetype last = std::min(first + count, size()) - 1;
    if (last < first)
        return result;
    result.resize(static_cast<size_t>(last - first + 1));
    const PreparedUse select =
        prepared(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid")
                     .arg(m_columns, quotedIdentifier(m_table.name)));
    select->bind(1, m_keys[static_cast<size_t>(first)]).bind(2, m_keys[static_cast<size_t>(last)]);
    qsizetype slot = first;
    while (select->step() && slot <= last) {
        const qint64 key = select->column(0).toLongLong();
        while (slot <= last && m_keys[static_cast<size_t>(slot)] < key)
            ++slot;
        if (slot > last || m_keys[static_cast<size_t>(slot)] != key)
            continue;
        QVariantList row;
        for (size_t i = 0; i < m_table.fields.size(); ++i)
            row.append(fieldValue(m_table.fields[i], select->column(static_cast<int>(i) + 1)));
        result[static_cast<size_t>(slot - first)] = std::move(row);
        ++slot;
    }
    return result;
}
