#pragma once

// Field values packed as SQLite stores them, for what must stay in memory a long time at little
// cost: a type byte, then an integer as a variable-length number, a real as its eight bytes, a
// text or blob as its length and bytes. Two values are the same stored value exactly when their
// packed bytes are equal. Private to the engine layer.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace packed {

// Appends the value of the statement's column `column` of the row it delivered.
void appendColumn(QByteArray& bytes, sqlite3_stmt* statement, int column);
// Appends the value.
void appendValue(QByteArray& bytes, sqlite3_value* value);
// The number of bytes of the value `bytes` begins with.
qsizetype valueSize(QByteArrayView bytes);
// Binds the value `value` begins with to the statement's parameter `index`; SQLite's result code.
int bind(sqlite3_stmt* statement, int index, QByteArrayView value);
// The text `value` holds; none for a value of another type.
std::optional<QString> text(QByteArrayView value);

} // namespace packed
