#include "shopping/coupon_search.h"

#include "data/grouped_scan.h"
#include "data/recordset.h"
#include "data/table_scan.h"
#include "shopping/coupon_lines.h"
#include "state/query_output.h"

#include <exception>
#include <span>
#include <vector>

namespace {

// The marks of an item's coupons are stored together, at most this many at a time so that the window
// stays alive when one item finds very many.
constexpr size_t marksPerStore = 1024;

// Lists coupons of an item, marks them and counts their savings, with the outcome of listing and
// marking each in turn: a coupon whose line cannot be written stops the search, the coupons
// before it listed and marked.
struct Listing
{
    const CouponColumnFields& fields;
    CouponLineWriter& lines;
    BatchedWrites& marks;
    QueryOutput& output;
    const SavingsLimits& limits;
    CouponSearch::Totals& totals;

    void add(std::span<const ScanRecord> coupons)
    {
        QStringList texts;
        std::vector<double> values;
        std::exception_ptr failure;
        try {
            for (const ScanRecord& coupon : coupons) {
                texts.append(lines.line(coupon, fields));
                values.push_back(coupon.value(fields.value).toDouble());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const auto listed = coupons.first(values.size());
        std::vector<qint64> keys;
        for (const ScanRecord& coupon : listed)
            keys.push_back(coupon.key());
        const bool marked = marks.trySetValuesOfKeys(keys, {true});
        for (size_t i = 0; i < listed.size(); ++i) {
            output.addLine(texts[static_cast<qsizetype>(i)]);
            if (!marked)
                marks.setValue(keys[i], true);
            totals.savings += couponSavings(values[i], limits);
            ++totals.located;
            output.keepAlive();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
};

// The coupons of the search, item after item, as SQLite found them, a block at a time.
class FoundCoupons
{
public:
    explicit FoundCoupons(GroupedScan& scan) : m_scan(scan) { m_block = m_scan.nextBlock(); }

    // The next coupons of the item at `group`, at most `count` and all from one block; empty once
    // the item has no more.
    std::span<const ScanRecord> next(qsizetype group, size_t count)
    {
        if (m_next == m_block.size() && !m_block.empty()) {
            m_block = m_scan.nextBlock();
            m_next = 0;
        }
        size_t end = m_next;
        while (end < m_block.size() && end - m_next < count && m_block[end].group() == group)
            ++end;
        const auto coupons = std::span<const ScanRecord>(m_block).subspan(m_next, end - m_next);
        m_next = end;
        return coupons;
    }

private:
    GroupedScan& m_scan;
    std::vector<ScanRecord> m_block;
    size_t m_next = 0;
};

} // namespace

CouponSearch::CouponSearch(Recordset& coupons, Recordset& items, QueryOutput& output,
                           std::chrono::milliseconds commitInterval)
    : m_coupons(coupons), m_items(items), m_output(output), m_commitInterval(commitInterval)
{
}

CouponSearch::Totals CouponSearch::run(const SavingsLimits& limits, qint32 itemCount)
{
    const QLocale locale;
    CouponLineWriter lines(locale);
    m_output.clear();
    // The start takes about a third of the search's time, whatever the size of the file.
    const qint32 startSteps = itemCount / 2;
    m_output.setProgressMaximum(itemCount + startSteps);
    m_output.addLine(searchHeaderLine());
    m_output.addLine(QString());

    BatchedWrites marks(m_coupons.database(), m_coupons.table(), inUseField, m_commitInterval);
    const LinesAfterCommit reported(m_output, marks);
    const QStringList items = fieldTexts(m_items.database(), m_items.table(), QStringLiteral("Item"));
    const CouponColumnFields fields;
    GroupedScan scan(m_coupons.database(), m_coupons.table(), fields, QStringLiteral("Category"), items,
                     ScanFilter::holds(inUseField, false));
    FoundCoupons found(scan);
    m_output.advanceProgress(startSteps);
    Totals totals;
    Listing listing{fields, lines, marks, m_output, limits, totals};
    for (qsizetype item = 0; item < items.size(); ++item) {
        m_output.addLine(itemLine(items[item]));
        for (auto coupons = found.next(item, marksPerStore); !coupons.empty();
             coupons = found.next(item, marksPerStore))
            listing.add(coupons);
        m_output.advanceProgress(1);
        m_output.keepAlive();
    }
    m_output.addLine(QString());
    m_output.addLine(locatedLine(totals.located));
    m_output.addLine(savingsLine(totals.savings, locale));
    marks.commit();
    return totals;
}
