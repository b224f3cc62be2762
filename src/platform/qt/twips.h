#pragma once

class QWidget;
class QRect;
class QSize;

// Sizes and positions come in twips (1/1440 inch); these convert them with the screen's logical
// DPI, so the windows scale on high-DPI screens.
namespace twips {

inline constexpr int perInch = 1440;

int toPixelsX(int twips, const QWidget* widget = nullptr);
int toPixelsY(int twips, const QWidget* widget = nullptr);
// A length in pixels as exact twips, and as whole twips (a half goes to the even neighbour).
double exactFromPixelsX(int pixels, const QWidget* widget = nullptr);
double exactFromPixelsY(int pixels, const QWidget* widget = nullptr);
int fromPixelsX(int pixels, const QWidget* widget = nullptr);
int fromPixelsY(int pixels, const QWidget* widget = nullptr);
int whole(double twips);
int toPixelsX(double twips, const QWidget* widget = nullptr);
int toPixelsY(double twips, const QWidget* widget = nullptr);
QSize toPixels(int width, int height, const QWidget* widget = nullptr);
QRect toPixels(int left, int top, int width, int height, const QWidget* widget = nullptr);

// Places a child widget, position relative to its parent, all in twips.
void place(QWidget* widget, int left, int top, int width, int height);

} // namespace twips

// Centres a top-level window on its screen: top = (screen height - window height) / 2 and
// left = (screen width - window width) / 2, with the window's outer size. A maximised window
// already fills its screen and stays.
void centreOnScreen(QWidget* window);
