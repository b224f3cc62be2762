#pragma once

#include "reports/coupon_columns.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// The lines the search and the clearing of in-use marks write into the query output list.

using CouponLineFields = CouponColumns;

// "  BRAND.......PRODUCT............VALUE..QNTY...EXPIRATION....LOCATION"
QString searchHeaderLine();
// "[ ]" and the item in upper case.
QString itemLine(const QString& item);
// Two blanks, brand and product in upper case cut to 11 characters with dot leaders, the value
// right-aligned in 12 characters after dots, the quantity in at least two digits, the date as
// mm/dd/yy and the location as stored ("n/a" when not set), the columns joined by dots. A value
// whose text is wider than its 12 characters (one million or more) throws EngineError.
QString couponLine(const CouponLineFields& coupon, const QLocale& locale = QLocale());

// Builds the coupon lines of one search as couponLine() does.
class CouponLineWriter
{
public:
    explicit CouponLineWriter(const QLocale& locale = QLocale());
    QString line(const CouponLineFields& coupon);
    // The same line straight from a scanned coupon's stored texts.
    QString line(const TableScan::Record& coupon, const CouponColumnFields& fields);

private:
    CouponColumnWriter m_columns;
};
QString locatedLine(qint32 located);
QString savingsLine(double savings, const QLocale& locale = QLocale());

// The clearing of in-use marks.
QString clearedTitleLine();
// Brand, product and location ("n/a" when not set) as stored, joined by two blanks.
QString clearedCouponLine(const QString& brand, const QString& product,
                          const std::optional<QString>& location);
QString clearedCountLine(qint32 cleared);
