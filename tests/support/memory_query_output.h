#pragma once

#include "state/query_output.h"

#include <QStringList>
#include <functional>

// The query output kept in memory, for tests of the commands that write into it.
class MemoryQueryOutput final : public QueryOutput
{
public:
    QStringList lines;
    qint32 maximum = -1;
    qint32 position = 0;
    int presented = 0;
    int keptAlive = 0;
    // Runs after each line is added, so a test can look at the file while a command runs.
    std::function<void(const QString& line)> onLine;

    void present() override { ++presented; }
    void clear() override { lines.clear(); }
    void addLine(const QString& line) override
    {
        lines.append(line);
        if (onLine)
            onLine(line);
    }
    void setProgressMaximum(qint32 max) override
    {
        maximum = max;
        position = 0;
    }
    void advanceProgress(qint32 steps) override { position += steps; }
    void keepAlive() override { ++keptAlive; }
    // What a command set to commit its changes before its lines show; lines here are kept as they
    // are added, so a test runs it where it wants to look at the file.
    std::function<void()> commitChanges;
    void commitBeforeShowing(std::function<void()> commit) override { commitChanges = std::move(commit); }
};
