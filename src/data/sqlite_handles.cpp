/*
 * Opens SQLite connections, reads a data file's raw bytes through SQLite's file layer, and runs
 * statements with Qt values. Handles go to an owner before the result code is checked, so a throw
 * still releases them, and a failed call is turned into an EngineError by sqliteError. A statement
 * is bound, stepped until no row is left, and reset before it is bound again; its current row is
 * read by column, packed, or handed to RawRows. RawRows keeps rows either as copies in its own
 * buffer or as pointers into SQLite's memory, and m_viewed tells which.
 */
#include "data/sqlite_handles.h"

#include "data/engine_error.h"
#include "data/packed_values.h"

#include <QFileInfo>
#include <QUrl>
#include <cstring>
#include <limits>
#include <sqlite3.h>

void ConnectionCloser::operator()(sqlite3* connection) const noexcept
{
    // The v2 form accepts a connection that still has statements: SQLite closes it once the last
    // of them is finalized, so a Statement may outlive its ConnectionHandle.
    sqlite3_close_v2(connection);
}

namespace {

ConnectionHandle connect(const QByteArray& name, int flags)
{
    constexpr int busyTimeoutMs = 1000;
    sqlite3* connection = nullptr;
    // NOMUTEX leaves out SQLite's lock per connection, so two threads must not use the same
    // connection at the same time.
    const int rc = sqlite3_open_v2(name.constData(), &connection, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed too,
    // so it is owned before rc is looked at.
    ConnectionHandle owner(connection);
    if (rc != SQLITE_OK)
        throw sqliteError(nullptr, rc);
    sqlite3_extended_result_codes(connection, 1);
    // A locked file is retried for up to a second; after that the call fails with SQLITE_BUSY,
    // which sqliteError reports as FileLocked.
    sqlite3_busy_timeout(connection, busyTimeoutMs);
    if (sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK)
        throw sqliteError(connection, sqlite3_errcode(connection));
    return owner;
}

} // namespace

ConnectionHandle openConnection(const QString& fileName, int flags)
{
    return connect(QFileInfo(fileName).absoluteFilePath().toUtf8(), flags);
}

ConnectionHandle openUri(const QString& fileName, const QString& parameters, int flags)
{
    // Going through QUrl encodes the characters that mean something in a URI: a file named
    // "a?b.cpn" becomes "a%3Fb.cpn", so its question mark does not start the parameters.
    // SQLITE_OPEN_URI is needed for SQLite to read the name as a URI at all.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    uri.setQuery(parameters);
    return connect(uri.toEncoded(), flags | SQLITE_OPEN_URI);
}

struct SqliteFileReader::Opened
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // The name as SQLite hands it to its file layer, with the (empty) names of its side files.
    sqlite3_filename name = nullptr;
    // Memory for the file object, whose size only the file layer knows; `file` points into it. The
    // destructor body runs before the members are destroyed, so xClose still finds it alive.
    std::unique_ptr<char[]> storage;
    sqlite3_file* file = nullptr;

