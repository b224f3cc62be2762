/*
 * Splits a byte buffer into records by moving one cursor, m_position, forward through it. The
 * constructor steps over a byte-order mark and settles the separator; readRecord() then alternates
 * between readField(), which stops on a separator, a line end or the end of the text, and taking
 * in that one stop. Fields are cut as bytes and decoded only in appendField(), which works because
 * UTF-8 never uses the separator, quote or line end bytes inside a longer character. m_line
 * advances both at record ends and for breaks within quotes.
 */
#include "data/csv_reader.h"

#include <QStringDecoder>
#include <array>

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

CsvReader::CsvReader(QByteArrayView text) : m_text(text)
{
    if (m_text.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
    m_separator = detectSeparator(m_text.sliced(m_position));
}

// Counts the candidates on the first line, outside quotes; a comma wins a tie.
char CsvReader::detectSeparator(QByteArrayView text)
{
    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isLineEnd(c))
            break;
        else if (!quoted) {
            for (size_t i = 0; i < candidates.size(); ++i)
                counts[i] += c == candidates[i];
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        // Strictly greater, so the earlier candidate keeps a tie: with 1 comma, 3 semicolons and 3
        // tabs the semicolon is taken.
        if (counts[i] > counts[best])
            best = i;
    }
    return candidates[best];
}

bool CsvReader::readRecord(Record& record)
{
    record.fields.clear();
    record.unclosedQuote = false;
    record.invalidText = false;
    // A line end that closes the text begins no further record: "a\n" gives one record, not two.
    if (m_position >= m_text.size())
        return false;
    record.line = m_line;
    for (;;) {
        // Runs even at the end of the text, so "a," yields two fields, the second empty; a blank
        // line yields one empty field.
        readField(record);
        if (m_position >= m_text.size())
            return true;
        const char c = m_text[m_position++];
        if (c == m_separator)
            continue;
        // A line end: CR LF, LF or CR.
        if (c == '\r' && m_position < m_text.size() && m_text[m_position] == '\n')
            ++m_position;
        ++m_line;
        return true;
    }
}

void CsvReader::readField(Record& record)
{
    if (m_position < m_text.size() && m_text[m_position] == '"') {
        readQuotedField(record);
        return;
    }
    const qsizetype start = m_position;
    while (m_position < m_text.size() && m_text[m_position] != m_separator && !isLineEnd(m_text[m_position]))
        ++m_position;
    appendField(record, m_text.sliced(start, m_position - start));
}

// From the opening quote to the closing one, then whatever stands before the next separator or
// line end.
void CsvReader::readQuotedField(Record& record)
{
    m_quoted.clear();
    ++m_position;
    for (;;) {
        const qsizetype quote = m_text.indexOf('"', m_position);
        const qsizetype end = quote < 0 ? m_text.size() : quote;
        const QByteArrayView chunk = m_text.sliced(m_position, end - m_position);
        countLineBreaks(chunk);
        m_quoted.append(chunk);
        if (quote < 0) {
            m_position = m_text.size();
            record.unclosedQuote = true;
            break;
        }
        m_position = quote + 1;
        // Two quotes in a row stand for one: "a""b"x is gathered as a, then a quote, then b, then
        // the x after the closing quote.
        if (m_position < m_text.size() && m_text[m_position] == '"') {
            m_quoted.append('"');
            ++m_position;
            continue;
        }
        const qsizetype rest = m_position;
        while (m_position < m_text.size() && m_text[m_position] != m_separator &&
               !isLineEnd(m_text[m_position]))
            ++m_position;
        m_quoted.append(m_text.sliced(rest, m_position - rest));
        break;
    }
    appendField(record, m_quoted);
}

void CsvReader::appendField(Record& record, QByteArrayView bytes)
{
    // ASCII bytes read the same in Latin-1 and UTF-8, so such a field needs no decoder.
    if (isAscii(bytes)) {
        record.fields.append(QString::fromLatin1(bytes));
        return;
    }
    // A zero-width no-break space that begins a field is part of it, not a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString field = decoder.decode(bytes);
    record.invalidText = record.invalidText || decoder.hasError();
    record.fields.append(std::move(field));
}

// Line breaks inside quotes count towards the line numbers of the records that follow.
void CsvReader::countLineBreaks(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // CR LF counts once, at its LF. A CR that ends the chunk counts by itself, since a quote
        // or the end of the text follows it.
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++m_line;
    }
}
