#include "shopping/coupon_search.h"

#include "data/recordset.h"
#include "data/table_scan.h"
#include "platform/text_helpers.h"
#include "shopping/coupon_lines.h"
#include "state/query_output.h"

#include <QHash>
#include <algorithm>
#include <exception>
#include <span>
#include <vector>

namespace {

// The marks of an item's coupons are stored together, at most this many at a time so that the window
// stays alive when one item finds very many.
constexpr size_t marksPerStore = 1024;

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

// What the search reads of each coupon: what it lists, and what it selects by.
struct SearchFields : CouponColumnFields
{
    const Field category = field(QStringLiteral("Category"));
    const Field inUse = field(inUseField);
};

// The coupons not in use whose category folds like one of the items, by folded category, each
// group in record order.
Groups candidatesFor(const QStringList& items, Recordset& coupons)
{
    Groups groups;
    for (const QString& item : items)
        groups.insert(item.toCaseFolded(), {});
    const SearchFields fields;
    TableScan scan(coupons.database(), coupons.table(), fields);
    // What a category's stored text tells, worked out once for each distinct text.
    struct CategoryText
    {
        std::vector<Candidate>* group; // none when no item asks for it
        bool ascii;
        qsizetype length;
    };
    QHash<QString, CategoryText> categories;
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (const TableScan::Record& record : block) {
            if (record.value(fields.inUse).toBool())
                continue;
            const QString text = record.text(fields.category);
            auto category = categories.constFind(text);
            if (category == categories.constEnd()) {
                const auto group = groups.find(text.toCaseFolded());
                const bool ascii = text::isAscii(text);
                category = categories.insert(text, {group == groups.end() ? nullptr : &group.value(), ascii,
                                                    ascii ? text.size() : text.toUcs4().size()});
            }
            if (!category->group)
                continue;
            Candidate c;
            c.key = record.key();
            c.line = fields.columns(record);
            c.asciiCategory = category->ascii;
            c.categoryLength = category->length;
            category->group->push_back(std::move(c));
        }
    }
    return groups;
}

// Lists coupons of an item, marks them and counts their savings, with the outcome of listing and
// marking each in turn: a coupon whose line cannot be written stops the search, the coupons
// before it listed and marked.
struct Listing
{
    CouponLineWriter& lines;
    BatchedWrites& marks;
    QueryOutput& output;
    const SavingsLimits& limits;
    CouponSearch::Totals& totals;

    void add(std::span<Candidate*> coupons)
    {
        QStringList texts;
        std::exception_ptr failure;
        try {
            for (const Candidate* coupon : coupons)
                texts.append(lines.line(coupon->line));
        } catch (...) {
            failure = std::current_exception();
        }
        const auto listed = coupons.first(static_cast<size_t>(texts.size()));
        std::vector<qint64> keys;
        for (const Candidate* coupon : listed)
            keys.push_back(coupon->key);
        const bool marked = marks.trySetValuesOfKeys(keys, {true});
        for (size_t i = 0; i < listed.size(); ++i) {
            Candidate& coupon = *listed[i];
            output.addLine(texts[static_cast<qsizetype>(i)]);
            if (!marked)
                marks.setValue(coupon.key, true);
            coupon.listed = true;
            totals.savings += couponSavings(coupon.line.value, limits);
            ++totals.located;
            output.keepAlive();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
};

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
    Listing listing{lines, marks, m_output, limits, totals};
    for (const QString& item : items) {
        m_output.addLine(itemLine(item));
        const bool asciiItem = text::isAscii(item);
        const qsizetype itemLength = asciiItem ? item.size() : item.toUcs4().size();
        std::vector<Candidate*> found;
        for (Candidate& coupon : groups[item.toCaseFolded()]) {
            if (!coupon.listed && matchesItem(coupon, asciiItem, itemLength))
                found.push_back(&coupon);
        }
        for (size_t first = 0; first < found.size(); first += marksPerStore)
            listing.add(std::span(found).subspan(first, std::min(marksPerStore, found.size() - first)));
        m_output.advanceProgress(1);
        m_output.keepAlive();
    }
    m_output.addLine(QString());
    m_output.addLine(locatedLine(totals.located));
    m_output.addLine(savingsLine(totals.savings, locale));
    marks.commit();
    return totals;
}
