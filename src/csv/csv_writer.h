#pragma once

#include <QByteArray>
#include <QStringList>

// Appends one record in UTF-8 as RFC 4180 writes it, ending in CR LF. A field is put in double
// quotes (its own quotes doubled) when it holds the separator, a quote or a line break, or begins
// or ends with a blank, which some spreadsheets would trim.
void appendCsvRecord(QByteArray& out, const QStringList& fields, char separator = ',');

// The byte-order mark that tells spreadsheets the file is UTF-8.
inline constexpr char csvByteOrderMark[] = "\xEF\xBB\xBF";
