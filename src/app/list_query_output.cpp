#include "app/list_query_output.h"

#include "app/widest_line_delegate.h"
#include "models/query_lines_model.h"

#include <QCoreApplication>
#include <QListView>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

namespace {

QueryLinesModel* showLinesIn(QListView* list)
{
    auto* lines = new QueryLinesModel(list);
    list->setModel(lines);
    return lines;
}

} // namespace

ListQueryOutput::ListQueryOutput(QTabWidget* tabs, int tabIndex, QListView* lstQuery,
                                 QProgressBar* ProgressBar1, QWidget* window,
                                 std::chrono::milliseconds keepAliveInterval)
    : QObject(window), m_tabs(tabs), m_tabIndex(tabIndex), m_keepAliveInterval(keepAliveInterval),
      m_lines(showLinesIn(lstQuery)), m_lineWidths(new WidestLineDelegate(lstQuery)),
      m_progress(ProgressBar1), m_window(window)
{
    m_sinceShown.start();
}

// A command may present the output twice before it begins; the window is painted once, until
// the event loop runs again or something is written.
void ListQueryOutput::present()
{
    if (m_painted && m_tabs->currentIndex() == m_tabIndex)
        return;
    m_tabs->setCurrentIndex(m_tabIndex);
    m_window->repaint();
    m_sinceShown.restart();
    m_painted = true;
    QMetaObject::invokeMethod(
        this, [this] { m_painted = false; }, Qt::QueuedConnection);
}

void ListQueryOutput::clear()
{
    m_painted = false;
    m_lines->clear();
}

void ListQueryOutput::addLine(const QString& line)
{
    m_painted = false;
    m_lineWidths->consider(line, m_lines->append(line));
    showLater();
}

void ListQueryOutput::setProgressMaximum(qint32 maximum)
{
    m_painted = false;
    m_position = 0;
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
}

void ListQueryOutput::advanceProgress(qint32 steps)
{
    m_painted = false;
    m_position += steps;
    showLater();
}

void ListQueryOutput::keepAlive()
{
    if (m_sinceShown.elapsed() < m_keepAliveInterval.count())
        return;
    showGathered(Show::First);
    m_keepingAlive = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_keepingAlive = false;
    if (std::exchange(m_showDeferred, false))
        showLater();
    m_sinceShown.restart();
}

void ListQueryOutput::commitBeforeShowing(std::function<void()> commitChanges)
{
    m_commitChanges = std::move(commitChanges);
}

// The list view lays out every row again whenever rows join it. While a command runs, the lines
// gathered join only until the list shows its first lines, more than a screen holds, so a list of a
// million lines is not laid out again for every keep-alive; the lines below are out of sight
// meanwhile. They join when the command has ended.
void ListQueryOutput::showGathered(Show show)
{
    if (m_lines->hasUnshown() && (show == Show::All || m_lines->rowCount() < firstLinesShown)) {
        if (m_commitChanges)
            m_commitChanges();
        m_lines->showAppended();
    }
    m_progress->setValue(std::min(m_position, m_progress->maximum()));
}

void ListQueryOutput::showLater()
{
    if (m_showQueued)
        return;
    m_showQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_showQueued = false;
            if (m_keepingAlive) {
                m_showDeferred = true; // the command still runs: after the keep-alive
                return;
            }
            try {
                showGathered(Show::All);
            } catch (...) {
                // The commit failed: the lines wait, and the command meets the failure at its next write.
            }
        },
        Qt::QueuedConnection);
}
