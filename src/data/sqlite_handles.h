#pragma once

// RAII owners of SQLite handles, and a prepared statement bound with Qt values. Private to the
// engine layer: <sqlite3.h> stays out of every header.

#include <QString>
#include <QVariant>
#include <memory>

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

class Statement
{
public:
    Statement(sqlite3* connection, const QString& sql);

    // Binds by position, counting from 1.
    Statement& bind(int index, const QVariant& value);
    // Runs one step; true while it delivers a row.
    bool step();
    QVariant column(int index) const;
    int columnCount() const;
    void reset();

private:
    sqlite3* m_connection;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_statement;
};

QString quotedIdentifier(const QString& name);
