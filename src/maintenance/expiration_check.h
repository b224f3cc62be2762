#pragma once

#include <QDate>

class QueryOutput;
class Recordset;

// The expiration check: lists, in record order, every coupon that has expired or expires within
// the next seven days, with its status. SQLite picks the coupons due within the week from a block
// of the file at a time, and only those are read; no record changes.
class ExpirationCheck
{
public:
    ExpirationCheck(Recordset& coupons, QueryOutput& output);

    // Clears the output and writes the title, the header and the coupon lines, or the line that
    // none was found; the progress bar runs to `progressMaximum`, one step per coupon. Returns
    // whether a coupon was listed. A failure throws EngineError; the lines written before it stay.
    bool run(const QDate& today, qint32 progressMaximum);

private:
    Recordset& m_coupons;
    QueryOutput& m_output;
};
