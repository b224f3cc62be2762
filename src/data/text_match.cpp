/*
 * Tells SQL whether one of several stored values contains a search text, without regard to case or
 * accents. SQLite calls containsFunction, which prepares the needle or finds it kept from an
 * earlier row, and passes the values to holds until one matches. holds compares ASCII values byte
 * by byte and puts others through searchFold first.
 */
#include "data/text_match.h"

#include "data/engine_error.h"
#include "data/sqlite_handles.h"

#include <QByteArray>
#include <memory>
#include <sqlite3.h>

namespace textmatch {

namespace {

// The needle of a statement's run, read from its first argument once.
struct Needle
{
    QString text;
    QByteArray utf8;
    bool ascii;
};

bool isAscii(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (bytes[i] >= 0x80)
            return false;
    }
    return true;
}

unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// An ASCII text folds to its lower case: most stored values are found without a conversion.
bool asciiContains(const unsigned char* text, int count, const QByteArray& needle)
{
    const auto length = static_cast<int>(needle.size());
    // "Ice Cream" and the needle "cream" are tried at starts 0 to 4 and match at 4. A needle
    // longer than the text is never tried; an empty one matches at once.
    for (int start = 0; start + length <= count; ++start) {
        int matched = 0;
        while (matched < length &&
               asciiLower(text[start + matched]) == static_cast<unsigned char>(needle[matched]))
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
}

bool holds(sqlite3_value* value, const Needle& needle)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return false;
    // The text is asked for before its length: a number is converted to text here, and the count
    // is then that text's.
    const unsigned char* text = sqlite3_value_text(value);
    const int count = sqlite3_value_bytes(value);
    // An ASCII text stays ASCII when folded, so it cannot hold a needle with other characters.
    if (isAscii(text, count))
        return needle.ascii && asciiContains(text, count, needle.utf8);
    return searchFold(QString::fromUtf8(reinterpret_cast<const char*>(text), count)).contains(needle.text);
}

void containsFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    std::unique_ptr<Needle> read;
    // SQLite keeps this data only while the first argument is constant; a needle that varies by
    // row is read again.
    const auto* needle = static_cast<const Needle*>(sqlite3_get_auxdata(context, 0));
    if (!needle) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
        read = std::make_unique<Needle>();
        read->utf8 = QByteArray(text ? text : "", sqlite3_value_bytes(arguments[0]));
        read->text = QString::fromUtf8(read->utf8);
        read->ascii = isAscii(reinterpret_cast<const unsigned char*>(read->utf8.constData()),
                              static_cast<int>(read->utf8.size()));
        needle = read.get();
    }
    bool found = false;
    for (int i = 1; i < count && !found; ++i)
        found = holds(arguments[i], *needle);
    sqlite3_result_int(context, found ? 1 : 0);
    // Kept for the next rows of the run; SQLite may drop it at once, so it is not used after.
    if (read)
        sqlite3_set_auxdata(context, 0, read.release(),
                            [](void* kept) { delete static_cast<Needle*>(kept); });
}

} // namespace

QString searchFold(const QString& text)
{
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    // "Crème" is now "cre", a combining grave accent and "me"; dropping the accent leaves "creme".
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded;
}

void registerFunctions(sqlite3* connection)
{
    // Direct only: no view or trigger of a file calls it.
    if (sqlite3_create_function_v2(connection, "snip_contains", -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                   containsFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw sqliteError(connection, sqlite3_errcode(connection));
}

} // namespace textmatch