    ~Opened()
    {
        // SQLite's rule for xOpen: if pMethods is set, xClose must be called, even when xOpen
        // failed. The name is freed after the close because the file layer may use it until then.
        if (file && file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free_filename(name);
    }
};

// If the constructor throws, m_opened is already built, so ~Opened still frees the name and closes
// the file.
SqliteFileReader::SqliteFileReader(const QString& fileName) : m_opened(std::make_unique<Opened>())
{
    Opened& o = *m_opened;
    // xOpen of a main database may look for parameters and side-file names behind the file name,
    // so a plain string will not do; sqlite3_create_filename lays the name out in that form.
    o.name = sqlite3_create_filename(QFileInfo(fileName).absoluteFilePath().toUtf8().constData(), "", "", 0,
                                     nullptr);
    o.storage = std::make_unique<char[]>(static_cast<size_t>(o.vfs->szOsFile));
    // A null pMethods tells ~Opened that there is nothing to close, for instance when the name
    // could not be allocated and xOpen never ran.
    std::memset(o.storage.get(), 0, static_cast<size_t>(o.vfs->szOsFile));
    o.file = reinterpret_cast<sqlite3_file*>(o.storage.get());
    const int rc =
        o.name ? o.vfs->xOpen(o.vfs, o.name, o.file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, nullptr)
               : SQLITE_NOMEM;
    if (rc != SQLITE_OK)
        throw sqliteError(nullptr, rc);
}

// Defined here because unique_ptr needs the complete type Opened to delete it.
SqliteFileReader::~SqliteFileReader() = default;

qint64 SqliteFileReader::size() const
{
    sqlite3_int64 size = 0;
    const int rc = m_opened->file->pMethods->xFileSize(m_opened->file, &size);
    if (rc != SQLITE_OK)
        throw sqliteError(nullptr, rc);
    return size;
}

QByteArray SqliteFileReader::read(qint64 offset, qint64 length) const
{
    // Cuts the request to what the file holds: in a file of 100 bytes, 20 bytes from offset 90
    // become 10, and an offset of 150 gives none. Without the cut xRead would report a short read
    // as an error, as it still does if the file shrinks in between.
    const qint64 available = qBound(qint64(0), size() - offset, length);
    QByteArray bytes(available, Qt::Uninitialized);
    const int rc =
        m_opened->file->pMethods->xRead(m_opened->file, bytes.data(), static_cast<int>(available), offset);
    if (rc != SQLITE_OK)
        throw sqliteError(nullptr, rc);
    return bytes;
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

namespace {

// A constraint failure of our schema, told apart by its kind and the constraint SQLite names.
EngineError constraintError(int resultCode, const QString& detail)
{
    // The message's part after its first colon. "CHECK constraint failed: Brand:size" gives the
    // subject "Brand:size", hence the field "Brand" and the rule "size"; "NOT NULL constraint
    // failed: Items.Brand" gives the field "Brand". The rule is found only if the schema names its
    // check constraints in this form.
    const QString subject = detail.section(QLatin1Char(':'), 1).trimmed();
    const QString field =
        subject.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('.'), -1).section(QLatin1Char(','), 0, 0);
    switch (resultCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return EngineError::duplicateKey(field);
    case SQLITE_CONSTRAINT_NOTNULL:
        return EngineError::requiredFieldEmpty(field);
    case SQLITE_CONSTRAINT_CHECK: {
        const QString rule = subject.section(QLatin1Char(':'), 1);
        if (rule == QLatin1String("size"))
            return {EngineError::TextTooLong,
                    QStringLiteral("The text is too long for the field '%1'.").arg(field)};
        if (rule == QLatin1String("nonempty"))
            return EngineError::zeroLengthNotAllowed(field);
        return {EngineError::ConversionFailed,
                QStringLiteral("The value does not fit the field '%1'.").arg(field)};
    }
    default:
        return {EngineError::Generic,
                QStringLiteral("The record breaks a rule of the file: %1.").arg(detail)};
    }
}

} // namespace

EngineError sqliteError(sqlite3* connection, int resultCode)
{
    const QString detail = connection ? QString::fromUtf8(sqlite3_errmsg(connection))
                                      : QString::fromUtf8(sqlite3_errstr(resultCode));
    // With a connection, its own last error replaces the code passed in, so this has to be called
    // before another SQLite call on that connection changes it.
    if (connection)
        resultCode = sqlite3_extended_errcode(connection);
    // The low byte is the primary code and the rest tells the kind: 2067,
    // SQLITE_CONSTRAINT_UNIQUE, gives 19, SQLITE_CONSTRAINT. constraintError gets the whole code,
    // since it tells the kinds apart.
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
        return constraintError(resultCode, detail);
    case SQLITE_NOTADB:
        return EngineError::notOurDatabase();
    case SQLITE_CORRUPT:
        return EngineError::fileDamaged();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {EngineError::FileLocked,
                QStringLiteral("The file is in use by another program; try again later.")};
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return {EngineError::CannotOpen, QStringLiteral("The file cannot be written to.")};
    case SQLITE_CANTOPEN:
        return {EngineError::CannotOpen,
                QStringLiteral("The file cannot be opened for reading and writing.")};
    case SQLITE_FULL:
        return {EngineError::DiskFull, QStringLiteral("There is not enough space on the disk.")};
    case SQLITE_IOERR:
        return {EngineError::DiskError,
                QStringLiteral("The disk could not be read or written (%1).").arg(detail)};
    default:
        return {EngineError::Generic, QStringLiteral("The database engine failed: %1.").arg(detail)};
    }
}

