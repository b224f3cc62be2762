#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

// Lines of text kept in UTF-8, a block of lines at a time, with the end of each line in its block
// beside them. Past the first 8 MB of text each full block is deflated: a million lines of a
// report cost a fraction of their characters and four bytes each rather than a string object each,
// while the lines of a smaller report cost no time to deflate. A line of a deflated block is read
// by inflating the block, which is kept until a line of another block is read, so reading lines in
// order inflates each block once. Copies share the blocks until one of them changes.
class CompactLines
{
public:
    CompactLines() = default;
    CompactLines(std::initializer_list<QString> lines);
    CompactLines(const QStringList& lines);

    // Returns whether the line is all ASCII.
    bool append(QStringView line);
    void clear();
    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    QString at(qsizetype index) const;
    QStringList toStringList() const;

    bool operator==(const CompactLines& other) const;

private:
    const QByteArray& blockText(qsizetype block) const;

    QList<QByteArray> m_blocks;  // the full blocks, deflated from m_plainBlocks on
    qsizetype m_plainBlocks = 0; // the first blocks, kept as they are
    qsizetype m_plainBytes = 0;  // their text
    QByteArray m_open;           // the text of the block being filled
    QList<quint32> m_ends;       // where each line ends in its block's text
    mutable qsizetype m_unpackedBlock = -1;
    mutable QByteArray m_unpacked; // the text of that block
};
