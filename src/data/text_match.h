#pragma once

#include <QString>

struct sqlite3;

// Finding a text within stored values as a user types it into a search box, without regard to
// letter case or accents: "creme" finds "Crème", "ÉLAN" finds "elan". Letter case folds one
// letter to one, as keys compare ("ß" stays itself).
namespace textmatch {

// The form both sides are compared in: case folded, then decomposed with the accents (combining
// marks) left out.
QString searchFold(const QString& text);

// Registers snip_contains(needle, value, ...) on a connection of ours (never inside a file's
// schema): 1 when one of the values holds the needle, which the caller has put through
// searchFold; a null value holds nothing. EngineError when SQLite refuses it.
void registerFunctions(sqlite3* connection);

} // namespace textmatch
