#include "reports/coupon_columns.h"

#include "data/engine_error.h"
#include "platform/text_helpers.h"
#include "reports/pad_str.h"

namespace {

constexpr int valueColumnWidth = 12;

template <typename Key, typename Format>
const QString& cached(QHash<Key, QString>& cache, const Key& key, Format format)
{
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, format());
    return *found;
}

} // namespace

CouponColumns CouponColumnFields::columns(const TableScan::Record& coupon) const
{
    return {coupon.text(brand),
            coupon.text(product),
            coupon.value(value).toDouble(),
            coupon.value(quantity).toInt(),
            coupon.value(expiration).toDate(),
            locationOf(coupon.value(location))};
}

std::optional<QString> locationOf(const QVariant& location)
{
    return location.isNull() ? std::nullopt : std::optional<QString>(location.toString());
}

QString locationText(const std::optional<QString>& location)
{
    return location.value_or(QStringLiteral("n/a"));
}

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

// Written into one string: a search or a report builds many thousands of lines.
QString CouponColumnWriter::line(const CouponColumns& coupon, QStringView lead)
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
    const QString location = locationText(coupon.location);
    QString line;
    line.reserve(lead.size() + 2 * (m_textWidth + 2) + valueColumnWidth + quantity.size() + date.size() +
                 location.size() + 13);
    const auto appendDots = [&line](qsizetype count) { line.resize(line.size() + count, QLatin1Char('.')); };
    line.append(lead);
    appendPadStr(line, coupon.brand.toUpper(), m_textWidth);
    appendPadStr(line, coupon.product.toUpper(), m_textWidth);
    appendDots(valueColumnWidth - value.size());
    line.append(value);
    appendDots(3);
    line.append(quantity);
    appendDots(5);
    line.append(date);
    appendDots(5);
    line.append(location);
    return line;
}
