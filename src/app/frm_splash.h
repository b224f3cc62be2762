#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

// The splash window: shown first, it loads the main window while it shows and hands over to it at
// the first tick of its timer.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // `loadMain` builds the main window without showing it; `showMain` shows it.
    frmSplash(std::function<void()> loadMain, std::function<void()> showMain);

    QTimer* Timer1() { return &m_timer; }
    // The tick of Timer1: hands over to the main window.
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadMainWindow();

    std::function<void()> m_loadMain;
    std::function<void()> m_showMain;
    QTimer m_timer;
    bool m_mainLoaded = false;
};
