#pragma once

#include <QDate>
#include <QObject>
#include <QVariant>

class QWidget;
class RecordsetModel;
struct TableDef;

// Makes the coupons of the grid that have expired or expire within the week stand out: a
// background tinted from the grid's own palette towards red (expired) or amber (today and the
// week ahead), so the text keeps its contrast in light and dark palettes alike, and a tooltip
// with the day count. The marks are worked out for the rows the grid shows, by the day the clock
// gave at its last tick, so they change with the status bar's date.
class ExpiryMarks : public QObject
{
    Q_OBJECT
public:
    ExpiryMarks(RecordsetModel& coupons, QWidget* grid);

    // The clock's tick: on a new day the grid shows the marks of that day.
    void followClock();

private:
    QVariant mark(const TableDef& table, const QVariantList& record, int role) const;

    RecordsetModel& m_coupons;
    QWidget* m_grid;
    QDate m_today;
};
