/*
 * Groups many small writes to one table into transactions that are committed once they are older
 * than an interval. A write passes beginWrite(), runs its prepared statement and ends in
 * commitWhenDue(), which may commit and start the next transaction. When a transaction is lost,
 * its error is kept in m_lost and thrown again by later writes and commits, so that a caller
 * cannot go on as if the earlier writes were stored. commitPending() allows further writes
 * afterwards; commit() does not.
 */
#include "data/batched_writes.h"

#include "data/change_recorder.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/sqlite_handles.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace {

const FieldDef& requireField(const TableDef& table, const QString& field)
{
    const FieldDef* found = table.field(field);
    if (!found)
        throw EngineError::fieldNotFound(field, table.name);
    return *found;
}

// The lengths of the key lists of trySetValuesOfKeys(): a shorter list of keys fills the shortest
// that holds it by repeating its last key, which changes nothing.
constexpr std::array keyListLengths{8, 32, 128, 512};

// Numbered placeholders let the keys follow other parameters: keyList(3, 4) gives "?3, ?4, ?5,
// ?6".
QString keyList(int firstParameter, int length)
{
    QStringList placeholders;
    for (int i = 0; i < length; ++i)
        placeholders.append(QStringLiteral("?%1").arg(firstParameter + i));
    return placeholders.join(QStringLiteral(", "));
}

} // namespace

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table,
                             const QStringList& fields, std::chrono::milliseconds interval)
    : m_database(std::move(database)), m_interval(interval), m_table(table.name),
      m_tableName(quotedIdentifier(table.name))
{
    const QString& tableName = m_tableName;
    QStringList assignments;
    for (const QString& field : fields) {
        m_fields.push_back(requireField(table, field));
        // One bit per field index, so the index must stay below 32.
        m_columns |= 1u << table.fieldIndex(field);
        assignments.append(QStringLiteral("%1 = ?%2")
                               .arg(quotedIdentifier(m_fields.back().name))
                               .arg(assignments.size() + 1));
    }
    m_assignments = assignments.join(QStringLiteral(", "));
    // The key takes the number after the last field: two fields give ?1 and ?2, and the key is ?3.
    // setValues() binds in that order.
    const QString key = QStringLiteral("?%1").arg(fields.size() + 1);
    m_set = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3").arg(tableName, m_assignments, key));
    // Only the first field is replaced by range, so the list of fields must not be empty. An old
    // value of NULL matches no record, since = is not true for NULL in SQL.
    const QString first = quotedIdentifier(m_fields.front().name);
    m_replace = std::make_unique<Statement>(
        m_database->connection(),
        QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid BETWEEN ?2 AND ?3 AND %2 = ?4")
            .arg(tableName, first));
    m_delete = std::make_unique<Statement>(m_database->connection(),
                                           QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(tableName));
    begin();
}

BatchedWrites::BatchedWrites(std::shared_ptr<Database> database, const TableDef& table, const QString& field,
                             std::chrono::milliseconds interval)
    : BatchedWrites(std::move(database), table, QStringList{field}, interval)
{
}

// Dropping the object keeps the pending writes instead of undoing them, but a failure goes
// unreported here; call commit() to learn of it.
BatchedWrites::~BatchedWrites()
{
    try {
        commit();
    } catch (...) {
        // A destructor never throws; a commit that failed leaves the file as the last commit did.
    }
}

void BatchedWrites::begin()
{
    m_transaction = std::make_unique<Transaction>(*m_database);
    m_sinceBegin.start();
}

void BatchedWrites::endTransaction()
{
    // Without this, a commit after a lost transaction would find none open and look like a
    // success.
    throwIfLost();
    if (!m_transaction)
        return;
    // Moved out first, so m_transaction is empty whether the commit succeeds or throws, and the
    // guard ends with this call.
    const std::unique_ptr<Transaction> transaction = std::move(m_transaction);
    try {
        transaction->commit();
    } catch (const EngineError& error) {
        m_lost = error; // rolled back, by SQLite itself or by the guard
        throw;
    }
}

void BatchedWrites::throwIfLost() const
{
    if (m_lost)
        throw *m_lost;
}

