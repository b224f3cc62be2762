#include "maintenance/expiration_check.h"

#include "data/recordset.h"
#include "data/table_scan.h"
#include "maintenance/coupon_expiry.h"
#include "maintenance/maintenance_lines.h"
#include "state/query_output.h"

namespace {

// What the check reads of each coupon.
struct CheckedFields : ScanFields
{
    const Field expiration = field(QStringLiteral("Expiration"));
    const Field brand = field(QStringLiteral("Brand"));
    const Field product = field(QStringLiteral("Product"));
    const Field location = field(QStringLiteral("Location"));
};

} // namespace

ExpirationCheck::ExpirationCheck(Recordset& coupons, QueryOutput& output)
    : m_coupons(coupons), m_output(output)
{
}

bool ExpirationCheck::run(const QDate& today, qint32 progressMaximum)
{
    m_output.setProgressMaximum(progressMaximum);
    m_output.clear();
    m_output.addLine(expirationTitleLine());
    m_output.addLine(QStringLiteral(" "));
    m_output.addLine(expirationHeaderLine());
    m_output.addLine(QStringLiteral(" "));

    const CheckedFields fields;
    // SQLite passes over the coupons due later; what it cannot judge is read and judged here.
    TableScan scan(
        m_coupons.database(), m_coupons.table(), fields,
        ScanFilter::dateBefore(QStringLiteral("Expiration"), today.addDays(daysListedBeforeExpiry + 1)));
    ExpirationLineWriter lines;
    bool listed = false;
    QString brand, product, location; // for values stored as other types
    while (!scan.atEnd()) {
        // Nothing is written on the way, so each record is handled as SQLite reads it.
        scan.visitNextBlock([&](const TableScan::Record& record) {
            const QDate expiration = expirationDate(record.value(fields.expiration));
            if (const auto status = expirationStatus(daysLeft(today, expiration))) {
                m_output.addLine(lines.line(record.textView(fields.brand, brand),
                                            record.textView(fields.product, product),
                                            record.isNull(fields.location)
                                                ? std::nullopt
                                                : std::optional(record.textView(fields.location, location)),
                                            expiration, *status));
                listed = true;
            }
        });
        m_output.advanceProgress(static_cast<qint32>(scan.lastBlockWalked()));
        m_output.keepAlive();
    }
    if (!listed)
        m_output.addLine(noExpiredLine());
    return listed;
}
