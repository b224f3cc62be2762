#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Hands the room a window's client area has beyond its smallest size to chosen controls: each
// grows by it or moves by it, across, down or both, or by a share of it (controls side by side
// share the width). Every other control keeps its place and size from the top left, so at the
// smallest size the form stands exactly as it was built.
class ExtraRoom : public QObject
{
public:
    enum Follow
    {
        GrowWidth = 1,
        GrowHeight = 2,
        MoveDown = 4,
        MoveRight = 8
    };
    Q_DECLARE_FLAGS(Follows, Follow)

    // `client` can no longer be made smaller than `smallest`.
    ExtraRoom(QWidget* client, QSize smallest);

    // The control follows the extra room from the place it has now, its place at the smallest size;
    // across, it follows `widthShare` of the extra width.
    void give(QWidget* control, Follows follows, double widthShare = 1.0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    struct Control
    {
        QPointer<QWidget> widget;
        QRect smallestPlace;
        Follows follows;
        double widthShare;
    };
    QWidget* m_client;
    QSize m_smallest;
    std::vector<Control> m_controls;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ExtraRoom::Follows)
