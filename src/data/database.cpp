#include "data/database.h"

#include "data/change_recorder.h"
#include "data/engine_error.h"
#include "data/field_value.h"
#include "data/recordset.h"
#include "data/sqlite_handles.h"
#include "data/text_match.h"
#include "platform/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {

// A save adds about three pages to the log; checkpointing every few saves keeps the data file itself
// close to complete, should the disk fill up before the file is closed.
constexpr int autoCheckpointPages = 64;
// Commands that mark or lower coupons all over the file (the search marks them item by item) touch
// every page again and again; SQLite's default 2 MiB cache then writes pages out and reads them back
// many times. The cache only grows as pages are read, up to the size of the file.
constexpr int cacheKiB = 32 * 1024;
// What the cache keeps between commands.
constexpr int keptCacheKiB = 8 * 1024;

// snip_fold(text): the Unicode case fold of a text, for comparisons beyond ASCII.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray folded =
        QString::fromUtf8(utf8, sqlite3_value_bytes(arguments[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The text snip_is_date() judged last, and its answer: a scan meets the same date in runs.
struct LastJudgedDate
{
    QByteArray text;
    bool date = false;
};

// snip_is_date(value): 1 for a text the engine reads as a date of its own ISO form, else 0. Only
// such a text is known to sort as its date does.
void isDateFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    bool date = false;
    if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
        const QByteArrayView text(bytes, sqlite3_value_bytes(arguments[0]));
        auto* last = static_cast<LastJudgedDate*>(sqlite3_user_data(context));
        if (text != last->text) {
            last->text.resize(text.size()); // keeps its room
            std::memcpy(last->text.data(), text.data(), static_cast<size_t>(text.size()));
            last->date = !isoDateValue(text).isNull();
        }
        date = last->date;
    }
    sqlite3_result_int(context, date ? 1 : 0);
}

qlonglong pragmaNumber(sqlite3* connection, const char* pragma)
{
    Statement statement(connection, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return statement.step() ? statement.column(0).toLongLong() : 0;
}

// The first column of every row of the query, as text.
QStringList firstColumnOf(sqlite3* connection, const QString& sql)
{
    Statement statement(connection, sql);
    QStringList values;
    while (statement.step())
        values.append(statement.column(0).toString());
    return values;
}

// Every object of the file's schema, SQLite's own and those named like them included: SQLite
// loads each one, whatever its name.
std::vector<SchemaObject> schemaOf(sqlite3* connection)
{
    Statement statement(connection, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"));
    std::vector<SchemaObject> objects;
    while (statement.step())
        objects.push_back({statement.column(0).toString(), statement.column(1).toString(),
                           statement.column(2).toString(), statement.column(3).toString()});
    return objects;
}

// The tables of the file in the order they were made; SQLite's own left out.
QStringList tableNamesOf(sqlite3* connection)
{
    return firstColumnOf(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                    "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
}

// A file of ours holds exactly the tables and indexes of one kind, each exactly as we make it, or
// none at all (a file made under a name of no kind), and beside them at most SQLite's table of
// AUTOINCREMENT numbers. Anything else (a trigger, a view, another table or index, whatever its
// name) would run or be read on our connection: the file is not ours.
bool holdsTablesOfOneKind(sqlite3* connection)
{
    std::vector<SchemaObject> found = schemaOf(connection);
    if (const auto sequence = std::find(found.begin(), found.end(), sequenceTable()); sequence != found.end())
        found.erase(sequence);
    if (found.empty())
        return true;
    for (const DataFileKind kind :
         {DataFileKind::Coupon, DataFileKind::ShoppingList, DataFileKind::FieldList}) {
        std::vector<SchemaObject> expected;
        for (const TableDef& table : tablesOfKind(kind)) {
            const std::vector<SchemaObject> objects = schemaObjects(table);
            expected.insert(expected.end(), objects.begin(), objects.end());
        }
        if (found.size() == expected.size() &&
            std::is_permutation(found.begin(), found.end(), expected.begin()))
            return true;
    }
    return false;
}

// The check runs about 14 million steps a second: a report every 7 ms or so, and none for a file
// that is checked in a moment.
constexpr int checkStepsPerReport = 100000;

int reportCheckProgress(void* progress)
{
    try {
        (*static_cast<const Database::CheckProgress*>(progress))();
    } catch (...) {
        // An exception must not cross SQLite; the check goes on.
    }
    return 0;
}

// The full check: every page, and every index against its table.
void verifyIntact(sqlite3* connection)
{
    Statement check(connection, QStringLiteral("PRAGMA integrity_check"));
    if (!check.step() || check.column(0).toString() != QLatin1String("ok") || check.step())
        throw EngineError::fileDamaged();
}

// The rules of the fields (a text's size, a number's range), which another program may have
// broken. SQLite's own check passes them over on a connection that may not write, as the check's
// is, though the sqlite3 shell's check and every later write meet them.
void verifyRules(sqlite3* connection)
{
    const QStringList tables = tableNamesOf(connection);
    for (const DataFileKind kind :
         {DataFileKind::Coupon, DataFileKind::ShoppingList, DataFileKind::FieldList}) {
        for (const TableDef& table : tablesOfKind(kind)) {
            const QString broken = brokenRulesCondition(table);
            if (broken.isEmpty() || !tables.contains(table.name))
                continue;
            Statement breaking(connection, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                               .arg(quotedIdentifier(table.name), broken));
            if (breaking.step())
                throw EngineError::fileDamaged();
        }
    }
}

EngineError madeByNewerVersion()
{
    return {EngineError::NotOurDatabase,
            QStringLiteral("The file was made by a newer version of Snipkeeper.")};
}

// Reads the file and refuses it unless it is an intact data file of ours.
void verifyDataFile(sqlite3* connection, const Database::CheckProgress& progress)
{
    if (progress)
        sqlite3_progress_handler(connection, checkStepsPerReport, reportCheckProgress,
                                 const_cast<Database::CheckProgress*>(&progress));
    const auto stopReports =
        qScopeGuard([connection] { sqlite3_progress_handler(connection, 0, nullptr, nullptr); });
    try {
        if (pragmaNumber(connection, "application_id") != Database::applicationId)
            throw EngineError::notOurDatabase();
        if (pragmaNumber(connection, "user_version") > Database::formatVersion)
            throw madeByNewerVersion();
        verifyIntact(connection);
        if (!holdsTablesOfOneKind(connection))
            throw EngineError::notOurDatabase();
        verifyRules(connection);
    } catch (const EngineError& error) {
        if (error.number() == EngineError::Generic || error.number() == EngineError::DiskError)
            throw EngineError::fileDamaged();
        throw;
    }
}

// The name SQLite opens a file by: its links resolved, so that its side files are those beside
// the file a link leads to.
QString nameOnDisk(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

QString indexFileName(const QString& fileName)
{
    return fileName + QStringLiteral("-shm");
}

// The side files SQLite keeps beside a data file while it is open: the log and its index.
QStringList sideFiles(const QString& fileName)
{
    return {Database::logFileName(fileName), indexFileName(fileName)};
}

// The rollback journal SQLite keeps beside a file on a network drive while it writes it.
QString journalFileName(const QString& fileName)
{
    return fileName + QStringLiteral("-journal");
}

// SQLite opens whatever stands under the name of a side file, and an opening blocks on a pipe,
// fails on a folder and follows a link out of the folder, where the log or the journal would be
// written into another file. Judged by the name alone (lstat), so nothing is opened or made.
void refuseOddSideFiles(const QString& fileName)
{
    const QStringList sides = sideFiles(fileName) << journalFileName(fileName);
    for (const QString& side : sides) {
        const QFileInfo info(side);
        if (info.isSymbolicLink() || (info.exists() && !info.isFile()))
            throw EngineError(EngineError::CannotOpen,
                              QStringLiteral("%1 beside the data file is not a file (a folder, a link or a "
                                             "pipe, say). Move it elsewhere to open the data file.")
                                  .arg(info.fileName()));
    }
}

void checkWritable(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (!file.isFile())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The name is not that of a file."));
    if (!file.isReadable())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be read."));
    if (!QFileInfo(file.absolutePath()).isWritable())
        throw EngineError(EngineError::CannotOpen,
                          QStringLiteral("The folder of the file cannot be written to; Snipkeeper keeps "
                                         "a log file beside the data file while it is open."));
    if (!file.isWritable())
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be written to."));
    refuseOddSideFiles(fileName);
    for (const QString& side : sideFiles(fileName)) {
        const QFileInfo info(side);
        if (info.exists() && !info.isWritable())
            throw EngineError(EngineError::CannotOpen,
                              QStringLiteral("%1, which Snipkeeper keeps beside the data file while it is "
                                             "open, cannot be written to.")
                                  .arg(info.fileName()));
    }
}

// The size of an SQLite file's header.
constexpr qint64 headerSize = 100;

bool isSqliteHeader(const QByteArray& header)
{
    return header.size() == headerSize && header.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

// Bytes 18 and 19 of the header: the version of the format that may write the file and the one
// that may read it, 1 for the rollback journal and 2 for the log. SQLite opens a file with a
// higher write version read-only, one with a higher read version not at all.
void refuseNewerFormat(const QByteArray& header)
{
    if (!isSqliteHeader(header) ||
        (static_cast<uchar>(header[18]) <= 2 && static_cast<uchar>(header[19]) <= 2))
        return;
    const auto byte = [&](int at) { return static_cast<quint32>(static_cast<uchar>(header[at])); };
    const quint32 applicationId = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    if (applicationId == static_cast<quint32>(Database::applicationId))
        throw madeByNewerVersion();
    throw EngineError::notOurDatabase();
}

// Whether the file is one that keeps a rollback journal: on a network drive, or made or last
// written there (its header asks for the journal, not the log).
bool keepsRollbackJournal(const QString& fileName, const QByteArray& header)
{
    return fileSystem::isNetworked(QFileInfo(fileName).absolutePath()) ||
           (isSqliteHeader(header) && header[18] == 1 && header[19] == 1);
}

// What a check reads: the file together with the log beside it, as SQLite would take it in, or
// the file alone.
enum class Reading
{
    FileAlone,
    WithLogAndIndex,
    WithLogOnly
};

Reading withItsLog(const QString& fileName)
{
    if (!QFileInfo::exists(Database::logFileName(fileName)))
        return Reading::FileAlone;
    return QFileInfo::exists(indexFileName(fileName)) ? Reading::WithLogAndIndex : Reading::WithLogOnly;
}

// A connection that reads and writes nothing: not the file, not its log, not the log's index
// (which SQLite rebuilds in place when it meets a log left behind), and no checkpoint at closing.
ConnectionHandle openChecker(const QString& fileName, Reading reading)
{
    ConnectionHandle checker;
    switch (reading) {
    case Reading::FileAlone:
        // Immutable: no locks, no side files, a log disregarded.
        checker = openUri(fileName, QStringLiteral("immutable=1"), SQLITE_OPEN_READONLY);
        break;
    case Reading::WithLogAndIndex:
        // The index read-only: shared with a program that has the file open, and otherwise (a log
        // left by a crash) rebuilt by SQLite in private memory.
        checker = openUri(fileName, QStringLiteral("readonly_shm=1"), SQLITE_OPEN_READONLY);
        break;
    case Reading::WithLogOnly:
        // No index, so no program has the file open. In exclusive locking mode SQLite keeps the
        // index in private memory; that takes a connection that may write, and it is told not to.
        checker = openConnection(fileName, SQLITE_OPEN_READWRITE);
        break;
    }
    sqlite3_db_config(checker.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (reading == Reading::WithLogOnly) {
        Statement(checker.get(), QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")).step();
        Statement(checker.get(), QStringLiteral("PRAGMA query_only = 1")).step();
    }
    return checker;
}

// `sideFile` ("log", "journal") names what kind of side file `sideFileName` is.
EngineError sideFileOfAnotherFile(const QString& sideFile, const QString& sideFileName)
{
    return {EngineError::NotOurDatabase,
            QStringLiteral("The %1 file %2 beside the file does not belong to it; taking it in would "
                           "damage the file. Move the %1 file elsewhere to open the file without it.")
                .arg(sideFile, QFileInfo(sideFileName).fileName())};
}

EngineError logOfAnotherFile(const QString& fileName)
{
    return sideFileOfAnotherFile(QStringLiteral("log"), Database::logFileName(fileName));
}

EngineError journalOfAnotherFile(const QString& fileName)
{
    return sideFileOfAnotherFile(QStringLiteral("journal"), journalFileName(fileName));
}

// Whether the file without its log or journal is an intact data file of ours.
bool wholeWithoutLog(const QString& fileName, const Database::CheckProgress& progress)
{
    try {
        verifyDataFile(openChecker(fileName, Reading::FileAlone).get(), progress);
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

// A log written by the file's own connections changes records, never the kind: the file alone is
// ours and holds no tables but those it holds with the log (none, or some, when the program was
// stopped while it made the file). A log of another file of ours that passes the full check
// brings its own tables. A file whose log was taken in only in part (the disk was full) may not
// be readable alone; then only the full check with the log speaks.
bool logFitsTheFile(const QString& fileName, const std::vector<SchemaObject>& objectsWithLog)
{
    std::vector<SchemaObject> objectsAlone;
    try {
        ConnectionHandle alone = openChecker(fileName, Reading::FileAlone);
        if (pragmaNumber(alone.get(), "application_id") != Database::applicationId)
            return false;
        objectsAlone = schemaOf(alone.get());
    } catch (const EngineError& error) {
        return error.number() == EngineError::FileDamaged;
    }
    return std::all_of(objectsAlone.begin(), objectsAlone.end(), [&](const SchemaObject& object) {
        return std::find(objectsWithLog.begin(), objectsWithLog.end(), object) != objectsWithLog.end();
    });
}

EngineError copyNotMade()
{
    return {EngineError::DiskError, QStringLiteral("A copy of the file could not be made.")};
}

// Copies a file through SQLite's file layer (see SqliteFileReader).
void copyFile(const QString& fileName, const QString& copyFileName)
{
    constexpr qint64 blockSize = 1 << 20;
    const SqliteFileReader source(fileName);
    QFile copy(copyFileName);
    if (!copy.open(QIODevice::WriteOnly))
        throw copyNotMade();
    for (qint64 at = 0, size = source.size(); at < size; at += blockSize) {
        if (copy.write(source.read(at, blockSize)) < 0)
            throw copyNotMade();
    }
}

// Reads the file once on a connection that may write: the first read rolls a journal left by a
// stopped program back.
void readFirstPage(const QString& fileName)
{
    ConnectionHandle reader = openConnection(fileName, SQLITE_OPEN_READWRITE);
    Statement(reader.get(), QStringLiteral("SELECT count(*) FROM sqlite_master")).step();
}

// Whether the rollback journal beside the file, played into a copy of the file in a folder of its
// own, leaves an intact data file of ours.
bool journalFitsTheFile(const QString& fileName, const Database::CheckProgress& progress)
{
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        throw copyNotMade();
    const QString copy = scratch.filePath(QStringLiteral("copy"));
    copyFile(fileName, copy);
    try {
        copyFile(journalFileName(fileName), journalFileName(copy));
    } catch (const EngineError&) {
        // Another program that was writing the file has ended its change meanwhile.
        if (!QFileInfo::exists(journalFileName(fileName)))
            return true;
        throw;
    }
    try {
        readFirstPage(copy);
        verifyDataFile(openChecker(copy, Reading::FileAlone).get(), progress);
        return true;
    } catch (const EngineError& error) {
        if (error.number() == EngineError::DiskFull)
            throw;
        return false;
    }
}

// A rollback journal beside the file: another program writes the file now, or one stopped while
// it wrote and left the change unfinished, which SQLite rolls back when it next reads the file. A
// file kept with the log has no journal of its own, and another file's journal would overwrite
// its pages: it is played into a copy first, and into the file only when the copy is whole and
// ours; a file that is not whole without it either is damaged. A read then waits for the other
// program's change to end, or has SQLite roll the unfinished one back.
void settleJournal(const QString& fileName, const QByteArray& header, const Database::CheckProgress& progress)
{
    if (!QFileInfo::exists(journalFileName(fileName)))
        return;
    if (!keepsRollbackJournal(fileName, header))
        throw journalOfAnotherFile(fileName);
    if (!journalFitsTheFile(fileName, progress))
        throw wholeWithoutLog(fileName, progress) ? journalOfAnotherFile(fileName)
                                                  : EngineError::fileDamaged();
    try {
        readFirstPage(fileName);
    } catch (const EngineError& error) {
        if (error.number() == EngineError::FileLocked)
            throw;
        throw EngineError::fileDamaged();
    }
}

// Refuses the file unless it is an intact data file of ours, taken together with a log beside it
// that belongs to it. Writes nothing but the rollback of a change left unfinished, so a refused
// file, its log and the log's index stay as they were.
void verifyBeforeOpening(const QString& fileName, const Database::CheckProgress& progress)
{
    // SQLite deletes a log it finds beside an empty file.
    if (QFileInfo(fileName).size() == 0)
        throw EngineError::notOurDatabase();
    // Through SQLite's file layer, which leaves the locks of a connection that has the file open.
    const QByteArray header = SqliteFileReader(fileName).read(0, headerSize);
    refuseNewerFormat(header);
    settleJournal(fileName, header, progress);
    const Reading reading = withItsLog(fileName);
    ConnectionHandle checker = openChecker(fileName, reading);
    try {
        verifyDataFile(checker.get(), progress);
    } catch (const EngineError& error) {
        // A file that is whole without the log it fails with: the log is what damages it.
        const bool refusedForItsContent =
            error.number() == EngineError::FileDamaged || error.number() == EngineError::NotOurDatabase;
        if (reading != Reading::FileAlone && refusedForItsContent && wholeWithoutLog(fileName, progress))
            throw logOfAnotherFile(fileName);
        throw;
    }
    if (reading != Reading::FileAlone && !logFitsTheFile(fileName, schemaOf(checker.get())))
        throw logOfAnotherFile(fileName);
}

} // namespace

Database::Database(QString fileName, ConnectionHandle connection)
    : m_fileName(std::move(fileName)), m_connection(std::move(connection)),
      m_networked(fileSystem::isNetworked(QFileInfo(nameOnDisk(m_fileName)).absolutePath()))
{
}

namespace {

// Whether a checkpoint failed for want of space or a failing disk, rather than because another
// program still reads the file (then that program takes the log in when it closes).
bool failedToWrite(int resultCode)
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

} // namespace

Database::~Database() = default;

void Database::trimCache()
{
    int used = 0;
    int highest = 0;
    if (!connection() ||
        sqlite3_db_status(connection(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK ||
        used <= keptCacheKiB * 1024)
        return;
    // A smaller cache drops the pages read longest ago beyond its size; it grows again as it reads.
    execute(QStringLiteral("PRAGMA cache_size = -%1").arg(keptCacheKiB));
    execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
}

Database::Closed Database::close()
{
    const int rc =
        sqlite3_wal_checkpoint_v2(connection(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    m_connection.reset();
    return failedToWrite(rc) ? Closed::LogKept : Closed::Complete;
}

QString Database::logFileName(const QString& fileName)
{
    return fileName + QStringLiteral("-wal");
}

std::shared_ptr<Database> Database::create(const QString& fileName)
{
    std::shared_ptr<Database> database(
        new Database(fileName, openConnection(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)));
    database->execute(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(formatVersion));
    database->configure();
    database->chooseJournal();
    return database;
}

std::shared_ptr<Database> Database::open(const QString& fileName, const CheckProgress& progress)
{
    const QString onDisk = nameOnDisk(fileName);
    checkWritable(onDisk);
    verifyBeforeOpening(onDisk, progress);
    std::shared_ptr<Database> database(
        new Database(fileName, openConnection(fileName, SQLITE_OPEN_READWRITE)));
    if (sqlite3_db_readonly(database->connection(), "main") == 1)
        throw EngineError(EngineError::CannotOpen, QStringLiteral("The file cannot be written to."));
    if (database->m_networked)
        database->holdAlone();
    database->configure();
    return database;
}

void Database::configure()
{
    // Direct only: no view or trigger, such as another program may put into the file, calls them.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    if (sqlite3_create_function_v2(connection(), "snip_fold", 1, flags, nullptr, foldFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(
            connection(), "snip_is_date", 1, flags, new LastJudgedDate, isDateFunction, nullptr, nullptr,
            [](void* last) { delete static_cast<LastJudgedDate*>(last); }) != SQLITE_OK)
        throw sqliteError(connection(), sqlite3_errcode(connection()));
    textmatch::registerFunctions(connection());
    execute(m_networked ? QStringLiteral("PRAGMA synchronous = FULL")
                        : QStringLiteral("PRAGMA synchronous = NORMAL"));
    execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(autoCheckpointPages));
    execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
}

// Before anything reads a file on a network drive, until its journal is chosen: an exclusive lock,
// so that a log beside the file is read through private memory, never through the shared index,
// and the file is refused while another program has it open with a log. Until then closing
// leaves such a log as it is, so an opening that finds no table of the kind changes nothing.
void Database::holdAlone()
{
    sqlite3_db_config(connection(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    try {
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const EngineError& error) {
        if (error.number() != EngineError::FileLocked)
            throw;
        throw EngineError(EngineError::FileLocked,
                          QStringLiteral("The file is on a network drive, where Snipkeeper keeps no log file "
                                         "beside it, and another program has it open with one. Open it once "
                                         "that program has closed it."));
    }
}

void Database::chooseJournal()
{
    if (m_journalChosen)
        return;
    const QString mode = m_networked ? QStringLiteral("delete") : QStringLiteral("wal");
    Statement journal(connection(), QStringLiteral("PRAGMA journal_mode = ") + mode);
    if (!journal.step() || journal.column(0).toString().compare(mode, Qt::CaseInsensitive) != 0)
        throw EngineError(EngineError::CannotOpen,
                          m_networked
                              ? QStringLiteral("The file cannot keep a rollback journal beside it, so "
                                               "records could be lost; it is not opened.")
                              : QStringLiteral("The file cannot keep a log file beside it, so records "
                                               "could be lost; it is not opened."));
    if (m_networked) {
        // The log's index of a program that stopped is left over: none has the file open now.
        QFile::remove(indexFileName(nameOnDisk(m_fileName)));
        // Other programs may open the file again: the lock goes with the next read.
        execute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        sqlite3_db_config(connection(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    m_journalChosen = true;
}

void Database::execute(const QString& sql)
{
    Statement statement(connection(), sql);
    while (statement.step()) {
    }
}

void Database::createTable(const TableDef& table)
{
    Transaction transaction(*this);
    for (const QString& sql : createTableStatements(table))
        execute(sql);
    transaction.commit();
}

QStringList Database::tableNames()
{
    return tableNamesOf(connection());
}

TableDef Database::tableDef(const QString& tableName)
{
    TableDef table;
    Statement columns(connection(), QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                   "pragma_table_info(?1)"));
    columns.bind(1, tableName);
    while (columns.step()) {
        FieldDef field;
        field.name = columns.column(0).toString();
        applyDeclaredType(field, columns.column(1).toString());
        field.required = columns.column(2).toInt() != 0;
        field.defaultValue = defaultFromSql(columns.column(3).toString());
        field.autoIncrement = columns.column(4).toInt() == 1 && field.type == FieldType::Long;
        table.fields.push_back(field);
    }
    if (table.fields.empty())
        throw EngineError(EngineError::TableNotFound,
                          QStringLiteral("The table '%1' was not found in the file.").arg(tableName));
    Statement name(connection(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                  "COLLATE NOCASE"));
    name.bind(1, tableName);
    table.name = name.step() ? name.column(0).toString() : tableName;

    Statement indexes(connection(),
                      QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = "
                                     "'c' ORDER BY name"));
    indexes.bind(1, table.name);
    while (indexes.step()) {
        IndexDef index;
        index.name = indexes.column(0).toString();
        index.unique = indexes.column(1).toInt() != 0;
        Statement indexColumns(connection(),
                               QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        indexColumns.bind(1, index.name);
        while (indexColumns.step())
            index.fields.append(indexColumns.column(0).toString());
        table.indexes.push_back(index);
    }
    return table;
}

void Database::noteRollback()
{
    ++m_rollbacks;
    if (m_recorder)
        m_recorder->rolledBack();
}

Database::WriteMarks Database::writeMarks()
{
    Statement version(connection(), QStringLiteral("PRAGMA data_version"));
    version.step();
    return {sqlite3_total_changes64(connection()), version.integer(0)};
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& tableName)
{
    TableDef table = tableDef(tableName);
    chooseJournal();
    return std::make_unique<Recordset>(shared_from_this(), std::move(table));
}

Transaction::Transaction(Database& database) : m_database(database)
{
    m_database.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        m_database.noteRollback();
        sqlite3_exec(m_database.connection(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    end(QStringLiteral("COMMIT"));
    if (ChangeRecorder* recorder = m_database.recorder())
        recorder->committed();
}

void Transaction::rollback()
{
    if (!m_done)
        m_database.noteRollback();
    end(QStringLiteral("ROLLBACK"));
}

void Transaction::end(const QString& sql)
{
    if (m_done)
        throw EngineError(EngineError::NoTransaction, QStringLiteral("The transaction has already ended."));
    m_database.execute(sql);
    m_done = true;
}
