#pragma once

#include <QByteArrayView>
#include <QStringList>

// The bytes of a CSV file as UTF-8 for the reader: a file that begins with a UTF-16 byte-order
// mark, little- or big-endian (the "Unicode Text" of spreadsheets), is converted and its mark
// dropped; a unit that is half a character, or a last odd byte, becomes a byte that UTF-8 never
// holds, so the reader tells that line as not UTF-8. Any other file is handed back as it is.
QByteArray csvTextAsUtf8(const QByteArray& file);

// Reads comma-separated values as RFC 4180 writes them and as spreadsheets write them: fields in
// double quotes may hold separators, line breaks and doubled quotes; lines end in CR LF, LF or CR;
// the text is UTF-8, with or without a byte-order mark (csvTextAsUtf8() converts UTF-16). The separator is
// the one of comma, semicolon and tab that the first line holds most often outside quotes (spreadsheets write
// a semicolon where the decimal point is a comma). Malformed input never stops the reader: a quote inside an
// unquoted field and text after a closing quote are taken as they stand, and a quote left open runs to the
// end of the text and marks its record.
class CsvReader
{
public:
    struct Record
    {
        qsizetype line = 0; // the line the record begins on, counting from 1
        QStringList fields;
        bool unclosedQuote = false; // a quoted field runs to the end of the text
        bool invalidText = false;   // a field holds bytes that are not UTF-8 text, a null byte included
    };

    // `text` must outlive the reader.
    explicit CsvReader(QByteArrayView text);

    char separator() const { return m_separator; }
    // Reads the next record into `record`; false after the last one.
    bool readRecord(Record& record);
    // How far the reader has come, in bytes of the text.
    qsizetype position() const { return m_position; }

private:
    void readField(Record& record);
    void readQuotedField(Record& record);
    void appendField(Record& record, QByteArrayView bytes);
    void countLineBreaks(QByteArrayView bytes);
    static char detectSeparator(QByteArrayView text);

    QByteArrayView m_text;
    qsizetype m_position = 0;
    qsizetype m_line = 1;
    char m_separator = ',';
    QByteArray m_quoted; // the field being unquoted
};
