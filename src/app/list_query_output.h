#pragma once

#include "state/query_output.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <chrono>

class QListWidget;
class QProgressBar;
class QTabWidget;
class QWidget;
class WidestLineDelegate;

// The query output over the list box and the progress bar of the " Query Output" tab. Lines and
// progress are gathered and shown in one go: during a long command whenever keepAlive() finds
// the last showing a keep-alive interval ago, and at the latest once the command returns to the event loop,
// so a walk over 100,000 records does not repaint 100,000 times. Every line is as wide as the
// widest, so the list scrolls sideways to the end of each. Lines that report changes show once
// the changes are committed (commitBeforeShowing()).
class ListQueryOutput final : public QObject, public QueryOutput
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultKeepAliveInterval{50};

    ListQueryOutput(QTabWidget* tabs, int tabIndex, QListWidget* lstQuery, QProgressBar* ProgressBar1,
                    QWidget* window, std::chrono::milliseconds keepAliveInterval = defaultKeepAliveInterval);

    void present() override;
    void clear() override;
    void addLine(const QString& line) override;
    void setProgressMaximum(qint32 maximum) override;
    void advanceProgress() override;
    void keepAlive() override;
    void commitBeforeShowing(std::function<void()> commitChanges) override;

private:
    void showGathered();
    void showLater();

    QTabWidget* m_tabs;
    int m_tabIndex;
    std::chrono::milliseconds m_keepAliveInterval;
    QListWidget* m_list;
    WidestLineDelegate* m_lineWidths;
    QProgressBar* m_progress;
    QWidget* m_window;
    QStringList m_lines;
    std::function<void()> m_commitChanges;
    qint32 m_position = 0;
    bool m_showQueued = false;
    QElapsedTimer m_sinceShown;
};