void BatchedWrites::noteFailedWrite(const EngineError& error)
{
    // Autocommit being on again means that SQLite has rolled back the whole transaction, not just
    // the failed statement, and earlier writes of the batch went with it. If it is still off, the
    // batch lives on and further writes may follow.
    if (m_transaction && sqlite3_get_autocommit(m_database->connection()) != 0) {
        m_transaction.reset();
        m_lost = error;
    }
}

// Leaves m_finished unset, so the next write opens a new transaction through beginWrite().
void BatchedWrites::commitPending()
{
    endTransaction();
}

void BatchedWrites::commit()
{
    // Set first, so that no write can follow even when the commit throws.
    m_finished = true;
    endTransaction();
}

void BatchedWrites::beginWrite()
{
    // Comes before the test for m_finished, so the caller gets the error that lost the changes.
    throwIfLost();
    if (m_finished)
        throw EngineError(EngineError::Generic, QStringLiteral("The changes have already been committed."));
    if (!m_transaction)
        begin();
}

void BatchedWrites::commitNow()
{
    throwIfLost();
    if (!m_transaction)
        return; // nothing written since the last commit
    endTransaction();
    begin();
}

// Time is looked at only after a write: with an interval of 500 ms and no further write, a
// transaction stays open past it until a commit is called for.
void BatchedWrites::commitWhenDue()
{
    if (m_sinceBegin.elapsed() >= m_interval.count())
        commitNow();
}

// The common path of the single statements. The commit at its end may throw as well, although the
// statement itself succeeded.
qint64 BatchedWrites::write(const std::function<qint64()>& statement)
{
    beginWrite();
    qint64 changed = 0;
    try {
        changed = statement();
    } catch (const EngineError& error) {
        noteFailedWrite(error);
        throw;
    }
    commitWhenDue();
    return changed;
}

qint64 BatchedWrites::run(Statement& statement, const QVariantList& values)
{
    // An earlier run that threw has skipped the reset below, so the statement is made ready here
    // too.
    statement.reset();
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    step(statement, ChangeRecorder::OnFailure::Undone);
    statement.reset();
    return sqlite3_changes64(m_database->connection());
}

bool BatchedWrites::step(Statement& statement, ChangeRecorder::OnFailure onFailure)
{
    bool row = false;
    // The statement runs inside the recorder's call, so the row result is carried out by
    // reference.
    ChangeRecorder::runStatement(*m_database, m_table, m_columns, onFailure, [&] { row = statement.step(); });
    return row;
}

QVariantList BatchedWrites::storedValues(const QVariantList& values) const
{
    QVariantList stored;
    stored.reserve(static_cast<qsizetype>(m_fields.size()) + 1);
    // Values are matched to fields by position; a list that is too short gives an invalid QVariant
    // for the rest.
    for (size_t i = 0; i < m_fields.size(); ++i)
        stored.append(storedValue(m_fields[i], values.value(static_cast<qsizetype>(i))));
    return stored;
}

void BatchedWrites::setValues(qint64 key, const QVariantList& values)
{
    QVariantList bound = storedValues(values);
    bound.append(key);
    const qint64 changed = write([&] { return run(*m_set, bound); });
    // SQLite counts a matched record as changed even when its values stay the same, so 0 means
    // that no record has this key.
    if (changed == 0)
        throw EngineError::recordDeletedByOthers();
}

qint64 BatchedWrites::replaceInRange(qint64 firstKey, qint64 lastKey, const QVariant& from,
                                     const QVariant& to)
{
    const FieldDef& field = m_fields.front();
    // In the order of the parameters ?1 to ?4: new value, both ends of the range (inclusive), old
    // value.
    const QVariantList values{storedValue(field, to), firstKey, lastKey, storedValue(field, from)};
    return write([&] { return run(*m_replace, values); });
}

void BatchedWrites::deleteRecord(qint64 key)
{
    const qint64 deleted = write([&] { return run(*m_delete, {key}); });
    if (deleted == 0)
        throw EngineError::recordDeletedByOthers();
}

