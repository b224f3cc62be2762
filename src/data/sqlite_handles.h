#pragma once

// RAII owners of SQLite handles, and a prepared statement bound with Qt values. Private to the
// engine layer: <sqlite3.h> stays out of every header.

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class EngineError;

struct ConnectionCloser
{
    void operator()(sqlite3* connection) const noexcept;
};
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const noexcept;
};

// The engine error for a failed SQLite call, from its result code and the connection's message.
EngineError sqliteError(sqlite3* connection, int resultCode);

class Statement;

// Runs the insert `statement` into `table`, whose key SQLite numbers. SQLite reports a table whose
// numbers have reached the largest as a full disk: that is told apart here.
void stepInsert(Statement& statement, sqlite3* connection, const QString& table);

// A connection to the file with SQLite's `flags` (SQLITE_OPEN_READONLY ...), extended result codes
// and a short wait on a file that another connection is writing; EngineError when it fails. The
// file's schema is not trusted (a view or trigger calls no function that SQLite does not know to
// be harmless) and SQL cannot damage the file (defensive mode: no writable schema, no journal
// turned off).
ConnectionHandle openConnection(const QString& fileName, int flags);
// The same by an SQLite URI, which carries `parameters` ("immutable=1").
ConnectionHandle openUri(const QString& fileName, const QString& parameters, int flags);
// A file read through SQLite's own file layer. Closing a descriptor drops every POSIX lock the
// process holds on the file, SQLite's included; SQLite's layer keeps the descriptor open while
// any connection of the process holds a lock on the file, so this reads a data file the program
// has open without harm. EngineError when the file cannot be opened or read.
class SqliteFileReader
{
public:
    explicit SqliteFileReader(const QString& fileName);
    ~SqliteFileReader();
    SqliteFileReader(const SqliteFileReader&) = delete;
    SqliteFileReader& operator=(const SqliteFileReader&) = delete;

    qint64 size() const;
    // Up to `length` bytes from `offset`; fewer at the end of the file.
    QByteArray read(qint64 offset, qint64 length) const;

private:
    struct Opened;
    std::unique_ptr<Opened> m_opened;
};

// Rows of a result kept as SQLite delivered them: a value becomes a QVariant only when it is read,
// so a block read ahead costs little more than the steps themselves.
class RawRows
{
public:
    void clear();
    // Makes room for `rows` rows of `columns` columns, so reading a block moves nothing.
    void reserve(qsizetype rows, int columns);
    qsizetype size() const { return m_columns == 0 ? 0 : static_cast<qsizetype>(m_cells.size()) / m_columns; }
    QVariant value(qsizetype row, int column) const;
    qint64 integer(qsizetype row, int column) const;
    // The UTF-8 bytes of a text value; none for a value of another type.
    std::optional<QByteArrayView> text(qsizetype row, int column) const;
    bool isNull(qsizetype row, int column) const;

private:
    friend class Statement;
    struct Cell
    {
        int type;
        int size; // of a text or a blob, in bytes
        union {
            qint64 integer;
            double real;
            qsizetype offset;  // of a text or a blob in m_bytes
            const char* bytes; // of a text or a blob of a viewed row
        };
    };
    const Cell& cell(qsizetype row, int column) const
    {
        return m_cells[static_cast<size_t>(row * m_columns + column)];
    }

    // Where the text or blob of the cell begins.
    const char* data(const Cell& c) const { return m_viewed ? c.bytes : m_bytes.constData() + c.offset; }
    // The cell of the statement's column, its text or blob left where SQLite keeps it.
    static Cell cellOf(sqlite3_stmt* statement, int column);

    int m_columns = 0;
    bool m_viewed = false; // a row of Statement::viewRow
    std::vector<Cell> m_cells;
    QByteArray m_bytes;
};

class Statement
{
public:
    Statement(sqlite3* connection, const QString& sql);

    // Binds by position, counting from 1.
    Statement& bind(int index, const QVariant& value);
    // Binds the value packed at the front of `value` (packed_values.h).
    Statement& bindPacked(int index, QByteArrayView value);
    // Runs one step; true while it delivers a row.
    bool step();
    QVariant column(int index) const;
    qint64 integer(int index) const;
    // Appends the row the last step delivered.
    void appendRow(RawRows& rows) const;
    // Makes `rows` the row the last step delivered, its texts and blobs read where SQLite keeps
    // them: valid until the next step or reset, and no copy made.
    void viewRow(RawRows& rows) const;
    // Appends the column's value, packed (packed_values.h).
    void appendPacked(QByteArray& bytes, int index) const;
    int columnCount() const;
    void reset();

private:
    sqlite3* m_connection;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_statement;
};

QString quotedIdentifier(const QString& name);
// Row keys as a JSON array, bound as the text of `rowid IN (SELECT value FROM json_each(?))`.
QString jsonKeyList(const std::vector<qint64>& keys);
// A condition that the column's Unicode case fold equals the folded text bound to
// `foldPlaceholder`; the length bound to `lengthPlaceholder` (in characters) is tested first, since
// it is cheap in SQLite and a case fold keeps the number of characters.
QString foldedEquals(const QString& column, const QString& lengthPlaceholder, const QString& foldPlaceholder);
