/*
 * Packs SQLite values one after another into a byte array and reads them back. Each value is a
 * type byte followed by what the type needs: a number of variable length for an integer, the raw
 * bytes of a double, a size and the bytes for a text or blob, nothing for null. valueSize() tells
 * where the next value starts, while bind() and text() unpack a single one. The readers need a
 * view that begins at a type byte and holds the whole value.
 */
#include "data/packed_values.h"

#include <cstring>
#include <sqlite3.h>

namespace {

// Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC 0x02, and 0 still takes one byte.
void appendNumber(QByteArray& bytes, quint64 number)
{
    do {
        const auto low = static_cast<char>(number & 0x7f);
        number >>= 7;
        bytes.append(number ? static_cast<char>(low | 0x80) : low);
    } while (number);
}

// The number at `at`, moving `at` past it.
quint64 readNumber(QByteArrayView bytes, qsizetype& at)
{
    quint64 number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<quint8>(bytes[at++]);
        number |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

// Small negative integers stay small: 0, -1, 1, -2 ... become 0, 1, 2, 3 ...
quint64 zigzag(qint64 value)
{
    // The right shift gives all ones for a negative value and 0 otherwise, so -64 to 63 fit in one
    // byte of appendNumber().
    return (static_cast<quint64>(value) << 1) ^ static_cast<quint64>(value >> 63);
}

qint64 unzigzag(quint64 number)
{
    return static_cast<qint64>(number >> 1) ^ -static_cast<qint64>(number & 1);
}

} // namespace

namespace packed {

void appendColumn(QByteArray& bytes, sqlite3_stmt* statement, int column)
{
    appendValue(bytes, sqlite3_column_value(statement, column));
}

void appendValue(QByteArray& bytes, sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    bytes.append(static_cast<char>(type));
    switch (type) {
    case SQLITE_INTEGER:
        appendNumber(bytes, zigzag(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        // The double keeps the machine's own byte order, so the bytes can be read back only where
        // that order is the same.
        bytes.append(reinterpret_cast<const char*>(&real), sizeof real);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                               : sqlite3_value_blob(value);
        // Asked for after the text, since sqlite3_value_text() may convert the value to UTF-8 and
        // so change its size.
        const int size = sqlite3_value_bytes(value);
        appendNumber(bytes, static_cast<quint64>(size));
        bytes.append(static_cast<const char*>(data), size);
        break;
    }
    default:
        break;
    }
}

// Counts the type byte too: the text "tea" takes 5 bytes, one for the type, one for the size and
// three for the letters; a null takes 1.
qsizetype valueSize(QByteArrayView bytes)
{
    qsizetype at = 1;
    switch (bytes[0]) {
    case SQLITE_INTEGER:
        readNumber(bytes, at);
        return at;
    case SQLITE_FLOAT:
        return at + static_cast<qsizetype>(sizeof(double));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto size = static_cast<qsizetype>(readNumber(bytes, at));
        return at + size;
    }
    default:
        return at;
    }
}

int bind(sqlite3_stmt* statement, int index, QByteArrayView value)
{
    qsizetype at = 1;
    switch (value[0]) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, index, unzigzag(readNumber(value, at)));
    case SQLITE_FLOAT: {
        double real = 0;
        // Copied because a packed double may start at any address, aligned or not.
        std::memcpy(&real, value.data() + at, sizeof real);
        return sqlite3_bind_double(statement, index, real);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto size = static_cast<int>(readNumber(value, at));
        if (value[0] == SQLITE_TEXT)
            return sqlite3_bind_text(statement, index, value.data() + at, size, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT has SQLite make its own copy, so `value` need not outlive the call.
        return sqlite3_bind_blob(statement, index, value.data() + at, size, SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_bind_null(statement, index);
    }
}

std::optional<QString> text(QByteArrayView value)
{
    if (value[0] != SQLITE_TEXT)
        return std::nullopt;
    qsizetype at = 1;
    const auto size = static_cast<qsizetype>(readNumber(value, at));
    return QString::fromUtf8(value.sliced(at, size));
}

} // namespace packed
