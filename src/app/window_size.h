#pragma once

#include <QSize>

class QMainWindow;

// The main window's size as the settings keep it: its client area (the window below its menu bar)
// in whole twips, as it is when the window is not maximised, and whether it is maximised. Twips
// follow the screen's logical DPI, so a size reads the same at every scale factor.
struct WindowSize
{
    int widthTwips;
    int heightTwips;
    bool maximized;
};

// The kept size of a main window over one run. A screen with less room than the kept size (a
// smaller screen, or the same screen at a larger scale) shows the window smaller; as long as the
// user leaves it at the size it came with, the kept size is what the run keeps, so such a run does
// not change the size of the others.
class KeptWindowSize
{
public:
    explicit KeptWindowSize(QMainWindow& window) : m_window(window) {}

    // Gives the window the kept size, never smaller than the window can be, never larger than the
    // screen's room for windows; then maximises it when it was.
    void restore(const WindowSize& size);
    // Once the window shows, its frame known: makes it no larger than its screen's room for
    // windows, frame included. The size it then has is the one it came with.
    void fitOnFirstShow();
    // The size to keep at the end of the run: the kept one while the window has the size it came
    // with, otherwise the size the user gave it.
    WindowSize current() const;

private:
    QMainWindow& m_window;
    WindowSize m_kept{};
    QSize m_cameWith;
};
