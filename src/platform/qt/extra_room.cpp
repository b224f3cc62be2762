/*
 * Watches the client widget's resize events and lays the registered controls out anew from their
 * recorded places and the client's present size.
 */
#include "platform/qt/extra_room.h"

#include <QEvent>
#include <QWidget>

ExtraRoom::ExtraRoom(QWidget* client, QSize smallest)
    : QObject(client), m_client(client), m_smallest(smallest)
{
    client->setMinimumSize(smallest);
    client->installEventFilter(this);
}

void ExtraRoom::give(QWidget* control, Follows follows, double widthShare)
{
    // The geometry is recorded before apply() runs, which may move the control at once.
    m_controls.push_back({control, control->geometry(), follows, widthShare});
    apply();
}

bool ExtraRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void ExtraRoom::apply()
{
    const int across = qMax(0, m_client->width() - m_smallest.width());
    const int down = qMax(0, m_client->height() - m_smallest.height());
    for (const Control& control : m_controls) {
        // The pointer turns null when the control is destroyed.
        if (!control.widget)
            continue;
        // Starting from the recorded place keeps repeated resizes from adding up.
        QRect place = control.smallestPlace;
        // With 101 extra pixels and a share of 0.5 this is 50, the fraction dropped.
        const int share = static_cast<int>(across * control.widthShare);
        if (control.follows & GrowWidth)
            place.setWidth(place.width() + share);
        if (control.follows & GrowHeight)
            place.setHeight(place.height() + down);
        if (control.follows & MoveDown)
            place.translate(0, down);
        if (control.follows & MoveRight)
            place.translate(share, 0);
        control.widget->setGeometry(place);
    }
}
