/*
 * Builds the lines of the coupon, shopping list and query output reports. The coupon and query
 * reports hand each line to a ReportLine callback as it is made, and their QStringList forms run
 * the same code with a callback that collects the lines. The shopping report fills its list
 * directly. For a CouponReportWriter the order is construction, add() per coupon, then finish().
 */
#include "reports/report_lines.h"

#include "platform/date_text.h"
#include "platform/number_text.h"
#include "reports/pad_str.h"

namespace {

// Shared by the header and the line writer, which must agree for the titles to stand above their
// columns.
constexpr int textColumnWidth = 20;
constexpr int numberColumnWidth = 5;

QString dots(qsizetype count)
{
    return QString(count, QLatin1Char('.'));
}

// Takes the text by value because PadStr cuts its argument.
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
    // 12 gives " 12", 0 gives " 0" and -3 gives "-3".
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
}

} // namespace

QString couponReportTitle(const QString& source, const QDate& today, const QLocale& locale)
{
    return titleLine(QStringLiteral("COUPON FILE CONTENTS - "), source, today, locale);
}

QString couponReportHeader()
{
    return couponColumnsHeader(textColumnWidth);
}

QString couponReportTotal(qint32 count)
{
    return QStringLiteral("Total number of coupons: ") + printedNumber(count);
}

CouponReportLineWriter::CouponReportLineWriter(const QLocale& locale)
    : m_columns(textColumnWidth, QStringLiteral("report"), locale)
{
}

QString CouponReportLineWriter::line(const ReportCoupon& coupon)
{
    // The value prints as a single-precision number.
    ReportCoupon printed = coupon;
    // The cast rounds to about seven significant digits before the width check: 999999.99 becomes
    // 1000000 and counts as one million. The caller's coupon keeps its value.
    printed.value = static_cast<float>(coupon.value);
    return m_columns.line(printed);
}

CouponReportWriter::CouponReportWriter(const QString& source, const QDate& today, ReportLine line,
                                       const QLocale& locale)
    : m_line(std::move(line)), m_writer(locale)
{
    // The first three lines go out during construction, so the callback must be ready by then. It
    // is called through m_line, as the parameter has been moved from.
    m_line(couponReportTitle(source, today, locale));
    m_line(QString());
    m_line(couponReportHeader());
}

void CouponReportWriter::add(const ReportCoupon& coupon)
{
    // The line is built first: if that throws, nothing is written and the coupon is not counted.
    m_line(m_writer.line(coupon));
    ++m_count;
}

// The caller must call this, as nothing else writes the total.
void CouponReportWriter::finish()
{
    m_line(QString());
    m_line(couponReportTotal(m_count));
}

QStringList couponReport(const QString& source, const QDate& today, const std::vector<ReportCoupon>& coupons,
                         const QLocale& locale)
{
    QStringList lines;
    // The callback refers to `lines`, which outlives the writer. If a coupon throws, the lines
    // collected so far are lost with it.
    CouponReportWriter writer(
        source, today, [&lines](const QString& line) { lines.append(line); }, locale);
    for (const ReportCoupon& coupon : coupons)
        writer.add(coupon);
    writer.finish();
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
    // Number 7 gives "7" and 5 dots, then 5 more dots: 11 characters, as many as "ITEM#......" in
    // the header.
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
    // The counter rises before use, so it numbers from 1 and ends as the total, 0 for an empty
    // list.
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

void queryReport(const QDate& today, const CompactLines& listLines, const ReportLine& line,
                 const QLocale& locale)
{
    line(queryReportTitle(today, locale));
    line(QString());
    // An empty list leaves just the title and the empty line.
    for (qsizetype i = 0; i < listLines.size(); ++i)
        line(listLines.at(i));
}

QStringList queryReport(const QDate& today, const QStringList& listLines, const QLocale& locale)
{
    QStringList lines;
    queryReport(
        today, CompactLines(listLines), [&lines](const QString& line) { lines.append(line); }, locale);
    return lines;
}
