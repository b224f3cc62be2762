#pragma once

#include <QDate>
#include <QString>
#include <optional>

// What the checks of a coupon's entries look at, as read from wherever the entries come from (the
// entry form, a row of an imported file).
struct CouponEntries
{
    QString brand;
    QString product;
    QString category;
    double value = 0;                // the number read from the value
    std::optional<QDate> expiration; // empty when the expiration does not read as a date
    double quantity = 0;             // the number read from the quantity
};

// The entries in the order the checks look at them.
enum class CouponEntry
{
    Brand,
    Product,
    Category,
    Value,
    Expiration,
    Quantity
};

struct CouponRefusal
{
    CouponEntry entry;
    QString message;
};

// The first check the entries fail, with the message that says what to mend; empty when the coupon
// may be stored. Brand, product and category must not be empty (a text of blanks is not), the
// value and the quantity must be above 0 and the expiration must be a date.
std::optional<CouponRefusal> checkCouponEntries(const CouponEntries& entries);
