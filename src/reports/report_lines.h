#pragma once

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The lines of the three printed reports, from the values they show. A report's lines follow the
// empty line that starts every printed document; the printer prints them one by one.

// The fields of a coupon that its report line shows.
struct ReportCoupon
{
    QString brand;
    QString product;
    double value = 0;
    int quantity = 0;
    QDate expiration;
    std::optional<QString> location; // none when the coupon's location is not set at all
};

// "COUPON FILE CONTENTS - ", `source`, a blank and `today` in the locale's short date form.
QString couponReportTitle(const QString& source, const QDate& today, const QLocale& locale = QLocale());
// "BRAND................PRODUCT.....................VALUE..QNTY...EXPIRATION....LOCATION"
QString couponReportHeader();
// "Total number of coupons: " and the count with a blank for its sign.
QString couponReportTotal(qint32 count);

// Builds coupon lines: brand and product in upper case with dot leaders at 20 characters, the value
// after dots in 12 characters, the quantity in at least two digits, the date as mm/dd/yy and the
// location as stored ("n/a" when not set), the columns joined by dots. Each distinct value,
// quantity and date is formatted once: a file holds few of each, and formatting costs microseconds.
class CouponReportLineWriter
{
public:
    explicit CouponReportLineWriter(const QLocale& locale = QLocale());
    // EngineError when the value's text is wider than its 12 characters (one million or more).
    QString line(const ReportCoupon& coupon);

private:
    QLocale m_locale;
    QHash<float, QString> m_values;
    QHash<int, QString> m_quantities;
    QHash<qint64, QString> m_dates; // by Julian day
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
QStringList queryReport(const QDate& today, const QStringList& listLines, const QLocale& locale = QLocale());
