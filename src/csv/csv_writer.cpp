/*
 * Turns a list of fields into one CSV record appended to the caller's byte buffer, quoting a field
 * only when its text would otherwise be misread.
 */
#include "csv/csv_writer.h"

namespace {

bool needsQuotes(const QString& field, char separator)
{
    // front() and back() need a character, so the empty field is settled first; it is written as
    // nothing at all.
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\r' || u == u'\n' || u == static_cast<char16_t>(separator))
            return true;
    }
    return false;
}

} // namespace

void appendCsvRecord(QByteArray& out, const QStringList& fields, char separator)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(separator);
        const QString& field = fields[i];
        if (!needsQuotes(field, separator)) {
            out.append(field.toUtf8());
            continue;
        }
        out.append('"');
        out.append(QString(field).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8());
        out.append('"');
    }
    out.append("\r\n");
}
