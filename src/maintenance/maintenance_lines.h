#pragma once

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// The lines the expiration check and the purge write into the query output list.

// The expiration check.
QString expirationTitleLine();
// "BRAND...........PRODUCT.........LOCATION........EXP-DATE........STATUS"
QString expirationHeaderLine();
// "EXPIRED!", "Expires today!!!" or "Expires this week!"; none from 8 days on.
std::optional<QString> expirationStatus(qint64 daysLeft);
QString noExpiredLine();

// Builds the check's coupon lines: brand, product, location ("n/a" when not set) and the date as
// mm/dd/yy, each cut to 15 characters with a dot leader, then the status. Each distinct date is
// formatted once: a file holds few of them.
class ExpirationLineWriter
{
public:
    explicit ExpirationLineWriter(const QLocale& locale = QLocale());
    // The line, valid until the next call.
    const QString& line(QAnyStringView brand, QAnyStringView product, std::optional<QAnyStringView> location,
                        const QDate& expiration, const QString& status);

private:
    QLocale m_locale;
    QHash<qint64, QString> m_dates; // by Julian day, laid out with its dot leader
    QString m_line;
};

// The purge.
enum class PurgeItem
{
    Expired = 0,
    Used = 1,
    ExpiredAndUsed = 2
};
// "Coupon File Purge: " and the item's title: " Expired ", " Used ", " Used and Expired ".
QString purgeTitleLine(PurgeItem item);
// Brand, product and location ("n/a" when not set), each followed by two blanks, then the amount
// ("01", "ALL", or the amount in two digits at least), one blank and the status.
QString purgeLine(const QString& brand, const QString& product, const QVariant& location,
                  const QString& amount, const QString& status);
QString purgeCancelledLine();
