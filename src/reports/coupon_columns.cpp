/*
 * Lays coupons out as dotted text lines and makes the header above them. Both public line()
 * overloads, for a filled CouponColumns and for a scanned record, end in the private line(), which
 * checks the value's width and then writes the columns in order. Formatted texts stay in the
 * writer's hashes from line to line, so the saving comes from using one writer for a whole list.
 */
#include "reports/coupon_columns.h"

#include "data/engine_error.h"
#include "platform/date_text.h"
#include "platform/number_text.h"
#include "reports/pad_str.h"

namespace {

constexpr int valueColumnWidth = 12;

// Calls `format` only for a new key. The reference points into the hash, where a later insert may
// move the entries; line() can hold three at once because each comes from a different hash.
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
    // The order must follow the members of CouponColumns. A Null value or quantity becomes 0 and a
    // Null expiration an invalid date.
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
    // PadStr cuts the string it is given, so it needs variables, not temporaries.
    QString brand = QStringLiteral("BRAND");
    QString product = QStringLiteral("PRODUCT");
    // LOCATION starts 35 characters after the padded texts, as in the lines: 12 for the value, 3
    // dots, 2 digits, 5 dots, 8 for the date, 5 dots.
    return PadStr(brand, textWidth) + PadStr(product, textWidth) +
           QStringLiteral(".......VALUE..QNTY...EXPIRATION....LOCATION");
}

CouponColumnWriter::CouponColumnWriter(int textWidth, QString where, const QLocale& locale)
    : m_textWidth(textWidth), m_where(std::move(where)), m_locale(locale)
{
}

QString CouponColumnWriter::line(const CouponColumns& coupon, QStringView lead)
{
    return line(coupon.brand, coupon.product, coupon.value, coupon.quantity, coupon.expiration,
                coupon.location ? std::optional<QAnyStringView>(*coupon.location) : std::nullopt, lead);
}

QString CouponColumnWriter::line(const TableScan::Record& coupon, const CouponColumnFields& fields,
                                 QStringView lead)
{
    // These must outlive the call below, which may read them through the views.
    QString brand, product, location; // for values stored as other types
    return line(coupon.textView(fields.brand, brand), coupon.textView(fields.product, product),
                coupon.value(fields.value).toDouble(), coupon.value(fields.quantity).toInt(),
                coupon.value(fields.expiration).toDate(),
                coupon.isNull(fields.location) ? std::nullopt
                                               : std::optional(coupon.textView(fields.location, location)),
                lead);
}

// Written into one string: a search or a report builds many thousands of lines.
QString CouponColumnWriter::line(QAnyStringView brand, QAnyStringView product, double value, int quantity,
                                 const QDate& expiration, std::optional<QAnyStringView> location,
                                 QStringView lead)
{
    const QString& valueText =
        cached(m_values, value, [&] { return text::formatNumber(value, u"$#,###0.00", m_locale); });
    // Must come before the padding: a negative count would make appendDots shorten the line.
    if (valueText.size() > valueColumnWidth)
        throw EngineError(EngineError::Generic,
                          QStringLiteral("The coupon value %1 is too large for the value column of the %2.")
                              .arg(valueText, m_where));
    const QString& quantityText =
        cached(m_quantities, quantity, [&] { return text::formatNumber(quantity, u"00", m_locale); });
    const QString& date = cached(m_dates, expiration.toJulianDay(),
                                 [&] { return text::formatDate(expiration, u"mm/dd/yy", m_locale); });
    QString line;
    // Room for the whole line: 3 is the length of "n/a", 13 the dots between the columns (3 + 5 +
    // 5).
    line.reserve(lead.size() + 2 * (m_textWidth + 2) + valueColumnWidth + quantityText.size() + date.size() +
                 (location ? location->size() : 3) + 13);
    const auto appendDots = [&line](qsizetype count) { line.resize(line.size() + count, QLatin1Char('.')); };
    line.append(lead);
    appendPadStr(line, brand, m_textWidth, true);
    appendPadStr(line, product, m_textWidth, true);
    // A value text of 5 characters gets 7 dots.
    appendDots(valueColumnWidth - valueText.size());
    line.append(valueText);
    appendDots(3);
    line.append(quantityText);
    appendDots(5);
    line.append(date);
    appendDots(5);
    // A location stored as an empty text adds nothing here; "n/a" is for none.
    if (location)
        line.append(location->toString());
    else
        line.append(u"n/a");
    return line;
}
