/*
 * Tests the entries one after another and returns at the first failure, so the user gets one
 * message at a time. With both value and quantity at 0, the refusal names Value. The entry in the
 * refusal lets a caller find the matching field.
 */
#include "coupons/coupon_checks.h"

std::optional<CouponRefusal> checkCouponEntries(const CouponEntries& entries)
{
    if (entries.brand.isEmpty())
        return CouponRefusal{CouponEntry::Brand, QStringLiteral("The Brand Name must be entered!")};
    if (entries.product.isEmpty())
        return CouponRefusal{CouponEntry::Product, QStringLiteral("The Product Name must be entered!")};
    if (entries.category.isEmpty())
        return CouponRefusal{CouponEntry::Category, QStringLiteral("The Category field cannot be blank!")};
    // The limit itself is refused: 0 and -1 fail, 0.01 passes.
    if (entries.value <= 0)
        return CouponRefusal{CouponEntry::Value, QStringLiteral("Please enter the coupon's value!")};
    if (!entries.expiration)
        return CouponRefusal{CouponEntry::Expiration,
                             QStringLiteral("Please enter a valid expiration date!")};
    if (entries.quantity <= 0)
        return CouponRefusal{CouponEntry::Quantity, QStringLiteral("You must have at least one coupon!")};
    return std::nullopt;
}
