#pragma once

class QMainWindow;

// The main window's size as the settings keep it: its client area (the window below its menu bar)
// in whole twips, as it is when the window is not maximised, and whether it is maximised.
struct WindowSize
{
    int widthTwips;
    int heightTwips;
    bool maximized;
};

WindowSize windowSizeOf(const QMainWindow& window);
// Gives the window a kept size: never smaller than the window can be, never larger than the
// screen's room for windows; then maximises it when it was.
void restoreWindowSize(QMainWindow& window, const WindowSize& size);
// Makes the window no larger than its screen's room for windows, frame included (the frame is
// known once the window has been shown), and no smaller than the window can be.
void fitWindowToScreen(QMainWindow& window);
