#include "reports/report_lines.h"

#include "data/engine_error.h"
#include "platform/text_helpers.h"
#include "reports/pad_str.h"

namespace {

constexpr int textColumnWidth = 20;
constexpr int valueColumnWidth = 12;
constexpr int numberColumnWidth = 5;

QString dots(qsizetype count)
{
    return QString(count, QLatin1Char('.'));
}

QString padded(QString text, int width)
{
    return PadStr(text, width);
}

QString titleLine(const QString& title, const QString& source, const QDate& today, const QLocale& locale)
{
    return title + source + QLatin1Char(' ') + text::shortDate(today, locale);
}

// A number printed as the printer prints one: a blank for the sign of a number that has none.
QString printedNumber(qint32 number)
{
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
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

QString couponReportTitle(const QString& source, const QDate& today, const QLocale& locale)
{
    return titleLine(QStringLiteral("COUPON FILE CONTENTS - "), source, today, locale);
}

QString couponReportHeader()
{
    return padded(QStringLiteral("BRAND"), textColumnWidth) +
           padded(QStringLiteral("PRODUCT"), textColumnWidth) +
           QStringLiteral(".......VALUE..QNTY...EXPIRATION....LOCATION");
}

QString couponReportTotal(qint32 count)
{
    return QStringLiteral("Total number of coupons: ") + printedNumber(count);
}

CouponReportLineWriter::CouponReportLineWriter(const QLocale& locale) : m_locale(locale) {}

QString CouponReportLineWriter::line(const ReportCoupon& coupon)
{
    // The value prints as a single-precision number.
    const float single = static_cast<float>(coupon.value);
    const QString& value =
        cached(m_values, single, [&] { return text::formatNumber(single, u"$#,###0.00", m_locale); });
    if (value.size() > valueColumnWidth)
        throw EngineError(
            EngineError::Generic,
            QStringLiteral("The coupon value %1 is too large for the value column of the report.")
                .arg(value));
    const QString& quantity = cached(m_quantities, coupon.quantity,
                                     [&] { return text::formatNumber(coupon.quantity, u"00", m_locale); });
    const QString& date = cached(m_dates, coupon.expiration.toJulianDay(),
                                 [&] { return text::formatDate(coupon.expiration, u"mm/dd/yy", m_locale); });
    return padded(coupon.brand.toUpper(), textColumnWidth) +
           padded(coupon.product.toUpper(), textColumnWidth) + dots(valueColumnWidth - value.size()) + value +
           dots(3) + quantity + dots(5) + date + dots(5) + coupon.location.value_or(QStringLiteral("n/a"));
}

QStringList couponReport(const QString& source, const QDate& today, const std::vector<ReportCoupon>& coupons,
                         const QLocale& locale)
{
    QStringList lines{couponReportTitle(source, today, locale), QString(), couponReportHeader()};
    lines.reserve(static_cast<qsizetype>(coupons.size()) + 5);
    CouponReportLineWriter writer(locale);
    for (const ReportCoupon& coupon : coupons)
        lines.append(writer.line(coupon));
    lines.append(QString());
    lines.append(couponReportTotal(static_cast<qint32>(coupons.size())));
    return lines;
}

QString shoppingReportTitle(const QString& source, const QDate& today, const QLocale& locale)
{
    return titleLine(QStringLiteral("SHOPPING LIST FILE CONTENTS - "), source, today, locale);
}

QString shoppingReportHeader()
{
    return QStringLiteral("ITEM#......ITEM");
}

QString shoppingReportLine(qint32 number, const QString& item, const QLocale& locale)
{
    return padded(text::formatNumber(number, u"###", locale), numberColumnWidth) + dots(5) + item;
}

QString shoppingReportTotal(qint32 count)
{
    return QStringLiteral("Total number of list items: ") + printedNumber(count);
}

QStringList shoppingReport(const QString& source, const QDate& today, const QStringList& items,
                           const QLocale& locale)
{
    QStringList lines{shoppingReportTitle(source, today, locale), QString(), shoppingReportHeader()};
    qint32 counter = 0;
    for (const QString& item : items)
        lines.append(shoppingReportLine(++counter, item, locale));
    lines.append(QString());
    lines.append(shoppingReportTotal(counter));
    return lines;
}

QString queryReportTitle(const QDate& today, const QLocale& locale)
{
    return QStringLiteral("SHOPPING LIST - ") + text::shortDate(today, locale);
}

QStringList queryReport(const QDate& today, const QStringList& listLines, const QLocale& locale)
{
    return QStringList{queryReportTitle(today, locale), QString()} + listLines;
}
