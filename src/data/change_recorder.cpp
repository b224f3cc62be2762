#include "data/change_recorder.h"

#include "data/database.h"
#include "data/engine_error.h"
#include "data/packed_values.h"
#include "data/sqlite_handles.h"

#include <QScopeGuard>
#include <cstring>
#include <optional>
#include <sqlite3.h>

ChangeRecorder::ChangeRecorder(Database& database, ChangeLog& log)
    : m_database(database), m_log(log), m_previous(database.recorder()),
      m_tableName(log.table().name.toUtf8())
{
    if (m_previous)
        m_previous->m_log.markIncomplete();
    setHook(this);
}

// What a transaction still open writes may yet be committed, unseen.
ChangeRecorder::~ChangeRecorder()
{
    if (!outsideTransaction())
        m_log.markIncomplete();
    setHook(m_previous);
}

// The hook of the recorder, or none.
void ChangeRecorder::setHook(ChangeRecorder* recorder)
{
    sqlite3_preupdate_hook(m_database.connection(), recorder ? &ChangeRecorder::preupdate : nullptr,
                           recorder);
    m_database.attachRecorder(recorder);
}

bool ChangeRecorder::notes(const QString& tableName) const
{
    return tableName.compare(m_log.table().name, Qt::CaseInsensitive) == 0;
}

bool ChangeRecorder::outsideTransaction() const
{
    return sqlite3_get_autocommit(m_database.connection()) != 0;
}

void ChangeRecorder::runStatement(Database& database, const QString& tableName, quint32 columnsSet,
                                  OnFailure onFailure, const std::function<void()>& write)
{
    ChangeRecorder* recorder = database.recorder();
    if (recorder && recorder->notes(tableName))
        recorder->noteStatement(columnsSet, onFailure, write);
    else
        write();
}

void ChangeRecorder::noteStatement(quint32 columnsSet, OnFailure onFailure,
                                   const std::function<void()>& write)
{
    const bool inTransaction = !outsideTransaction();
    const ChangeLog::Mark statementBegan = m_log.end();
    m_inStatement = true;
    m_columnsSet = columnsSet;
    const auto statementEnded = qScopeGuard([this] { m_inStatement = false; });
    try {
        write();
    } catch (...) {
        settleFailedStatement(onFailure, inTransaction, statementBegan);
        throw;
    }
    if (outsideTransaction())
        m_log.committed();
}

namespace {

// Whether SQLite kept what a statement changed before it failed, as it documents: on a failed
// check, ABORT undoes the statement and FAIL keeps its changes; on a full disk, an I/O error, a
// busy file, no memory or an interrupt, it undoes the statement (or rolls back the transaction,
// which the caller sees). Of other failures it says nothing.
std::optional<bool> changesKept(sqlite3* connection, ChangeRecorder::OnFailure onFailure)
{
    switch (sqlite3_extended_errcode(connection) & 0xff) {
    case SQLITE_CONSTRAINT:
        return onFailure == ChangeRecorder::OnFailure::KeptWhenCheckFails;
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace

void ChangeRecorder::settleFailedStatement(OnFailure onFailure, bool inTransaction,
                                           ChangeLog::Mark statementBegan)
{
    if (m_log.end() == statementBegan)
        return; // it changed nothing
    if (inTransaction && outsideTransaction()) {
        m_log.rolledBack(); // SQLite rolled the whole transaction back
        return;
    }
    const std::optional<bool> kept = changesKept(m_database.connection(), onFailure);
    if (!kept.value_or(false))
        m_log.dropSince(statementBegan);
    if (!kept)
        m_log.markIncomplete();
    if (outsideTransaction())
        m_log.committed(); // what a statement of its own kept is stored
}

void ChangeRecorder::preupdate(void* recorder, sqlite3*, int operation, const char* database,
                               const char* table, qint64 key, qint64 newKey)
{
    static_cast<ChangeRecorder*>(recorder)->noteChange(operation, database, table, key, newKey);
}

// A record added is not noted: the log restores records changed or deleted. The log's fields are
// the table's columns in order (Database::tableDef), which SQLite numbers from 0.
void ChangeRecorder::noteChange(int operation, const char* database, const char* table, qint64 key,
                                qint64 newKey) noexcept
{
    if (operation == SQLITE_INSERT || std::strcmp(database, "main") != 0 ||
        sqlite3_stricmp(table, m_tableName.constData()) != 0)
        return;
    sqlite3* connection = m_database.connection();
    if (!m_inStatement || (operation == SQLITE_UPDATE && newKey != key) ||
        sqlite3_preupdate_depth(connection) > 0 ||
        sqlite3_preupdate_count(connection) != static_cast<int>(m_log.table().fields.size())) {
        m_log.markIncomplete();
        return;
    }
    try {
        if (operation == SQLITE_DELETE)
            noteDeletion(key);
        else
            noteUpdate(key);
    } catch (...) {
        m_log.markIncomplete();
    }
}

namespace {

sqlite3_value* valueOf(sqlite3* connection, int column, decltype(sqlite3_preupdate_old)* read)
{
    sqlite3_value* value = nullptr;
    const int rc = read(connection, column, &value);
    if (rc != SQLITE_OK)
        throw sqliteError(connection, rc);
    return value;
}

} // namespace

void ChangeRecorder::noteUpdate(qint64 key)
{
    sqlite3* connection = m_database.connection();
    m_was.resize(0); // keeps the capacity
    m_written.resize(0);
    quint32 changed = 0;
    for (int field = 0; m_columnsSet >> field; ++field) {
        if (!(m_columnsSet & (1u << field)))
            continue;
        const qsizetype wasAt = m_was.size();
        const qsizetype writtenAt = m_written.size();
        packed::appendValue(m_was, valueOf(connection, field, sqlite3_preupdate_old));
        packed::appendValue(m_written, valueOf(connection, field, sqlite3_preupdate_new));
        if (QByteArrayView(m_was).sliced(wasAt) != QByteArrayView(m_written).sliced(writtenAt)) {
            changed |= 1u << field;
        } else {
            m_was.truncate(wasAt);
            m_written.truncate(writtenAt);
        }
    }
    if (changed)
        m_log.noteUpdate(key, changed, m_was, m_written);
}

void ChangeRecorder::noteDeletion(qint64 key)
{
    sqlite3* connection = m_database.connection();
    m_was.resize(0);
    const int fields = static_cast<int>(m_log.table().fields.size());
    for (int field = 0; field < fields; ++field)
        packed::appendValue(m_was, valueOf(connection, field, sqlite3_preupdate_old));
    m_log.noteDeletion(key, m_was);
}

void ChangeRecorder::committed()
{
    m_log.committed();
}

void ChangeRecorder::rolledBack()
{
    m_log.rolledBack();
}
