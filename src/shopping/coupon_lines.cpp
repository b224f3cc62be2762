/*
 * Makes the texts of the query output list: the header, item, coupon and total lines of a search,
 * and the lines for clearing in-use marks. Coupon lines go through CouponColumnWriter with this
 * list's column width and a lead of two blanks.
 */
#include "shopping/coupon_lines.h"

#include "platform/number_text.h"

namespace {

constexpr int columnWidth = 11;

} // namespace

QString searchHeaderLine()
{
    // The two blanks match the lead that CouponLineWriter::line() gives each coupon; change them
    // together.
    return QStringLiteral("  ") + couponColumnsHeader(columnWidth);
}

QString itemLine(const QString& item)
{
    return QStringLiteral("[ ]") + item.toUpper();
}

QString couponLine(const CouponLineFields& coupon, const QLocale& locale)
{
    // Starts with empty caches on each call, so a caller with many coupons should keep one
    // CouponLineWriter.
    return CouponLineWriter(locale).line(coupon);
}

CouponLineWriter::CouponLineWriter(const QLocale& locale)
    : m_columns(columnWidth, QStringLiteral("list"), locale)
{
}

QString CouponLineWriter::line(const CouponLineFields& coupon)
{
    return m_columns.line(coupon, u"  ");
}

QString CouponLineWriter::line(const TableScan::Record& coupon, const CouponColumnFields& fields)
{
    return m_columns.line(coupon, fields, u"  ");
}

QString locatedLine(qint32 located)
{
    return QStringLiteral("Total coupons located: ") + QString::number(located);
}

QString savingsLine(double savings, const QLocale& locale)
{
    return QStringLiteral("Total Savings: ") + text::formatNumber(savings, u"$##,##0.00", locale);
}

QString clearedTitleLine()
{
    return QStringLiteral("Clear all In-use Coupons: ");
}

QString clearedCouponLine(const QString& brand, const QString& product,
                          const std::optional<QString>& location)
{
    return brand + QStringLiteral("  ") + product + QStringLiteral("  ") + locationText(location);
}

QString clearedCountLine(qint32 cleared)
{
    return QString::number(cleared) + QStringLiteral(" In-use coupons were cleared.");
}
