// The CSV reader on any bytes: it always comes to the end, each record begins on the line the
// line breaks before it say, and every record it reads, written again by the CSV writer with
// the same separator, reads back equal, field for field, as a well-formed record. Records are
// checked one at a time, so that no run holds a whole file's records at once. The bytes as a
// file read for importing: UTF-16 after its byte-order mark converts to the UTF-8 of Qt's own
// decoder where it is whole characters, and to no valid UTF-8 where it is not; other bytes stay.

#include "csv/csv_reader.h"
#include "csv/csv_writer.h"
#include "fuzz_checks.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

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

QString shown(const QStringList& fields)
{
    return QLatin1Char('[') + fields.join(QStringLiteral("][")) + QLatin1Char(']');
}

// The record written after a line of one separator, as a header line would stand before it,
// which makes the reader take that separator.
void checkWrittenAgain(const QStringList& fields, char separator)
{
    QByteArray written(1, separator);
    written.append("\r\n");
    appendCsvRecord(written, fields, separator);
    CsvReader reader(written);
    CsvReader::Record header;
    CsvReader::Record record;
    const bool readBack = reader.separator() == separator && reader.readRecord(header) &&
                          header.fields == QStringList{QString(), QString()} && reader.readRecord(record) &&
                          !reader.readRecord(header);
    if (!readBack || record.fields != fields)
        broken("a record written again reads back equal",
               shown(fields) + QStringLiteral("\n") + shown(record.fields));
    // A null character is no text: the reader marks the record that holds one.
    const bool holdsNull = std::any_of(fields.begin(), fields.end(),
                                       [](const QString& field) { return field.contains(QChar::Null); });
    if (record.unclosedQuote || record.invalidText != holdsNull || record.line != 2)
        broken("a record written again reads back well-formed", shown(fields));
}

void checkUtf16Conversion(QByteArrayView input)
{
    const QByteArray file = input.toByteArray();
    const QByteArray converted = csvTextAsUtf8(file);
    const bool little = file.startsWith("\xFF\xFE");
    if (!little && !file.startsWith("\xFE\xFF")) {
        if (converted != file)
            broken("a file without a UTF-16 mark stays as it is", QString::number(file.size()));
        return;
    }
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(input.sliced(2));
    const bool whole = !decoder.hasError() && input.size() % 2 == 0 && decoded.isValidUtf16();
    if (whole ? converted != decoded.toUtf8() : QByteArrayView(converted).isValidUtf8())
        broken("UTF-16 converts to the UTF-8 of its characters, or to no UTF-8 where it is not whole",
               QString::number(file.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    checkUtf16Conversion(text);
    CsvReader reader(text);
    const char separator = reader.separator();
    if (separator != ',' && separator != ';' && separator != '\t')
        broken("the separator is a comma, a semicolon or a tab", QString(QLatin1Char(separator)));
    CsvReader::Record record;
    qsizetype line = 1;
    qsizetype position = reader.position();
    while (reader.readRecord(record)) {
        if (reader.position() <= position)
            broken("each record moves the reader on", QString::number(position));
        position = reader.position();
        if (record.line != line)
            broken("a record begins on the line its predecessors end on",
                   QStringLiteral("line %1, expected %2").arg(record.line).arg(line));
        line += 1 + lineBreaks(record.fields);
        checkWrittenAgain(record.fields, separator);
    }
    if (reader.position() != text.size())
        broken("the reader comes to the end of the text", QString::number(reader.position()));
    return 0;
}
