// The CSV reader on any bytes: it always comes to the end, each record begins where the line
// breaks before it say, and every record it reads, written again by the CSV writer with the
// same separator, reads back equal, field for field, as a well-formed record.

#include "data/csv_reader.h"
#include "data/csv_writer.h"
#include "fuzz_checks.h"

namespace {

using Records = QList<QStringList>;

[[noreturn]] void broken(const char* invariant, const QString& detail)
{
    fuzz::broken(invariant, QLocale::c(), detail);
}

// CR LF, LF and CR each end a line.
qsizetype lineBreaks(const QStringList& fields)
{
    qsizetype breaks = 0;
    for (const QString& field : fields) {
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (field[i] == QLatin1Char('\n') ||
                (field[i] == QLatin1Char('\r') &&
                 (i + 1 == field.size() || field[i + 1] != QLatin1Char('\n'))))
                ++breaks;
        }
    }
    return breaks;
}

// Reads every record, checking the reader's progress and line numbers; `firstLine` is the line
// the first record begins on.
Records readAll(QByteArrayView text, qsizetype firstLine, bool wellFormed)
{
    CsvReader reader(text);
    if (reader.separator() != ',' && reader.separator() != ';' && reader.separator() != '\t')
        broken("the separator is a comma, a semicolon or a tab", QString::fromLatin1(text));
    Records records;
    CsvReader::Record record;
    qsizetype line = firstLine;
    qsizetype position = reader.position();
    while (reader.readRecord(record)) {
        if (reader.position() <= position)
            broken("each record moves the reader on", QString::fromLatin1(text));
        position = reader.position();
        if (record.line != line)
            broken("a record begins on the line its predecessors end on",
                   QStringLiteral("record %1 on line %2, expected %3")
                       .arg(records.size())
                       .arg(record.line)
                       .arg(line));
        if (wellFormed && (record.unclosedQuote || record.invalidText))
            broken("a written record reads back well-formed", record.fields.join(QLatin1Char('|')));
        line += 1 + lineBreaks(record.fields);
        records.append(record.fields);
        if (records.size() > text.size() + 1)
            broken("no more records than bytes", QString());
    }
    if (reader.position() != text.size())
        broken("the reader comes to the end of the text", QString::number(reader.position()));
    return records;
}

QString joined(const Records& records)
{
    QStringList lines;
    for (const QStringList& fields : records)
        lines.append(QLatin1Char('[') + fields.join(QStringLiteral("][")) + QLatin1Char(']'));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    const Records records = readAll(text, 1, false);

    // A first line of one separator, as a header line would, makes the reader take that separator.
    const char separator = CsvReader(text).separator();
    QByteArray written(1, separator);
    written.append("\r\n");
    for (const QStringList& fields : records)
        appendCsvRecord(written, fields, separator);
    Records reread = readAll(written, 1, true);
    if (reread.isEmpty() || reread.takeFirst() != QStringList{QString(), QString()})
        broken("the separator line reads as two empty fields", QString::fromUtf8(written));
    if (reread != records)
        broken("a record written again reads back equal",
               joined(records) + QStringLiteral("\n---\n") + joined(reread));
    return 0;
}
