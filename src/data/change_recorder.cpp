#include "data/change_recorder.h"

#include "data/change_log.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/packed_values.h"
#include "data/sqlite_handles.h"

#include <QStringList>
#include <bit>
#include <exception>
#include <sqlite3.h>

ChangeRecorder::ChangeRecorder(Database& database, ChangeLog& log) : m_database(database), m_log(log)
{
    m_database.attachRecorder(this);
}

ChangeRecorder::~ChangeRecorder()
{
    m_database.attachRecorder(nullptr);
}

bool ChangeRecorder::notes(const QString& tableName) const
{
    return tableName.compare(m_log.table().name, Qt::CaseInsensitive) == 0;
}

quint32 ChangeRecorder::fieldBits(std::span<const FieldDef> fields) const
{
    quint32 bits = 0;
    for (const FieldDef& field : fields) {
        const int index = m_log.table().fieldIndex(field.name);
        if (index < 0)
            throw EngineError::fieldNotFound(field.name, m_log.table().name);
        bits |= 1u << index;
    }
    return bits;
}

Statement& ChangeRecorder::statement(const QString& sql)
{
    std::unique_ptr<Statement>& statement = m_statements[sql];
    if (!statement)
        statement = std::make_unique<Statement>(m_database.connection(), sql);
    statement->reset();
    return *statement;
}

namespace {

// The key, then the fields' columns in table order.
QString columnsOf(const TableDef& table, quint32 fields)
{
    QStringList columns{QStringLiteral("rowid")};
    for (size_t i = 0; i < table.fields.size(); ++i) {
        if (fields & (1u << i))
            columns.append(quotedIdentifier(table.fields[i].name));
    }
    return columns.join(QStringLiteral(", "));
}

QString selectFields(const TableDef& table, quint32 fields)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(columnsOf(table, fields), quotedIdentifier(table.name));
}

QString jsonKeys(std::span<const qint64> keys)
{
    QString json = QStringLiteral("[");
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += QString::number(keys[i]);
    }
    return json + QLatin1Char(']');
}

} // namespace

ChangeRecorder::Snapshot ChangeRecorder::read(quint32 fields, const Records& records)
{
    const QString select = selectFields(m_log.table(), fields);
    Statement* statement = nullptr;
    if (const auto* keys = std::get_if<std::span<const qint64>>(&records)) {
        statement = &this->statement(
            select + QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY rowid"));
        statement->bind(1, jsonKeys(*keys));
    } else {
        const auto& range = std::get<KeyRange>(records);
        statement =
            &this->statement(select + QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid"));
        statement->bind(1, range.first).bind(2, range.last);
    }
    Snapshot snapshot;
    const int count = std::popcount(fields);
    while (statement->step()) {
        snapshot.keys.push_back(statement->integer(0));
        snapshot.offsets.push_back(snapshot.values.size());
        for (int i = 1; i <= count; ++i)
            statement->appendPacked(snapshot.values, i);
    }
    statement->reset();
    return snapshot;
}

bool ChangeRecorder::outsideTransaction() const
{
    return sqlite3_get_autocommit(m_database.connection()) != 0;
}

// A write that fails may have changed some records before it failed: they are noted too. When
// what it changed cannot be read, the log is no longer complete.
void ChangeRecorder::noteWrite(std::span<const FieldDef> fields, const Records& records,
                               const std::function<void()>& write)
{
    const quint32 bits = fieldBits(fields);
    const bool ownTransaction = outsideTransaction();
    const Snapshot before = read(bits, records);
    std::exception_ptr failure;
    try {
        write();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        note(bits, before, read(bits, records));
    } catch (...) {
        m_log.markIncomplete();
        if (!failure)
            throw;
    }
    if (ownTransaction)
        m_log.committed();
    if (failure)
        std::rethrow_exception(failure);
}

void ChangeRecorder::note(quint32 fields, const Snapshot& before, const Snapshot& after)
{
    const int count = std::popcount(fields);
    const auto valuesOf = [](const Snapshot& snapshot, size_t row) {
        const qsizetype end =
            row + 1 < snapshot.offsets.size() ? snapshot.offsets[row + 1] : snapshot.values.size();
        return QByteArrayView(snapshot.values).sliced(snapshot.offsets[row], end - snapshot.offsets[row]);
    };
    QByteArray was, written;
    for (size_t b = 0, a = 0; b < before.keys.size() && a < after.keys.size();) {
        if (before.keys[b] != after.keys[a]) {
            ++(before.keys[b] < after.keys[a] ? b : a);
            continue;
        }
        QByteArrayView old = valuesOf(before, b);
        QByteArrayView now = valuesOf(after, a);
        quint32 changed = 0;
        was.clear();
        written.clear();
        for (int i = 0, bit = 0; i < count; ++i, ++bit) {
            while (!(fields & (1u << bit)))
                ++bit;
            const QByteArrayView oldValue = old.first(packed::valueSize(old));
            const QByteArrayView newValue = now.first(packed::valueSize(now));
            if (oldValue != newValue) {
                changed |= 1u << bit;
                was.append(oldValue);
                written.append(newValue);
            }
            old = old.sliced(oldValue.size());
            now = now.sliced(newValue.size());
        }
        if (changed)
            m_log.noteUpdate(before.keys[b], changed, was, written);
        ++b;
        ++a;
    }
}

bool ChangeRecorder::deleteRecord(qint64 key)
{
    const TableDef& table = m_log.table();
    const int fields = static_cast<int>(table.fields.size());
    Statement& remove =
        statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1 RETURNING %2")
                      .arg(quotedIdentifier(table.name), columnsOf(table, (1u << fields) - 1)));
    const bool ownTransaction = outsideTransaction();
    remove.bind(1, key);
    QByteArray row;
    bool deleted = false;
    while (remove.step()) {
        for (int i = 1; i <= fields; ++i)
            remove.appendPacked(row, i);
        deleted = true;
    }
    remove.reset();
    if (deleted)
        m_log.noteDeletion(key, row);
    if (ownTransaction)
        m_log.committed();
    return deleted;
}

void ChangeRecorder::committed()
{
    m_log.committed();
}

void ChangeRecorder::rolledBack()
{
    m_log.rolledBack();
}
