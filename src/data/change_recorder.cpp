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

// What a transaction still open writes may yet be committed, unseen.
ChangeRecorder::~ChangeRecorder()
{
    if (!outsideTransaction())
        m_log.markIncomplete();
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

Statement& ChangeRecorder::statement(quint32 fields, Lookup lookup)
{
    std::unique_ptr<Statement>& statement = m_statements[{fields, lookup}];
    if (!statement) {
        const TableDef& table = m_log.table();
        QString sql;
        switch (lookup) {
        case Lookup::OneKey:
            sql = selectFields(table, fields) + QStringLiteral(" WHERE rowid = ?1");
            break;
        case Lookup::Keys:
            sql = selectFields(table, fields) +
                  QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY rowid");
            break;
        case Lookup::Range:
            sql =
                selectFields(table, fields) + QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
            break;
        case Lookup::Update: {
            QStringList assignments;
            for (size_t i = 0; i < table.fields.size(); ++i) {
                if (fields & (1u << i))
                    assignments.append(QStringLiteral("%1 = ?%2")
                                           .arg(quotedIdentifier(table.fields[i].name))
                                           .arg(assignments.size() + 1));
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3 RETURNING %4")
                      .arg(quotedIdentifier(table.name), assignments.join(QStringLiteral(", ")))
                      .arg(assignments.size() + 1)
                      .arg(columnsOf(table, fields));
            break;
        }
        case Lookup::Deletion:
            sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1 RETURNING %2")
                      .arg(quotedIdentifier(table.name), columnsOf(table, fields));
            break;
        }
        statement = std::make_unique<Statement>(m_database.connection(), sql);
    }
    statement->reset();
    return *statement;
}

void ChangeRecorder::read(quint32 fields, const Records& records, Snapshot& snapshot)
{
    Statement* select = nullptr;
    if (const auto* keys = std::get_if<std::span<const qint64>>(&records)) {
        if (keys->size() == 1) {
            select = &statement(fields, Lookup::OneKey);
            select->bind(1, keys->front());
        } else {
            select = &statement(fields, Lookup::Keys);
            select->bind(1, jsonKeys(*keys));
        }
    } else {
        const auto& range = std::get<KeyRange>(records);
        select = &statement(fields, Lookup::Range);
        select->bind(1, range.first).bind(2, range.last);
    }
    read(*select, std::popcount(fields), snapshot);
}

void ChangeRecorder::read(Statement& select, int fields, Snapshot& snapshot)
{
    snapshot.keys.clear();
    snapshot.offsets.clear();
    snapshot.values.resize(0); // keeps the capacity
    while (select.step()) {
        snapshot.keys.push_back(select.integer(0));
        snapshot.offsets.push_back(snapshot.values.size());
        for (int i = 1; i <= fields; ++i)
            select.appendPacked(snapshot.values, i);
    }
    select.reset();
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
    read(bits, records, m_before);
    std::exception_ptr failure;
    try {
        write();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        read(bits, records, m_after);
        note(bits, m_before, m_after);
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
    for (size_t b = 0, a = 0; b < before.keys.size() && a < after.keys.size();) {
        if (before.keys[b] != after.keys[a]) {
            ++(before.keys[b] < after.keys[a] ? b : a);
            continue;
        }
        QByteArrayView old = valuesOf(before, b);
        QByteArrayView now = valuesOf(after, a);
        quint32 changed = 0;
        m_was.resize(0);
        m_written.resize(0);
        for (int i = 0, bit = 0; i < count; ++i, ++bit) {
            while (!(fields & (1u << bit)))
                ++bit;
            const QByteArrayView oldValue = old.first(packed::valueSize(old));
            const QByteArrayView newValue = now.first(packed::valueSize(now));
            if (oldValue != newValue) {
                changed |= 1u << bit;
                m_was.append(oldValue);
                m_written.append(newValue);
            }
            old = old.sliced(oldValue.size());
            now = now.sliced(newValue.size());
        }
        if (changed)
            m_log.noteUpdate(before.keys[b], changed, m_was, m_written);
        ++b;
        ++a;
    }
}

bool ChangeRecorder::setValues(std::span<const FieldDef> fields, qint64 key, const QVariantList& values)
{
    const quint32 bits = fieldBits(fields);
    const bool ownTransaction = outsideTransaction();
    const qint64 keys[] = {key};
    read(bits, std::span<const qint64>(keys), m_before);
    Statement& update = statement(bits, Lookup::Update);
    for (size_t i = 0; i < fields.size(); ++i) {
        // The statement sets the fields in table order.
        const quint32 below = bits & ((1u << m_log.table().fieldIndex(fields[i].name)) - 1);
        update.bind(std::popcount(below) + 1, values.value(static_cast<qsizetype>(i)));
    }
    update.bind(std::popcount(bits) + 1, key);
    read(update, std::popcount(bits), m_after);
    note(bits, m_before, m_after);
    if (ownTransaction)
        m_log.committed();
    return !m_after.keys.empty();
}

bool ChangeRecorder::deleteRecord(qint64 key)
{
    const int fields = static_cast<int>(m_log.table().fields.size());
    Statement& remove = statement((1u << fields) - 1, Lookup::Deletion);
    const bool ownTransaction = outsideTransaction();
    remove.bind(1, key);
    read(remove, fields, m_before);
    const bool deleted = !m_before.keys.empty();
    if (deleted)
        m_log.noteDeletion(key, m_before.values);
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
