#pragma once

#include <QProcess>
#include <QString>

// Another process of the program in the middle of writing a file: it has made the part of
// `target` and holds it until it is stopped, or killed, which leaves the part as a killed export
// leaves it.
class PartHolder
{
public:
    explicit PartHolder(const QString& target);
    ~PartHolder();
    PartHolder(const PartHolder&) = delete;
    PartHolder& operator=(const PartHolder&) = delete;

    // The part it writes; empty when it could not make one.
    const QString& partName() const { return m_partName; }
    void kill();

private:
    QProcess m_process;
    QString m_partName;
};
