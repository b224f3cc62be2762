/*
 * Splits the bytes of a CSV file into records of decoded fields, without stopping at malformed
 * input. UTF-16 is converted to UTF-8 first, so that a single scanner can work on bytes:
 * separators, quotes and line ends are ASCII and never occur inside a longer UTF-8 sequence. The
 * constructor settles the start and the separator, then each readRecord() call moves one shared
 * position and line counter forward through the field readers. Decoding comes last, field by
 * field, and damage is noted on the record.
 */
#include "csv/csv_reader.h"

#include <QStringDecoder>
#include <array>

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// ASCII without a null byte, which no text holds (UTF-16 read as bytes is full of them).
bool isPlainAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c == 0 || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// No valid UTF-8 holds this byte, so the decoder in appendField() reports an error on it and the
// record gets its invalidText mark.
constexpr char notUtf8 = '\xFF';

// The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9.
// Surrogates must not be passed in; utf8FromUtf16() filters them out.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

QByteArray utf8FromUtf16(QByteArrayView units, bool bigEndian)
{
    auto unitAt = [&units, bigEndian](qsizetype i) -> char32_t {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would spoil the combined unit.
        const auto first = static_cast<unsigned char>(units[i]);
        const auto second = static_cast<unsigned char>(units[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    auto isHigh = [](char32_t u) { return u >= 0xD800 && u < 0xDC00; };
    auto isLow = [](char32_t u) { return u >= 0xDC00 && u < 0xE000; };
    QByteArray out;
    out.reserve(units.size());
    qsizetype i = 0;
    for (; i + 1 < units.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (isHigh(unit) && i + 3 < units.size() && isLow(unitAt(i + 2))) {
            // Each surrogate gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200, which is
            // U+1F600. The extra step below skips the low half.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else if (isHigh(unit) || isLow(unit)) {
            // Only the lone half is used up; the unit after it is read in its own right.
            out.append(notUtf8);
        } else {
            appendUtf8(out, unit);
        }
    }
    if (i < units.size())
        out.append(notUtf8);
    return out;
}

} // namespace

QByteArray csvTextAsUtf8(const QByteArray& file)
{
    if (file.startsWith("\xFF\xFE"))
        return utf8FromUtf16(QByteArrayView(file).sliced(2), false);
    if (file.startsWith("\xFE\xFF"))
        return utf8FromUtf16(QByteArrayView(file).sliced(2), true);
    return file;
}

CsvReader::CsvReader(QByteArrayView text) : m_text(text)
{
    // Left in place, the mark would join the first field name and hide a quote that opens it.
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
        // A doubled quote flips the state twice and so changes nothing, and a line break inside
        // quotes does not end the first line.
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
        // The strict comparison lets the earlier candidate win a tie, and leaves the comma when no
        // candidate occurs at all.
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
    // A line end at the very end of the text therefore adds no empty record, whereas an empty line
    // in between gives a record with one empty field.
    if (m_position >= m_text.size())
        return false;
    // Taken before the fields are read, as line breaks inside quotes move m_line on.
    record.line = m_line;
    for (;;) {
        readField(record);
        if (m_position >= m_text.size())
            return true;
        const char c = m_text[m_position++];
        // The loop reads a field after every separator, even at the end of the text, so "a," gives
        // two fields.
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
    // A quote opens a quoted field only as its first byte; after a leading space it is ordinary
    // text.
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
    // Pieces are joined here because the unquoted text may not exist as one stretch of the input:
    // "a""b"c is gathered as a, a quote, b and c.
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
        // Two quotes in a row stand for one, and the field goes on; any other byte means the quote
        // just passed was the closing one.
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
    // For bytes below 0x80 Latin-1 and UTF-8 agree, so the decoder can be skipped.
    if (isPlainAscii(bytes)) {
        record.fields.append(QString::fromLatin1(bytes));
        return;
    }
    // A zero-width no-break space that begins a field is part of it, not a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString field = decoder.decode(bytes);
    // The null byte needs its own test, since it is valid UTF-8 and raises no decoder error. The
    // flag is only ever added to, so one bad field marks the whole record.
    record.invalidText = record.invalidText || decoder.hasError() || bytes.contains('\0');
    record.fields.append(std::move(field));
}

// Line breaks inside quotes count towards the line numbers of the records that follow.
void CsvReader::countLineBreaks(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // CR LF counts once, at its LF. A CR that ends the chunk counts by itself: a quote or the
        // end of the text follows it, never an LF.
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++m_line;
    }
}
