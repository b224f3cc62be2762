#include "app/window_size.h"

#include "platform/qt/twips.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

// The menu bar's height: the client area begins where the central widget does.
int menuHeight(const QMainWindow& window)
{
    return window.centralWidget()->y();
}

// The room of the window's screen for windows, less the frame around the window (known once the
// window has been shown).
QSize roomOnScreen(const QMainWindow& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size() - (window.frameGeometry().size() - window.size());
}

void fitWindowToScreen(QMainWindow& window)
{
    window.resize(window.size().boundedTo(roomOnScreen(window)).expandedTo(window.minimumSize()));
}

} // namespace

void KeptWindowSize::restore(const WindowSize& size)
{
    m_kept = size;
    m_window.resize(twips::toPixelsX(size.widthTwips, &m_window),
                    twips::toPixelsY(size.heightTwips, &m_window) + menuHeight(m_window));
    fitWindowToScreen(m_window);
    if (size.maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    m_cameWith = m_window.normalGeometry().size();
}

void KeptWindowSize::fitOnFirstShow()
{
    if (!m_window.isMaximized())
        fitWindowToScreen(m_window);
    m_cameWith = m_window.normalGeometry().size();
}

WindowSize KeptWindowSize::current() const
{
    const QSize outer = m_window.normalGeometry().size();
    if (outer == m_cameWith)
        return {m_kept.widthTwips, m_kept.heightTwips, m_window.isMaximized()};
    return {twips::fromPixelsX(outer.width(), &m_window),
            twips::fromPixelsY(outer.height() - menuHeight(m_window), &m_window), m_window.isMaximized()};
}
