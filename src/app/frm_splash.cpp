/*
 * Puts up a fixed-size splash, loads the main window behind it and then swaps the two. Showing the
 * splash queues loadMainWindow, while a 1.5-second timer started in the constructor leads to
 * Timer1_Timer, which hands over. Both paths call loadMainWindow, and m_mainLoaded makes the later
 * call do nothing.
 */
#include "app/frm_splash.h"

#include "platform/qt/twips.h"

#include <QLabel>
#include <QPainter>

namespace {

QFont titleFont()
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(26.25);
    font.setWeight(QFont::Black);
    return font;
}

} // namespace

frmSplash::frmSplash(std::function<void()> loadMain, std::function<void()> showMain)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_loadMain(std::move(loadMain)),
      m_showMain(std::move(showMain))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Snipkeeper v1.0"));
    // close() also destroys the splash, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::toPixels(4950, 1350, this));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 192, 128));
    setPalette(colours);
    setAutoFillBackground(true);

    auto* title = new QLabel(QStringLiteral("Snipkeeper v1.2"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(titleFont());
    QPalette titleColours = title->palette();
    titleColours.setColor(QPalette::WindowText, QColor(128, 64, 64));
    title->setPalette(titleColours);
    twips::place(title, 0, 120, 4935, 735);

    centreOnScreen(this);
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1500);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    m_timer.start();
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading the main window waits until the splash has been painted.
    QMetaObject::invokeMethod(this, &frmSplash::loadMainWindow, Qt::QueuedConnection);
}

void frmSplash::loadMainWindow()
{
    if (m_mainLoaded)
        return;
    // Paints at once, because the load that follows keeps the event loop from painting.
    repaint();
    m_loadMain();
    m_mainLoaded = true;
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::darkGray, 1));
    // A one-pixel pen draws a rectangle one pixel beyond its width and height, so the reduction
    // keeps the right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::Timer1_Timer()
{
    m_timer.stop();
    // Does the load here if the queued call has not run yet, so m_showMain always follows
    // m_loadMain.
    loadMainWindow();
    hide();
    m_showMain();
    close();
}
