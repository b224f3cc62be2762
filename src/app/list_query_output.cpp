#include "app/list_query_output.h"

#include "app/query_lines_model.h"
#include "app/widest_line_delegate.h"

#include <QCoreApplication>
#include <QListView>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>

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

void ListQueryOutput::present()
{
    m_tabs->setCurrentIndex(m_tabIndex);
    m_window->repaint();
    m_sinceShown.restart();
}

void ListQueryOutput::clear()
{
    m_lines->clear();
}

void ListQueryOutput::addLine(const QString& line)
{
    m_lineWidths->consider(line);
    m_lines->append(line);
    showLater();
}

void ListQueryOutput::setProgressMaximum(qint32 maximum)
{
    m_position = 0;
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
}

void ListQueryOutput::advanceProgress(qint32 steps)
{
    m_position += steps;
    showLater();
}

void ListQueryOutput::keepAlive()
{
    if (m_sinceShown.elapsed() < m_keepAliveInterval.count())
        return;
    showGathered();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceShown.restart();
}

void ListQueryOutput::showGathered()
{
    m_lines->showAppended();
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
            showGathered();
        },
        Qt::QueuedConnection);
}
