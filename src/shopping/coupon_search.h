#pragma once

#include "data/batched_writes.h"
#include "shopping/savings.h"

#include <chrono>

class QueryOutput;
class Recordset;

// The coupon search: for every shopping list item, in list order, lists the coupons not in use
// whose category equals the item without regard to letter case, in record order, marks them in
// use and totals their savings under the limits.
//
// SQLite finds the coupons not in use that some item asks for in one pass over the coupon file
// and sorts them by item (GroupedScan); the search reads them a block at a time as it walks the
// list, so it holds no more than a block of them. The marks of an item's coupons are stored
// together through BatchedWrites, so a search over 100,000 coupons needs neither a statement per
// find nor one per mark nor a commit per mark; should that store fail, the item's coupons are
// listed and marked one by one, and the search stops where the failure is, as it would marking
// each in turn.
class CouponSearch
{
public:
    struct Totals
    {
        qint32 located = 0;
        double savings = 0;
    };

    CouponSearch(Recordset& coupons, Recordset& items, QueryOutput& output,
                 std::chrono::milliseconds commitInterval = BatchedWrites::defaultInterval);

    // Clears the output and writes the header, the item and coupon lines and the totals; the
    // progress bar counts the `itemCount` items of the list, one step each, after a third of the bar for
    // the start of the search, where SQLite finds and orders the coupons of every item before the
    // first is listed. A failure throws EngineError; the lines and marks written before it stay.
    Totals run(const SavingsLimits& limits, qint32 itemCount);

private:
    Recordset& m_coupons;
    Recordset& m_items;
    QueryOutput& m_output;
    std::chrono::milliseconds m_commitInterval;
};
