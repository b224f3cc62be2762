#pragma once

#include "platform/compact_lines.h"
#include "reports/coupon_columns.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The lines of the three printed reports, from the values they show. A report's lines follow the
// empty line that starts every printed document; the printer prints them one by one.

// The fields of a coupon that its report line shows.
using ReportCoupon = CouponColumns;

// "COUPON FILE CONTENTS - ", `source`, a blank and `today` in the locale's short date form.
QString couponReportTitle(const QString& source, const QDate& today, const QLocale& locale = QLocale());
// "BRAND................PRODUCT.....................VALUE..QNTY...EXPIRATION....LOCATION"
QString couponReportHeader();
// "Total number of coupons: " and the count with a blank for its sign.
QString couponReportTotal(qint32 count);

// Builds the coupon report's lines: brand and product at 20 characters, the value as a
// single-precision number; EngineError for a value of one million or more.
class CouponReportLineWriter
{
public:
    explicit CouponReportLineWriter(const QLocale& locale = QLocale());
    QString line(const ReportCoupon& coupon);

private:
    CouponColumnWriter m_columns;
};

// Where a report writes its lines, one by one.
using ReportLine = std::function<void(const QString& line)>;

// The coupon report written a line at a time as the coupons come: title, empty line and header
// first, a line per coupon added, then an empty line and the total.
class CouponReportWriter
{
public:
    CouponReportWriter(const QString& source, const QDate& today, ReportLine line,
                       const QLocale& locale = QLocale());
    // EngineError for a value of one million or more.
    void add(const ReportCoupon& coupon);
    void finish();

private:
    ReportLine m_line;
    CouponReportLineWriter m_writer;
    qint32 m_count = 0;
};

// The coupon report: title, empty line, header, a line per coupon, empty line, total.
QStringList couponReport(const QString& source, const QDate& today, const std::vector<ReportCoupon>& coupons,
                         const QLocale& locale = QLocale());

// "SHOPPING LIST FILE CONTENTS - ", `source`, a blank and `today` in the locale's short date form.
QString shoppingReportTitle(const QString& source, const QDate& today, const QLocale& locale = QLocale());
// "ITEM#......ITEM"
QString shoppingReportHeader();
// The running number with a dot leader at 5 characters, five dots, and the item as stored: the item
// starts in the twelfth column.
QString shoppingReportLine(qint32 number, const QString& item, const QLocale& locale = QLocale());
// "Total number of list items: " and the count with a blank for its sign.
QString shoppingReportTotal(qint32 count);

// The shopping list report: title, empty line, header, the items numbered from 1, empty line, total.
QStringList shoppingReport(const QString& source, const QDate& today, const QStringList& items,
                           const QLocale& locale = QLocale());

// "SHOPPING LIST - " and `today` in the locale's short date form, whichever command filled the list.
QString queryReportTitle(const QDate& today, const QLocale& locale = QLocale());

// The query output report: title, empty line, the list's lines unchanged.
void queryReport(const QDate& today, const CompactLines& listLines, const ReportLine& line,
                 const QLocale& locale = QLocale());
QStringList queryReport(const QDate& today, const QStringList& listLines, const QLocale& locale = QLocale());
