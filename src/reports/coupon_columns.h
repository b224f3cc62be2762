#pragma once

#include "data/table_scan.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// A coupon laid out in the dotted columns that the search's list and the printed coupon report
// share: brand and product in upper case cut to a width with dot leaders (PadStr), the value
// right-aligned after dots in 12 characters, the quantity in at least two digits, the date as
// mm/dd/yy and the location as stored ("n/a" when not set), the columns joined by dots.
struct CouponColumns
{
    QString brand;
    QString product;
    double value = 0;
    int quantity = 0;
    QDate expiration;
    std::optional<QString> location; // none when the coupon's location is not set at all
};

// The fields a scan reads for a coupon's columns.
struct CouponColumnFields : ScanFields
{
    const Field brand = field(QStringLiteral("Brand"));
    const Field product = field(QStringLiteral("Product"));
    const Field value = field(QStringLiteral("Value"));
    const Field quantity = field(QStringLiteral("Quantity"));
    const Field expiration = field(QStringLiteral("Expiration"));
    const Field location = field(QStringLiteral("Location"));

    CouponColumns columns(const TableScan::Record& coupon) const;
};

// A coupon's location as stored: none when it is not set at all.
std::optional<QString> locationOf(const QVariant& location);
// How the lists, reports and the manual purge show a location: "n/a" when not set at all.
QString locationText(const std::optional<QString>& location);

// The header above such lines: BRAND and PRODUCT laid out at `textWidth`, then the other columns.
QString couponColumnsHeader(int textWidth);

// Builds the lines, formatting each distinct value, quantity and date once: a file holds few of
// each, and formatting costs microseconds.
class CouponColumnWriter
{
public:
    // `where` names the output in the error for a value too wide: "list", "report".
    CouponColumnWriter(int textWidth, QString where, const QLocale& locale = QLocale());
    // The line after `lead`. EngineError when the value's text is wider than its 12 characters
    // (one million or more).
    QString line(const CouponColumns& coupon, QStringView lead = {});
    // The same line straight from a scanned coupon's stored texts.
    QString line(const TableScan::Record& coupon, const CouponColumnFields& fields, QStringView lead = {});

private:
    QString line(QAnyStringView brand, QAnyStringView product, double value, int quantity,
                 const QDate& expiration, std::optional<QAnyStringView> location, QStringView lead);

    int m_textWidth;
    QString m_where;
    QLocale m_locale;
    QHash<double, QString> m_values;
    QHash<int, QString> m_quantities;
    QHash<qint64, QString> m_dates; // by Julian day
};
