#pragma once

#include <QColor>
#include <QDate>
#include <QIcon>
#include <QObject>
#include <QVariant>
#include <optional>

class QWidget;
class RecordsetModel;
struct TableDef;

// Makes the coupons of the grid that have expired or expire within the week stand out: a red
// (expired) or amber (today and the week ahead) background, set apart by a contrast of 3:1 at
// least from the grid's own background and from each other, darker than a light background and
// lighter than a dark one, with black or white text, whichever reads better on it; a mark beside
// the row whose shape tells the two apart without colour, which shows on the selected row too;
// and the day count as the tooltip and as the description a screen reader gives of every cell.
// The marks are worked out for the rows the grid shows, by the day the clock gave at its last
// tick, so they change with the status bar's date.
class ExpiryMarks : public QObject
{
    Q_OBJECT
public:
    ExpiryMarks(RecordsetModel& coupons, QWidget* grid);

    // The clock's tick: on a new day the grid shows the marks of that day.
    void followClock();

private:
    // The colours and marks for the grid's background, worked out again once that changes.
    struct Looks
    {
        QColor base;
        QColor expired;
        QColor thisWeek;
        QIcon expiredIcon;
        QIcon thisWeekIcon;
    };
    const Looks& looks() const;
    QVariant mark(const TableDef& table, const QVariantList& record, int role) const;

    RecordsetModel& m_coupons;
    QWidget* m_grid;
    QDate m_today;
    mutable std::optional<Looks> m_looks;
};
