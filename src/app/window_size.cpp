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

} // namespace

WindowSize windowSizeOf(const QMainWindow& window)
{
    const QSize outer = window.normalGeometry().size();
    return {twips::fromPixelsX(outer.width(), &window),
            twips::fromPixelsY(outer.height() - menuHeight(window), &window), window.isMaximized()};
}

void fitWindowToScreen(QMainWindow& window)
{
    window.resize(window.size().boundedTo(roomOnScreen(window)).expandedTo(window.minimumSize()));
}

void restoreWindowSize(QMainWindow& window, const WindowSize& size)
{
    const QSize wanted(twips::toPixelsX(size.widthTwips, &window),
                       twips::toPixelsY(size.heightTwips, &window) + menuHeight(window));
    window.resize(wanted);
    fitWindowToScreen(window);
    if (size.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