// The update is OR FAIL: the fields' checks would otherwise make SQLite copy every page it changes
// aside first, to undo the statement should a check fail, which for records all over the file is
// most of the work. The values were checked before, and a write that fails midway leaves the
// records before it set, as setting them one by one would.
BatchedWrites::KeyListStatements& BatchedWrites::statementsFor(size_t keys)
{
    // Takes the smallest length that fits, 32 for 20 keys. The search stops before the last length
    // and so falls back to it, which is why a list may hold at most 512 keys.
    const auto length = std::find_if(keyListLengths.begin(), keyListLengths.end() - 1,
                                     [keys](int length) { return static_cast<size_t>(length) >= keys; });
    auto found = std::find_if(m_keyLists.begin(), m_keyLists.end(),
                              [length](const KeyListStatements& s) { return s.keys == *length; });
    if (found != m_keyLists.end())
        return *found;
    const int valueCount = static_cast<int>(m_fields.size());
    const auto statement = [this](const QString& sql) {
        return std::make_unique<Statement>(m_database->connection(), sql);
    };
    // The count has its keys from ?1 on, the update after its values: from ?3 with two fields.
    // runForKeys() derives the same start from the number of values.
    KeyListStatements statements{
        *length,
        statement(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid IN (%2)")
                      .arg(m_tableName, keyList(1, *length))),
        statement(QStringLiteral("UPDATE OR FAIL %1 SET %2 WHERE rowid IN (%3)")
                      .arg(m_tableName, m_assignments, keyList(valueCount + 1, *length)))};
    m_keyLists.push_back(std::move(statements));
    return m_keyLists.back();
}

// Runs one of the key list statements for each list of keys, `values` bound before the keys; a list
// shorter than the statement's repeats its last key. Returns the sum of the first column of the rows.
qint64 BatchedWrites::runForKeys(std::unique_ptr<Statement> KeyListStatements::*which,
                                 const QVariantList& values, std::span<const qint64> keys)
{
    qint64 sum = 0;
    const int firstKey = static_cast<int>(values.size()) + 1;
    // 1100 keys run as lists of 512, 512 and 76; the last uses the statement for 128 and binds its
    // final key 52 more times.
    for (size_t first = 0; first < keys.size(); first += keyListLengths.back()) {
        const auto list = keys.subspan(first, std::min<size_t>(keyListLengths.back(), keys.size() - first));
        KeyListStatements& statements = statementsFor(list.size());
        Statement& statement = *(statements.*which);
        statement.reset();
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        // IN tests membership, so a repeated key neither counts nor updates its record twice.
        for (int i = 0; i < statements.keys; ++i)
            statement.bind(firstKey + i, list[std::min(static_cast<size_t>(i), list.size() - 1)]);
        // Only the update goes through the change recorder. OR FAIL keeps the records set before a
        // failed check, and the recorder has to be told so.
        const bool row = which == &KeyListStatements::set
                             ? step(statement, ChangeRecorder::OnFailure::KeptWhenCheckFails)
                             : statement.step();
        if (row)
            sum += statement.integer(0);
        // The count has stopped on its row; without the reset it would remain an open read on the
        // connection.
        statement.reset();
    }
    return sum;
}

bool BatchedWrites::trySetValuesOfKeys(const std::vector<qint64>& ascendingKeys, const QVariantList& values)
{
    if (ascendingKeys.empty())
        return true;
    beginWrite();
    const QVariantList stored = storedValues(values);
    try {
        // Counting first means that a missing key returns false before anything is changed. Keys
        // must be distinct: {4, 4, 9} counts 2 records for 3 keys and is turned down.
        if (runForKeys(&KeyListStatements::count, {}, ascendingKeys) !=
            static_cast<qint64>(ascendingKeys.size()))
            return false;
        runForKeys(&KeyListStatements::set, stored, ascendingKeys);
    } catch (const EngineError& error) {
        noteFailedWrite(error);
        // With the transaction lost, the error must reach the caller. Otherwise false is returned
        // with the transaction still open, and records set before the failure stay set in it.
        if (m_lost)
            throw;
        return false;
    }
    commitWhenDue();
    return true;
}
