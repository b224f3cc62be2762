#include "shopping/coupon_search.h"

#include "app/state/query_output.h"
#include "data/recordset.h"
#include "data/table_scan.h"
#include "shopping/coupon_lines.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace {

const QString inUseField = QStringLiteral("In Use");

bool isAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 128; });
}

struct Candidate
{
    qint64 key = 0;
    CouponLineFields line;
    bool asciiCategory = true;
    qsizetype categoryLength = 0; // in characters
    bool listed = false;
};

// The file's text comparison, as a find condition makes it: a text of ASCII characters equals
// by the built-in NOCASE collation (which folds ASCII letters only); any other text equals a
// category of as many characters with the same Unicode case fold.
bool matchesItem(const Candidate& coupon, bool asciiItem, qsizetype itemLength)
{
    return asciiItem ? coupon.asciiCategory : coupon.categoryLength == itemLength;
}

// The items of the list in the order the recordset delivers them. A record another program has
// deleted meanwhile is no longer in the list.
QStringList listItems(Recordset& items)
{
    const int itemField = items.table().fieldIndex(QStringLiteral("Item"));
    QStringList texts;
    for (const QVariantList& row : items.rows(0, items.size())) {
        if (!row.isEmpty())
            texts.append(row[itemField].toString());
    }
    return texts;
}

using Groups = QHash<QString, std::vector<Candidate>>;

// The coupons not in use whose category folds like one of the items, by folded category, each
// group in record order.
Groups candidatesFor(const QStringList& items, Recordset& coupons)
{
    Groups groups;
    for (const QString& item : items)
        groups.insert(item.toCaseFolded(), {});
    enum Field
    {
        Category,
        InUse,
        Brand,
        Product,
        Value,
        Quantity,
        Expiration,
        Location
    };
    TableScan scan(coupons.database(), coupons.table(),
                   {QStringLiteral("Category"), inUseField, QStringLiteral("Brand"),
                    QStringLiteral("Product"), QStringLiteral("Value"), QStringLiteral("Quantity"),
                    QStringLiteral("Expiration"), QStringLiteral("Location")});
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (TableScan::Record& record : block) {
            const QVariantList& v = record.values;
            if (v[InUse].toBool())
                continue;
            const QString category = v[Category].toString();
            const auto group = groups.find(category.toCaseFolded());
            if (group == groups.end())
                continue;
            Candidate c;
            c.key = record.key;
            c.line = {v[Brand].toString(), v[Product].toString(),  v[Value].toDouble(),
                      v[Quantity].toInt(), v[Expiration].toDate(), locationOf(v[Location])};
            c.asciiCategory = isAscii(category);
            c.categoryLength = c.asciiCategory ? category.size() : category.toUcs4().size();
            group->push_back(std::move(c));
        }
    }
    return groups;
}

} // namespace

CouponSearch::CouponSearch(Recordset& coupons, Recordset& items, QueryOutput& output,
                           std::chrono::milliseconds commitInterval)
    : m_coupons(coupons), m_items(items), m_output(output), m_commitInterval(commitInterval)
{
}

CouponSearch::Totals CouponSearch::run(const SavingsLimits& limits, qint32 progressMaximum)
{
    const QLocale locale;
    CouponLineWriter lines(locale);
    m_output.clear();
    m_output.setProgressMaximum(progressMaximum);
    m_output.addLine(searchHeaderLine());
    m_output.addLine(QString());

    BatchedWrites marks(m_coupons.database(), m_coupons.table(), inUseField, m_commitInterval);
    const QStringList items = listItems(m_items);
    Groups groups = candidatesFor(items, m_coupons);
    Totals totals;
    for (const QString& item : items) {
        m_output.addLine(itemLine(item));
        const bool asciiItem = isAscii(item);
        const qsizetype itemLength = asciiItem ? item.size() : item.toUcs4().size();
        for (Candidate& coupon : groups[item.toCaseFolded()]) {
            if (coupon.listed || !matchesItem(coupon, asciiItem, itemLength))
                continue;
            m_output.addLine(lines.line(coupon.line));
            marks.setValue(coupon.key, true);
            coupon.listed = true;
            totals.savings += couponSavings(coupon.line.value, limits);
            ++totals.located;
            m_output.keepAlive();
        }
        m_output.advanceProgress();
        m_output.keepAlive();
    }
    m_output.addLine(QString());
    m_output.addLine(locatedLine(totals.located));
    m_output.addLine(savingsLine(totals.savings, locale));
    marks.commit();
    return totals;
}
