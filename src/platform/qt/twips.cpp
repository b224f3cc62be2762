/*
 * Converts lengths between twips and pixels by the logical DPI of a widget's screen, taking each
 * axis by its own DPI. The int overloads, the size and rectangle forms and the placing of widgets
 * all lead to the two double conversions, so they round alike. centreOnScreen works in pixels
 * alone.
 */
#include "platform/qt/twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace twips {

namespace {

QScreen* screenOf(const QWidget* widget)
{
    // Without a widget the primary screen decides; it can be null too, and the callers then take
    // 96 DPI.
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}

double dpiX(const QWidget* widget)
{
    const QScreen* screen = screenOf(widget);
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY(const QWidget* widget)
{
    const QScreen* screen = screenOf(widget);
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

int toPixelsX(int twips, const QWidget* widget)
{
    return toPixelsX(static_cast<double>(twips), widget);
}

int toPixelsY(int twips, const QWidget* widget)
{
    return toPixelsY(static_cast<double>(twips), widget);
}

int toPixelsX(double twips, const QWidget* widget)
{
    // At 96 DPI, 100 twips are 6.67 pixels and give 7.
    return static_cast<int>(std::lround(twips * dpiX(widget) / perInch));
}

int toPixelsY(double twips, const QWidget* widget)
{
    return static_cast<int>(std::lround(twips * dpiY(widget) / perInch));
}

double exactFromPixelsX(int pixels, const QWidget* widget)
{
    return pixels * perInch / dpiX(widget);
}

double exactFromPixelsY(int pixels, const QWidget* widget)
{
    return pixels * perInch / dpiY(widget);
}

int fromPixelsX(int pixels, const QWidget* widget)
{
    // At 192 DPI, 1 pixel is 7.5 twips and gives 8, while 3 pixels are 22.5 and give 22.
    return whole(exactFromPixelsX(pixels, widget));
}

int fromPixelsY(int pixels, const QWidget* widget)
{
    return whole(exactFromPixelsY(pixels, widget));
}

int whole(double twips)
{
    // std::lround takes a half away from zero; rint keeps the default rounding, a half to even.
    return static_cast<int>(std::rint(twips));
}

QSize toPixels(int width, int height, const QWidget* widget)
{
    return {toPixelsX(width, widget), toPixelsY(height, widget)};
}

QRect toPixels(int left, int top, int width, int height, const QWidget* widget)
{
    // Width and height round apart from the position, so equal sizes stay equal wherever they
    // stand, but edges can shift: at 96 DPI, left 20 and width 20 end at pixel 2, though 40 twips
    // alone give 3.
    return {toPixelsX(left, widget), toPixelsY(top, widget), toPixelsX(width, widget),
            toPixelsY(height, widget)};
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(toPixels(left, top, width, height, widget));
}

} // namespace twips

void centreOnScreen(QWidget* window)
{
    if (window->isMaximized())
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    // The screen's own origin counts, as a second screen may start at 1920: a window 800 wide on a
    // screen 1920 wide then goes to 1920 + 560 = 2480.
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
}
