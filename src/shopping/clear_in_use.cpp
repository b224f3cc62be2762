/*
 * Takes the in-use mark off the coupons that hold it and lists them in the query output. run
 * refreshes the coupons, then scans the marked ones block by block, handing each block's change to
 * the batched writes before adding its lines. The final commit comes after the count line.
 */
#include "shopping/clear_in_use.h"

#include "data/data_source.h"
#include "data/table_scan.h"
#include "shopping/coupon_lines.h"
#include "state/query_output.h"

namespace {

// What the clearing reads of each coupon.
struct ClearedFields : ScanFields
{
    const Field brand = field(QStringLiteral("Brand"));
    const Field product = field(QStringLiteral("Product"));
    const Field location = field(QStringLiteral("Location"));
};

} // namespace

ClearInUse::ClearInUse(DataSource& datcoupons, QueryOutput& output, std::chrono::milliseconds commitInterval)
    : m_datcoupons(datcoupons), m_output(output), m_commitInterval(commitInterval)
{
}

std::optional<qint32> ClearInUse::run(qint32 progressMaximum)
{
    m_datcoupons.Refresh();
    Recordset& coupons = m_datcoupons.records();
    // Without any coupons the output is left as it was. An empty result therefore differs from 0,
    // which means that there are coupons but none was in use.
    if (coupons.eof())
        return std::nullopt;
    m_output.present();
    m_output.setProgressMaximum(progressMaximum);
    m_output.clear();
    m_output.addLine(clearedTitleLine());
    m_output.addLine(QStringLiteral(" "));

    BatchedWrites marks(coupons.database(), coupons.table(), inUseField, m_commitInterval);
    // Built on `marks`, so it is declared after it and destroyed before it.
    const LinesAfterCommit reported(m_output, marks);
    const ClearedFields fields;
    // Only the coupons in use are read.
    TableScan scan(coupons.database(), coupons.table(), fields, ScanFilter::holds(inUseField, true));
    qint32 cleared = 0;
    while (!scan.atEnd()) {
        const auto block = scan.nextBlock();
        // front() and back() need a block with records. One range from first to last key covers
        // the block, replacing true with false.
        if (!block.empty())
            marks.replaceInRange(block.front().key(), block.back().key(), true, false);
        for (const TableScan::Record& record : block) {
            ++cleared;
            m_output.addLine(clearedCouponLine(record.text(fields.brand), record.text(fields.product),
                                               locationOf(record.value(fields.location))));
        }
        m_output.advanceProgress(static_cast<qint32>(scan.lastBlockWalked()));
        m_output.keepAlive();
    }
    m_output.addLine(QString());
    m_output.addLine(clearedCountLine(cleared));
    marks.commit();
    return cleared;
}
