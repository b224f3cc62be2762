#pragma once

#include "data/batched_writes.h"
#include "maintenance/maintenance_lines.h"

#include <QDate>
#include <QVariant>
#include <chrono>

class QueryOutput;
class Recordset;

// A qualifying coupon as the manual purge shows it.
struct PurgeCoupon
{
    QString brand;
    QString product;
    qint32 quantity = 0;
    QDate expiration;
    double value = 0;
    QVariant location; // null when not set
};

// What the user chose for one coupon in manual mode.
struct ManualPurgeAnswer
{
    enum class Choice
    {
        Ok,     // remove the amount from this coupon
        Cancel, // end the purge here
        Single, // remove the amount, then one coupon of every later record
        All     // remove the amount, then every later record
    };
    qint32 amount = 0;
    Choice choice = Choice::Ok;
};

// Asks the user about one coupon; waits for the answer.
class ManualPurge
{
public:
    virtual ~ManualPurge();
    virtual ManualPurgeAnswer ask(const PurgeCoupon& coupon) = 0;
};

enum class PurgeMode
{
    Manual = 0,
    RemoveOne = 1,
    RemoveAll = 2
};

// The purge: one pass over the coupon file in record order that lowers the quantity of each
// qualifying coupon (clearing its in-use mark in the same update) or deletes it, and reports
// each in a line. SQLite picks the coupons that may qualify from a block of the file at a time, only
// those are read, and the changes are written through BatchedWrites; in manual mode what was
// written is committed before each question.
class Purge
{
public:
    enum class Outcome
    {
        Completed,
        Cancelled
    };

    Purge(Recordset& coupons, QueryOutput& output, ManualPurge& manual,
          std::chrono::milliseconds commitInterval = BatchedWrites::defaultInterval);

    // Clears the output and writes the title and a line per qualifying coupon, ending with
    // "PURGE CANCELLED!" when the user cancels; the progress bar runs to `progressMaximum`, one
    // step per coupon. `mode` is the run mode at the start; the manual answers Single and All
    // change it for the rest of the run. A failure throws EngineError; what was written before
    // it stays.
    Outcome run(PurgeItem item, PurgeMode mode, const QDate& today, qint32 progressMaximum);

private:
    Recordset& m_coupons;
    QueryOutput& m_output;
    ManualPurge& m_manual;
    std::chrono::milliseconds m_commitInterval;
};
