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

// A line of ASCII characters takes a byte for each, and only such a line does: any other
// character takes two bytes or more.
bool CompactLines::append(QStringView line)
{
    const qsizetype start = m_text.size();
    QStringEncoder utf8(QStringEncoder::Utf8);
    m_text.resize(start + utf8.requiredSpace(line.size()));
    const char* end = utf8.appendToBuffer(m_text.data() + start, line);
    m_text.resize(end - m_text.constData());
    m_ends.append(m_text.size());
    return m_text.size() - start == line.size();
}

// Qt's comparison of two empty lists hands memcmp a null pointer, which it must not get.
bool CompactLines::operator==(const CompactLines& other) const
{
    return size() == other.size() &&
           (isEmpty() || (m_ends == other.m_ends && QByteArrayView(m_text) == QByteArrayView(other.m_text)));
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
