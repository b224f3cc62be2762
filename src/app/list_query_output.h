#pragma once

#include "state/query_output.h"

#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QListView;
class QProgressBar;
class QueryLinesModel;
class QTabWidget;
class QWidget;
class WidestLineDelegate;

// The query output over the list box and the progress bar of the " Query Output" tab. The list
// shows a QueryLinesModel, which keeps the lines compactly. Lines and progress are gathered and
// shown in one go: during a long command whenever keepAlive() finds the last showing a keep-alive
// interval ago, and at the latest once the command returns to the event loop, so a walk over
// 100,000 records does not repaint 100,000 times. Every line is as wide as the widest, so the list
// scrolls sideways to the end of each. Lines that report changes show once the changes are
// committed (commitBeforeShowing()).
class ListQueryOutput final : public QObject, public QueryOutput
{
    Q_OBJECT
public:
    // Often enough that the bar of a search of a third of a second moves with it.
    static constexpr std::chrono::milliseconds defaultKeepAliveInterval{25};
    // The lines shown while a command runs, at least; the rest follow once it has ended.
    static constexpr int firstLinesShown = 4096;

    ListQueryOutput(QTabWidget* tabs, int tabIndex, QListView* lstQuery, QProgressBar* ProgressBar1,
                    QWidget* window, std::chrono::milliseconds keepAliveInterval = defaultKeepAliveInterval);

    // The lines the list holds.
    const QueryLinesModel& lines() const { return *m_lines; }

    void present() override;
    void clear() override;
    void addLine(const QString& line) override;
    void setProgressMaximum(qint32 maximum) override;
    void advanceProgress(qint32 steps) override;
    void keepAlive() override;
    void commitBeforeShowing(std::function<void()> commitChanges) override;

private:
    enum class Show
    {
        All,
        First // only while the list shows fewer than its first lines
    };
    void showGathered(Show show);
    void showLater();

    QTabWidget* m_tabs;
    int m_tabIndex;
    std::chrono::milliseconds m_keepAliveInterval;
    QueryLinesModel* m_lines;
    WidestLineDelegate* m_lineWidths;
    QProgressBar* m_progress;
    QWidget* m_window;
    std::function<void()> m_commitChanges;
    qint32 m_position = 0;
    bool m_showQueued = false;
    bool m_keepingAlive = false;
    bool m_showDeferred = false; // the show queued for the end of the command ran during a keep-alive
    bool m_painted = false;      // by present(), with nothing written since
    QElapsedTimer m_sinceShown;
};