namespace {

// True when the next number of `table` would pass the largest key SQLite can give: the highest it
// has handed out, or the highest key stored, is that largest key.
bool numbersUsedUp(sqlite3* connection, const QString& table)
{
    try {
        // Each coalesce turns a missing number into 0, because SQLite's max of two values is null
        // when either is null. The name is bound as a value in one place and quoted in the other,
        // where SQL takes no parameter.
        Statement highest(
            connection, QStringLiteral("SELECT max(coalesce((SELECT max(seq) FROM sqlite_sequence WHERE name "
                                       "= ?1), 0), coalesce((SELECT max(rowid) FROM %1), 0))")
                            .arg(quotedIdentifier(table)));
        highest.bind(1, table);
        return highest.step() && highest.integer(0) == std::numeric_limits<qint64>::max();
    } catch (const EngineError&) {
        // If the query itself fails, for instance because the file has no sqlite_sequence table,
        // the answer is no and the caller passes on the first error.
        return false;
    }
}

} // namespace

void stepInsert(Statement& statement, sqlite3* connection, const QString& table)
{
    try {
        statement.step();
    } catch (const EngineError& error) {
        // The extra query runs only after a full-disk error. Statement::step has already reset the
        // failed insert by then.
        if (error.number() == EngineError::DiskFull && numbersUsedUp(connection, table))
            throw EngineError::numbersUsedUp(table);
        throw;
    }
}

Statement::Statement(sqlite3* connection, const QString& sql) : m_connection(connection)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in `sql` is compiled; the null last argument means that text after
    // it is not reported.
    const int rc =
        sqlite3_prepare_v2(connection, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    m_statement.reset(statement);
    if (rc != SQLITE_OK)
        throw sqliteError(connection, rc);
}

// SQLite refuses to bind a statement that has been stepped and not reset. A variant that holds an
// empty QString is not null, so it is bound as empty text.
Statement& Statement::bind(int index, const QVariant& value)
{
    sqlite3_stmt* s = m_statement.get();
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(s, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(s, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(s, index, value.toDouble());
            break;
        default: {
            // Types not listed above are stored as their text, a QDate as "2024-05-01" for
            // example. SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone at the end of
            // this block.
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw sqliteError(m_connection, rc);
    return *this;
}

Statement& Statement::bindPacked(int index, QByteArrayView value)
{
    const int rc = packed::bind(m_statement.get(), index, value);
    if (rc != SQLITE_OK)
        throw sqliteError(m_connection, rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is built first, while the connection still holds the failure's message. The reset
    // then ends the failed run; the bound values stay.
    EngineError error = sqliteError(m_connection, rc);
    sqlite3_reset(m_statement.get());
    throw error;
}

QVariant Statement::column(int index) const
{
    sqlite3_stmt* s = m_statement.get();
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(s, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, index);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, index)),
                                 sqlite3_column_bytes(s, index));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, index)),
                          sqlite3_column_bytes(s, index));
    default:
        return {};
    }
}

RawRows::Cell RawRows::cellOf(sqlite3_stmt* s, int i)
{
    // The type is asked for before any value is read, since reading a column as another type may
    // convert it and make its type meaningless.
    Cell cell{sqlite3_column_type(s, i), 0, {0}};
    switch (cell.type) {
    case SQLITE_INTEGER:
        cell.integer = sqlite3_column_int64(s, i);
        break;
    case SQLITE_FLOAT:
        cell.real = sqlite3_column_double(s, i);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        cell.bytes = static_cast<const char*>(cell.type == SQLITE_TEXT
                                                  ? static_cast<const void*>(sqlite3_column_text(s, i))
                                                  : sqlite3_column_blob(s, i));
        cell.size = sqlite3_column_bytes(s, i);
        break;
    default:
        break;
    }
    return cell;
}

