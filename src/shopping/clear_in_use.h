#pragma once

#include "data/batched_writes.h"

#include <chrono>
#include <optional>

class DataSource;
class QueryOutput;

// Clears the in-use mark of every coupon, listing the coupons it cleared. SQLite picks the coupons
// in use from a block of the file at a time, only those are read, and the marks of a block are
// cleared with one statement, through BatchedWrites.
class ClearInUse
{
public:
    ClearInUse(DataSource& datcoupons, QueryOutput& output,
               std::chrono::milliseconds commitInterval = BatchedWrites::defaultInterval);

    // Re-reads the coupon data source; when it holds no coupon, does nothing else and returns
    // nothing. Otherwise brings the output into view, lists the cleared coupons and their count,
    // the progress bar running to `progressMaximum`, one step per coupon, and returns the count.
    // A failure throws EngineError; the marks cleared and listed before it stay.
    std::optional<qint32> run(qint32 progressMaximum);

private:
    DataSource& m_datcoupons;
    QueryOutput& m_output;
    std::chrono::milliseconds m_commitInterval;
};
