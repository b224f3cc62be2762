#pragma once

#include "reports/coupon_columns.h"

#include <vector>

// Coupons whose columns repeat and collide: dates on the same day of other months, in the same
// month of other years, on the same day and month of another year, and one date again; values
// and quantities repeated or alike in their digits. A cache of converted or formatted values
// keyed by a part of its value shows one coupon's column on another.
inline const std::vector<CouponColumns> collidingCoupons{
    {QStringLiteral("Acme"), QStringLiteral("Tea"), 0.50, 1, QDate(1998, 6, 1), QStringLiteral("Box")},
    {QStringLiteral("Brio"), QStringLiteral("Tea"), 0.50, 1, QDate(1998, 7, 1), std::nullopt},
    {QStringLiteral("Cleo"), QStringLiteral("Tea"), 0.05, 10, QDate(1999, 6, 15), QStringLiteral("Box")},
    {QStringLiteral("Dova"), QStringLiteral("Tea"), 5.00, 10, QDate(2026, 6, 15), QString()},
    {QStringLiteral("Elm"), QStringLiteral("Tea"), 50.00, 100, QDate(2026, 12, 15), QStringLiteral("Box")},
    {QStringLiteral("Fig"), QStringLiteral("Tea"), 0.50, 1, QDate(1998, 6, 1), QStringLiteral("Drawer")},
    {QStringLiteral("Gala"), QStringLiteral("Tea"), 0.49, 2, QDate(2026, 12, 1), QStringLiteral("Box")},
    {QStringLiteral("Hive"), QStringLiteral("Tea"), 0.51, 20, QDate(2026, 1, 12), QStringLiteral("Box")},
};