void Statement::appendRow(RawRows& rows) const
{
    sqlite3_stmt* s = m_statement.get();
    const int columns = sqlite3_column_count(s);
    rows.m_columns = columns;
    rows.m_viewed = false;
    for (int i = 0; i < columns; ++i) {
        RawRows::Cell cell = RawRows::cellOf(s, i);
        if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
            // bytes and offset share the cell's union, so the pointer is saved before the offset
            // overwrites it. Offsets are kept because m_bytes may move as it grows: the texts
            // "abc" and "de" get offsets 0 and 3 in "abcde".
            const char* bytes = cell.bytes;
            cell.offset = rows.m_bytes.size();
            rows.m_bytes.resize(cell.offset + cell.size);
            std::memcpy(rows.m_bytes.data() + cell.offset, bytes, static_cast<size_t>(cell.size));
        }
        rows.m_cells.push_back(cell);
    }
}

void Statement::viewRow(RawRows& rows) const
{
    sqlite3_stmt* s = m_statement.get();
    // A view holds one row, at index 0; rows gathered earlier are dropped.
    rows.clear();
    rows.m_columns = sqlite3_column_count(s);
    rows.m_viewed = true;
    for (int i = 0; i < rows.m_columns; ++i)
        rows.m_cells.push_back(RawRows::cellOf(s, i));
}

void Statement::appendPacked(QByteArray& bytes, int index) const
{
    packed::appendColumn(bytes, m_statement.get(), index);
}

void RawRows::reserve(qsizetype rows, int columns)
{
    // Room for the cells only: 4096 rows of 5 columns reserve 20480. m_bytes grows as texts and
    // blobs arrive.
    m_cells.reserve(static_cast<size_t>(rows * columns));
}

void RawRows::clear()
{
    // m_columns and m_viewed keep their old values until the next row sets them; with no cells
    // size() is 0 either way.
    m_cells.clear();
    m_bytes.resize(0); // keeps the capacity for the next block
}

QVariant RawRows::value(qsizetype row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.type) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(c.integer);
    case SQLITE_FLOAT:
        return c.real;
    case SQLITE_TEXT:
        return QString::fromUtf8(data(c), c.size);
    case SQLITE_BLOB:
        return QByteArray(data(c), c.size);
    default:
        return {};
    }
}

qint64 RawRows::integer(qsizetype row, int column) const
{
    const Cell& c = cell(row, column);
    // Nothing is converted: a number stored as text gives 0 here, while Statement::integer lets
    // SQLite convert "12" to 12.
    return c.type == SQLITE_INTEGER ? c.integer : 0;
}

std::optional<QByteArrayView> RawRows::text(qsizetype row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.type != SQLITE_TEXT)
        return std::nullopt;
    return QByteArrayView(data(c), c.size);
}

bool RawRows::isNull(qsizetype row, int column) const
{
    return cell(row, column).type == SQLITE_NULL;
}

qint64 Statement::integer(int index) const
{
    return sqlite3_column_int64(m_statement.get(), index);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

void Statement::reset()
{
    sqlite3_reset(m_statement.get());
    // A reset alone would keep the old values, and a parameter left unbound in the next run would
    // silently reuse one; cleared, it is null.
    sqlite3_clear_bindings(m_statement.get());
}

QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    // A quote inside the name is doubled, so it cannot end the identifier early: 5" box becomes
    // "5"" box".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString jsonKeyList(const std::vector<qint64>& keys)
{
    QString list(QLatin1Char('['));
    for (const qint64 key : keys) {
        // A length above 1 means a key already follows the bracket. Keys 3 and 7 give [3,7]; no
        // keys give [], which selects no row.
        if (list.size() > 1)
            list.append(QLatin1Char(','));
        list.append(QString::number(key));
    }
    return list + QLatin1Char(']');
}

QString foldedEquals(const QString& column, const QString& lengthPlaceholder, const QString& foldPlaceholder)
{
    // One arg call fills in all the places in a single pass, so a "%2" within a column name is
    // left as it is.
    return QStringLiteral("length(%1) = %2 AND snip_fold(%1) = %3")
        .arg(column, lengthPlaceholder, foldPlaceholder);
}
