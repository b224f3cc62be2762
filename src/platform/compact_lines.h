#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

// Lines of text kept in one UTF-8 buffer with the end of each line beside it, so a million lines
// cost their characters and eight bytes each rather than a string object each. Copies share the
// buffer until one of them changes.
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
    QByteArray m_text;
    QList<qsizetype> m_ends; // where each line ends in m_text
};
