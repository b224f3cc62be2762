/*
 * Runs a purge by narrowing the coupons in two stages: mayQualify() gives SQLite a filter for the
 * scan, and qualifies() tests what comes back and names its status. Each coupon that passes is
 * turned into a Removal, by the current mode or by the user's answer, which becomes either an
 * update or a delete in the batched writes and then a line of output. The mode can change during
 * the run, so a manual purge may finish without further questions. Leaving before the end depends
 * on the pending writes having been committed before the question.
 */
#include "maintenance/purge.h"

#include "data/recordset.h"
#include "data/table_scan.h"
#include "maintenance/coupon_expiry.h"
#include "platform/number_text.h"
#include "state/query_output.h"

#include <algorithm>
#include <optional>

namespace {

const QString quantityField = QStringLiteral("Quantity");

// What the purge reads of each coupon.
struct PurgeFields : ScanFields
{
    const Field inUse = field(inUseField);
    const Field expiration = field(QStringLiteral("Expiration"));
    const Field brand = field(QStringLiteral("Brand"));
    const Field product = field(QStringLiteral("Product"));
    const Field location = field(QStringLiteral("Location"));
    const Field quantity = field(quantityField);
    const Field value = field(QStringLiteral("Value"));
};

// The status of a coupon the purge item selects: "EXPIRED" before "USED". The expiration is read
// only when the item looks at it.
std::optional<QString> qualifies(PurgeItem item, const TableScan::Record& coupon, const PurgeFields& fields,
                                 const QDate& today)
{
    std::optional<QString> status;
    if (item != PurgeItem::Expired && coupon.value(fields.inUse).toBool())
        status = QStringLiteral("USED");
    // Tested second so that it overwrites the first result: under ExpiredAndUsed, a coupon that is
    // both in use and expired is reported as "EXPIRED".
    if (item != PurgeItem::Used &&
        isExpired(daysLeft(today, expirationDate(coupon.value(fields.expiration)))))
        status = QStringLiteral("EXPIRED");
    return status;
}

// The coupons that may qualify, as SQLite picks them; qualifies() has the last word.
ScanFilter mayQualify(PurgeItem item, const QDate& today)
{
    // A coupon left out here is not seen by qualifies() at all, so the filter has to be at least
    // as wide as the tests there. Letting too many through costs only reading time.
    const ScanFilter used = ScanFilter::holds(inUseField, true);
    const ScanFilter expired = ScanFilter::dateBefore(QStringLiteral("Expiration"), today);
    switch (item) {
    case PurgeItem::Expired:
        return expired;
    case PurgeItem::Used:
        return used;
    case PurgeItem::ExpiredAndUsed:
        break;
    }
    return used || expired;
}

// How much of a coupon goes: the amount text of its line and the quantity left, none when the
// record is deleted.
struct Removal
{
    QString amountText;
    std::optional<qint32> remaining;
};

Removal removeSome(qint32 quantity, qint32 amount, const QString& amountText)
{
    // Asking for more than there is stops at zero: quantity 3 less 1 leaves 2, while quantity 3
    // less 5 leaves 0, which becomes no remaining value and so a delete.
    const qint32 left = std::max(quantity - amount, 0);
    return {amountText, left > 0 ? std::optional<qint32>(left) : std::nullopt};
}

} // namespace

ManualPurge::~ManualPurge() = default;

// Keeps references to the recordset, the output and the manual purge, so all three must outlive
// this object.
Purge::Purge(Recordset& coupons, QueryOutput& output, ManualPurge& manual,
             std::chrono::milliseconds commitInterval)
    : m_coupons(coupons), m_output(output), m_manual(manual), m_commitInterval(commitInterval)
{
}

Purge::Outcome Purge::run(PurgeItem item, PurgeMode mode, const QDate& today, qint32 progressMaximum)
{
    m_output.setProgressMaximum(progressMaximum);
    m_output.clear();
    m_output.addLine(purgeTitleLine(item));
    m_output.addLine(QStringLiteral(" "));

    // The order of these two fields is the order in which setValues() below passes its values: the
    // quantity first, then the in-use mark.
    BatchedWrites writes(m_coupons.database(), m_coupons.table(), {quantityField, inUseField},
                         m_commitInterval);
    // Declared after the writes it refers to, so it is destroyed before them on every way out,
    // whether by return or by exception.
    const LinesAfterCommit reported(m_output, writes);
    const PurgeFields fields;
    TableScan scan(m_coupons.database(), m_coupons.table(), fields, mayQualify(item, today));
    while (!scan.atEnd()) {
        for (const TableScan::Record& record : scan.nextBlock()) {
            if (const auto status = qualifies(item, record, fields, today)) {
                const qint32 quantity = record.value(fields.quantity).toInt();
                Removal removal;
                // Looked at afresh for each coupon, because an answer of Single or All to an
                // earlier question changes it.
                switch (mode) {
                case PurgeMode::RemoveOne:
                    removal = removeSome(quantity, 1, QStringLiteral("01"));
                    break;
                case PurgeMode::RemoveAll:
                    removal = {QStringLiteral("ALL"), std::nullopt};
                    break;
                // Shares its branch with any unlisted mode value, so an unexpected mode asks the
                // user instead of removing something unasked.
                case PurgeMode::Manual:
                default: {
                    // The user sees the lines so far: they are committed before the wait.
                    writes.commitPending();
                    const ManualPurgeAnswer answer =
                        m_manual.ask({record.text(fields.brand), record.text(fields.product), quantity,
                                      expirationDate(record.value(fields.expiration)),
                                      record.value(fields.value).toDouble(), record.value(fields.location)});
                    // The coupon in question stays as it is. Returning without the final commit()
                    // drops no earlier change, since the pending writes were committed just before
                    // the question.
                    if (answer.choice == ManualPurgeAnswer::Choice::Cancel) {
                        m_output.addLine(purgeCancelledLine());
                        return Outcome::Cancelled;
                    }
                    // The new mode starts with the next coupon; this one still loses the amount
                    // entered. With quantity 5, amount 2 and Single, 3 are left here and the next
                    // coupon loses one without a question.
                    if (answer.choice == ManualPurgeAnswer::Choice::Single)
                        mode = PurgeMode::RemoveOne;
                    else if (answer.choice == ManualPurgeAnswer::Choice::All)
                        mode = PurgeMode::RemoveAll;
                    // The line reports the amount entered, not what was there to remove: amount 5
                    // on quantity 3 deletes the record and still reports 5.
                    removal = removeSome(quantity, answer.amount, text::formatNumber(answer.amount, u"00"));
                    break;
                }
                }
                if (removal.remaining)
                    writes.setValues(record.key(), {*removal.remaining, false});
                else
                    writes.deleteRecord(record.key());
                m_output.addLine(purgeLine(record.text(fields.brand), record.text(fields.product),
                                           record.value(fields.location), removal.amountText, *status));
            }
            m_output.keepAlive();
        }
        // Counts the records the scan walked, not those it delivered, so the bar also moves over
        // stretches where few coupons qualify.
        m_output.advanceProgress(static_cast<qint32>(scan.lastBlockWalked()));
    }
    // Writes out the last batch, which may still be waiting for its commit interval, before the
    // run counts as completed.
    writes.commit();
    return Outcome::Completed;
}
