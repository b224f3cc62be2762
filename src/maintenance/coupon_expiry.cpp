/*
 * Turns a stored expiration value into a date, counts the days to it and sorts that count into a
 * standing.
 */
#include "maintenance/coupon_expiry.h"

#include "data/engine_error.h"

#include <QDateTime>

QDate expirationDate(const QVariant& expiration)
{
    // The variant's type decides: text that reads like a date throws, and so does a variant
    // without a value.
    switch (expiration.typeId()) {
    case QMetaType::QDate:
        return expiration.toDate();
    case QMetaType::QDateTime:
        return expiration.toDateTime().date();
    default:
        throw EngineError(
            EngineError::ConversionFailed,
            QStringLiteral("The expiration \"%1\" of a coupon is not a date.").arg(expiration.toString()));
    }
}

qint64 daysLeft(const QDate& today, const QDate& expiration)
{
    return today.daysTo(expiration);
}

ExpiryStanding expiryStanding(qint64 days)
{
    if (isExpired(days))
        return ExpiryStanding::Expired;
    if (days == 0)
        return ExpiryStanding::Today;
    // Negative and zero counts have returned above, so 1 to 7 give ThisWeek and 8 gives Later.
    return days <= daysListedBeforeExpiry ? ExpiryStanding::ThisWeek : ExpiryStanding::Later;
}
