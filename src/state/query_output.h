#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class BatchedWrites;

// The query output list and its progress bar. The search, the clearing of in-use marks, the
// expiration check and the purge write their lines through it.
class QueryOutput
{
public:
    virtual ~QueryOutput();
    // Brings the list into view and paints the window at once, before a long command begins.
    virtual void present() = 0;
    virtual void clear() = 0;
    virtual void addLine(const QString& line) = 0;
    // Sets the progress bar's maximum and puts its position back to 0.
    virtual void setProgressMaximum(qint32 maximum) = 0;
    virtual void advanceProgress(qint32 steps) = 0;
    // Called often during a long command: lets the window repaint and show the lines and the
    // progress so far, at most every few tens of milliseconds. The user's input waits until the
    // command has ended, so no other command starts meanwhile.
    virtual void keepAlive() = 0;
    // While set, lines that are about to show first run `commitChanges`, and wait should it
    // throw; empty stops that.
    virtual void commitBeforeShowing(std::function<void()> commitChanges) = 0;
};

// While it lives, the lines of a command show only once the changes they report are committed, so
// that a crash or a kill never takes back a change the user has seen reported.
class LinesAfterCommit
{
public:
    LinesAfterCommit(QueryOutput& output, BatchedWrites& writes);
    ~LinesAfterCommit();
    LinesAfterCommit(const LinesAfterCommit&) = delete;
    LinesAfterCommit& operator=(const LinesAfterCommit&) = delete;

private:
    QueryOutput& m_output;
};
