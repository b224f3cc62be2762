/*
 * Reads the rows once, storing every key in one list and each distinct text as a slice of that
 * list. Only the slices are sorted, by merging the runs the collator finds already in order, and
 * the keys are then copied out slice by slice. This depends on equal texts arriving next to each
 * other, because a text that came back later would open a second slice.
 */
#include "models/collated_keys.h"

#include "data/sqlite_handles.h"

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

// The rows of one text: keys[first] to keys[first + count - 1].
struct TextRows
{
    QString text;
    size_t first;
    size_t count;
};

// Where each run of texts already in order begins, and the end.
std::vector<size_t> runStarts(const std::vector<TextRows>& texts, const QCollator& collator)
{
    // Texts that the collator orders as a, c, b, d give 0, 2, 4. An empty list gives 0, 0, which
    // the merge below takes as a single run.
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < texts.size(); ++i) {
        if (collator.compare(texts[i].text, texts[i - 1].text) < 0)
            starts.push_back(i);
    }
    starts.push_back(texts.size());
    return starts;
}

// Merges neighbouring runs until one is left; a merge keeps texts that compare equal in SQLite's
// order.
void mergeRuns(std::vector<TextRows>& texts, const QCollator& collator)
{
    const auto less = [&collator](const TextRows& a, const TextRows& b) {
        return collator.compare(a.text, b.text) < 0;
    };
    std::vector<size_t> starts = runStarts(texts, collator);
    // Two entries mean one run. Starts 0, 2, 4, 7 merge the first two runs and become 0, 4, 7, and
    // the next round gives 0, 7.
    while (starts.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t i = 2; i < starts.size(); i += 2) {
            std::inplace_merge(texts.begin() + static_cast<qsizetype>(starts[i - 2]),
                               texts.begin() + static_cast<qsizetype>(starts[i - 1]),
                               texts.begin() + static_cast<qsizetype>(starts[i]), less);
            merged.push_back(starts[i]);
        }
        // With an odd number of runs the last one has no partner; its end is carried over so that
        // the next round still covers it.
        if (merged.back() != texts.size())
            merged.push_back(texts.size());
        starts = std::move(merged);
    }
}

} // namespace

std::vector<qint64> keysInCollatedOrder(Statement& select, Qt::SortOrder order)
{
    std::vector<qint64> keys;
    std::vector<TextRows> texts;
    QByteArray last;
    bool lastNull = false;
    RawRows row;
    while (select.step()) {
        select.viewRow(row);
        const bool null = row.isNull(0, 1);
        const std::optional<QByteArrayView> text = row.text(0, 1);
        // A value of another type, which another program may have stored, sorts as its text.
        const QByteArray other = text || null ? QByteArray() : row.value(0, 1).toString().toUtf8();
        const QByteArrayView bytes = text ? *text : QByteArrayView(other);
        // Compares the stored bytes, so texts differing only in case get slices of their own, and
        // a null is kept apart from an empty text.
        if (texts.empty() || null != lastNull || bytes != QByteArrayView(last)) {
            // The slice starts at the key about to be added, with a count of 0 that the lines
            // below raise for this row too.
            texts.push_back({QString::fromUtf8(bytes), keys.size(), 0});
            // `bytes` only views the text, so a copy is kept to compare with the next row.
            last = bytes.toByteArray();
            lastNull = null;
        }
        ++texts.back().count;
        keys.push_back(row.integer(0, 0));
    }
    QCollator collator{QLocale()};
    mergeRuns(texts, collator);
    std::vector<qint64> ordered;
    ordered.reserve(keys.size());
    for (const TextRows& rows : texts)
        ordered.insert(ordered.end(), keys.begin() + static_cast<qsizetype>(rows.first),
                       keys.begin() + static_cast<qsizetype>(rows.first + rows.count));
    // Reverses the keys within one text as well: keys 4 and 9 of the same text come out as 9, 4.
    if (order == Qt::DescendingOrder)
        std::reverse(ordered.begin(), ordered.end());
    return ordered;
}
