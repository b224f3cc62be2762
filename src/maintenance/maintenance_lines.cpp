/*
 * Builds the text of the lines for the expiration check and the purge. The check's header and
 * coupon lines share one column width, so they line up, while purge lines are joined with blanks
 * and not padded.
 */
#include "maintenance/maintenance_lines.h"

#include "maintenance/coupon_expiry.h"
#include "platform/date_text.h"
#include "reports/coupon_columns.h"
#include "reports/pad_str.h"

#include <QStringBuilder>

namespace {

constexpr int columnWidth = 15;

QString padded(QString text)
{
    return PadStr(text, columnWidth);
}

} // namespace

QString expirationTitleLine()
{
    return QStringLiteral("EXPIRATION DATE CHECK");
}

QString expirationHeaderLine()
{
    return padded(QStringLiteral("BRAND")) + padded(QStringLiteral("PRODUCT")) +
           padded(QStringLiteral("LOCATION")) + padded(QStringLiteral("EXP-DATE")) + QStringLiteral("STATUS");
}

// A coupon dated June 10 and checked on June 3 has 7 days left and expires this week; checked on
// June 2 it has 8 and gets no status, which makes the check leave it out.
std::optional<QString> expirationStatus(qint64 daysLeft)
{
    switch (expiryStanding(daysLeft)) {
    case ExpiryStanding::Expired:
        return QStringLiteral("EXPIRED!");
    case ExpiryStanding::Today:
        return QStringLiteral("Expires today!!!");
    case ExpiryStanding::ThisWeek:
        return QStringLiteral("Expires this week!");
    case ExpiryStanding::Later:
        break;
    }
    return std::nullopt;
}

QString noExpiredLine()
{
    return QStringLiteral("NO EXPIRED COUPONS");
}

ExpirationLineWriter::ExpirationLineWriter(const QLocale& locale) : m_locale(locale) {}

// Written into the one string of the last line: a check lists many thousands of coupons.
const QString& ExpirationLineWriter::line(QAnyStringView brand, QAnyStringView product,
                                          std::optional<QAnyStringView> location, const QDate& expiration,
                                          const QString& status)
{
    // The text is stored already padded, so a repeated date costs one lookup. The day alone is
    // enough as key because the locale is fixed at construction.
    auto date = m_dates.constFind(expiration.toJulianDay());
    if (date == m_dates.constEnd())
        date = m_dates.insert(expiration.toJulianDay(),
                              padded(text::formatDate(expiration, u"mm/dd/yy", m_locale)));
    m_line.resize(0); // keeps its room
    appendPadStr(m_line, brand, columnWidth);
    appendPadStr(m_line, product, columnWidth);
    // A location that is not set becomes n/a; one that is set but empty is passed on as empty.
    appendPadStr(m_line, location.value_or(u"n/a"), columnWidth);
    m_line.append(*date);
    m_line.append(status);
    return m_line;
}

// Both parts bring a blank, so the expired title reads "Coupon File Purge:  Expired " with two
// blanks after the colon. A value that matches no case gets the combined title.
QString purgeTitleLine(PurgeItem item)
{
    const QString title = QStringLiteral("Coupon File Purge: ");
    switch (item) {
    case PurgeItem::Expired:
        return title + QStringLiteral(" Expired ");
    case PurgeItem::Used:
        return title + QStringLiteral(" Used ");
    case PurgeItem::ExpiredAndUsed:
        break;
    }
    return title + QStringLiteral(" Used and Expired ");
}

QString purgeLine(const QString& brand, const QString& product, const QVariant& location,
                  const QString& amount, const QString& status)
{
    // Built in one allocation: a purge writes a line for each coupon it removes.
    const QLatin1StringView gap("  ");
    // The joined expression refers to its operands, so it is turned into a QString here, while the
    // temporary location text still exists. Soap, Bar, no location, 02 and a status of USED give
    // "Soap  Bar  n/a  02 USED".
    return QString(brand % gap % product % gap % locationText(locationOf(location)) % gap % amount %
                   QLatin1Char(' ') % status);
}

QString purgeCancelledLine()
{
    return QStringLiteral("PURGE CANCELLED!");
}
