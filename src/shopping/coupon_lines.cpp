#include "shopping/coupon_lines.h"

#include "data/engine_error.h"
#include "platform/text_helpers.h"
#include "reports/pad_str.h"

namespace {

constexpr int columnWidth = 11;
constexpr int valueColumnWidth = 12;

QString dots(qsizetype count)
{
    return QString(count, QLatin1Char('.'));
}

QString padded(QString text)
{
    return PadStr(text, columnWidth);
}

QString locationText(const std::optional<QString>& location)
{
    return location.value_or(QStringLiteral("n/a"));
}

} // namespace

std::optional<QString> locationOf(const QVariant& location)
{
    return location.isNull() ? std::nullopt : std::optional<QString>(location.toString());
}

QString searchHeaderLine()
{
    return QStringLiteral("  ") + padded(QStringLiteral("BRAND")) + padded(QStringLiteral("PRODUCT")) +
           QStringLiteral(".......VALUE..QNTY...EXPIRATION....LOCATION");
}

QString itemLine(const QString& item)
{
    return QStringLiteral("[ ]") + item.toUpper();
}

QString couponLine(const CouponLineFields& coupon, const QLocale& locale)
{
    return CouponLineWriter(locale).line(coupon);
}

CouponLineWriter::CouponLineWriter(const QLocale& locale) : m_locale(locale) {}

QString CouponLineWriter::line(const CouponLineFields& coupon)
{
    auto value = m_values.constFind(coupon.value);
    if (value == m_values.constEnd())
        value = m_values.insert(coupon.value, text::formatNumber(coupon.value, u"$#,###0.00", m_locale));
    if (value->size() > valueColumnWidth)
        throw EngineError(
            EngineError::Generic,
            QStringLiteral("The coupon value %1 is too large for the value column of the list.").arg(*value));
    auto quantity = m_quantities.constFind(coupon.quantity);
    if (quantity == m_quantities.constEnd())
        quantity = m_quantities.insert(coupon.quantity, text::formatNumber(coupon.quantity, u"00", m_locale));
    auto date = m_dates.constFind(coupon.expiration.toJulianDay());
    if (date == m_dates.constEnd())
        date = m_dates.insert(coupon.expiration.toJulianDay(),
                              text::formatDate(coupon.expiration, u"mm/dd/yy", m_locale));
    return QStringLiteral("  ") + padded(coupon.brand.toUpper()) + padded(coupon.product.toUpper()) +
           dots(valueColumnWidth - value->size()) + *value + dots(3) + *quantity + dots(5) + *date + dots(5) +
           locationText(coupon.location);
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
