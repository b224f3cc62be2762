#include "reports/coupon_columns.h"

#include "data/engine_error.h"
#include "platform/text_helpers.h"
#include "reports/pad_str.h"

namespace {

constexpr int valueColumnWidth = 12;

QString dots(qsizetype count)
{
    return QString(count, QLatin1Char('.'));
}

template <typename Key, typename Format>
const QString& cached(QHash<Key, QString>& cache, const Key& key, Format format)
{
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, format());
    return *found;
}

} // namespace

QString couponColumnsHeader(int textWidth)
{
    QString brand = QStringLiteral("BRAND");
    QString product = QStringLiteral("PRODUCT");
    return PadStr(brand, textWidth) + PadStr(product, textWidth) +
           QStringLiteral(".......VALUE..QNTY...EXPIRATION....LOCATION");
}

CouponColumnWriter::CouponColumnWriter(int textWidth, QString where, const QLocale& locale)
    : m_textWidth(textWidth), m_where(std::move(where)), m_locale(locale)
{
}

QString CouponColumnWriter::line(const CouponColumns& coupon)
{
    const QString& value = cached(m_values, coupon.value,
                                  [&] { return text::formatNumber(coupon.value, u"$#,###0.00", m_locale); });
    if (value.size() > valueColumnWidth)
        throw EngineError(EngineError::Generic,
                          QStringLiteral("The coupon value %1 is too large for the value column of the %2.")
                              .arg(value, m_where));
    const QString& quantity = cached(m_quantities, coupon.quantity,
                                     [&] { return text::formatNumber(coupon.quantity, u"00", m_locale); });
    const QString& date = cached(m_dates, coupon.expiration.toJulianDay(),
                                 [&] { return text::formatDate(coupon.expiration, u"mm/dd/yy", m_locale); });
    QString brand = coupon.brand.toUpper();
    QString product = coupon.product.toUpper();
    return PadStr(brand, m_textWidth) + PadStr(product, m_textWidth) + dots(valueColumnWidth - value.size()) +
           value + dots(3) + quantity + dots(5) + date + dots(5) +
           coupon.location.value_or(QStringLiteral("n/a"));
}
