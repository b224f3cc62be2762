#pragma once

#include <QDate>
#include <QVariant>

// A coupon's expiration as the expiration check and the purge read it.

// The expiration date of a stored value: EngineError 3421 when the value is not a date (another
// program may have written one).
QDate expirationDate(const QVariant& expiration);

// Whole calendar days from `today` to `expiration`: negative once it has passed, 0 on the day
// itself. Not limited to 16 bits, so a coupon dated 12/31/2999 ("never expires") counts too.
qint64 daysLeft(const QDate& today, const QDate& expiration);

// Expired means the day has passed: a coupon that expires today is not expired.
inline bool isExpired(qint64 days)
{
    return days < 0;
}

// Coupons expiring within this many days expire this week.
constexpr qint64 daysListedBeforeExpiry = 7;

// Where a day count stands: the expiration check lists every coupon but the later ones, and the
// coupon grid marks them.
enum class ExpiryStanding
{
    Expired,
    Today,
    ThisWeek, // 1 to 7 days left
    Later
};
ExpiryStanding expiryStanding(qint64 days);
