#include "platform/compact_lines.h"

#include <QStringEncoder>

namespace {

// A block of a thousand lines of a report is some 80 KB of text: large enough to deflate well,
// small enough to inflate for each screenful of lines shown.
constexpr qsizetype linesPerBlock = 1024;
// Zlib's quickest level: report lines, dot leaders and repeated names, still deflate to a fifth.
constexpr int packingLevel = 1;
// The text kept as it is before blocks are deflated.
constexpr qsizetype plainBytes = 8 * 1024 * 1024;

} // namespace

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
    const qsizetype start = m_open.size();
    QStringEncoder utf8(QStringEncoder::Utf8);
    m_open.resize(start + utf8.requiredSpace(line.size()));
    const char* end = utf8.appendToBuffer(m_open.data() + start, line);
    m_open.resize(end - m_open.constData());
    const qsizetype bytes = m_open.size() - start;
    m_ends.append(static_cast<quint32>(m_open.size()));
    if (m_ends.size() % linesPerBlock == 0) {
        const bool plain = m_plainBlocks == m_blocks.size() && m_plainBytes + m_open.size() <= plainBytes;
        QByteArray block = plain ? m_open : qCompress(m_open, packingLevel);
        m_open.resize(0); // keeps its room for the next block, unless the plain block took it
        block.squeeze();  // qCompress leaves it the room of the whole text
        m_blocks.append(std::move(block));
        if (plain) {
            m_plainBytes += m_blocks.back().size();
            ++m_plainBlocks;
        }
    }
    return bytes == line.size();
}

// Qt's comparison of two empty lists hands memcmp a null pointer, which it must not get.
bool CompactLines::operator==(const CompactLines& other) const
{
    return size() == other.size() &&
           (isEmpty() ||
            (m_ends == other.m_ends && m_plainBlocks == other.m_plainBlocks && m_blocks == other.m_blocks &&
             QByteArrayView(m_open) == QByteArrayView(other.m_open)));
}

void CompactLines::clear()
{
    m_blocks.clear();
    m_plainBlocks = 0;
    m_plainBytes = 0;
    m_open.clear();
    m_ends.clear();
    m_unpackedBlock = -1;
    m_unpacked.clear();
}

const QByteArray& CompactLines::blockText(qsizetype block) const
{
    if (block == m_blocks.size())
        return m_open;
    if (block < m_plainBlocks)
        return m_blocks[block];
    if (block != m_unpackedBlock) {
        m_unpacked = qUncompress(m_blocks[block]);
        m_unpackedBlock = block;
    }
    return m_unpacked;
}

QString CompactLines::at(qsizetype index) const
{
    const QByteArray& text = blockText(index / linesPerBlock);
    const qsizetype start = index % linesPerBlock == 0 ? 0 : m_ends[index - 1];
    return QString::fromUtf8(text.constData() + start, m_ends[index] - start);
}

QStringList CompactLines::toStringList() const
{
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i));
    return lines;
}
