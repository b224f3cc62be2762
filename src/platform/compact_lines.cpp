#include "platform/compact_lines.h"

#include <QStringEncoder>

CompactLines::CompactLines(std::initializer_list<QString> lines)
{
    for (const QString& line : lines)
        append(line);
}

CompactLines::CompactLines(const QStringList& lines)
{
    for (const QString& line : lines)
        append(line);
}

bool CompactLines::append(QStringView line)
{
    const qsizetype start = m_text.size();
    // Most lines are ASCII, a byte a character: copied in one pass that notes any other.
    m_text.resize(start + line.size());
    char* out = m_text.data() + start;
    char16_t seen = 0;
    for (QChar c : line) {
        seen |= c.unicode();
        *out++ = static_cast<char>(c.unicode());
    }
    const bool ascii = seen < 0x80;
    if (!ascii) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        m_text.resize(start + utf8.requiredSpace(line.size()));
        char* end = utf8.appendToBuffer(m_text.data() + start, line);
        m_text.resize(end - m_text.constData());
    }
    m_ends.append(m_text.size());
    return ascii;
}

void CompactLines::clear()
{
    m_text.clear();
    m_ends.clear();
}

QString CompactLines::at(qsizetype index) const
{
    const qsizetype start = index == 0 ? 0 : m_ends[index - 1];
    return QString::fromUtf8(m_text.constData() + start, m_ends[index] - start);
}

QStringList CompactLines::toStringList() const
{
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i));
    return lines;
}
