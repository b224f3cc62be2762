#pragma once

#include <QString>
#include <array>

class DataSource;

// The coupon field each pick list of the field list file serves, in the order of its tables
// (Brands, Products, Categories, SubCategories, Locations).
inline const std::array<QString, 5> pickListCouponFields{
    QStringLiteral("Brand"), QStringLiteral("Product"), QStringLiteral("Category"),
    QStringLiteral("Sub-Category"), QStringLiteral("Location")};

// Stores `value` as a new record of the pick list `source` (`field` its value field). The unique
// index is the only test of whether the value is new: a value the list holds already, in any letter
// case, is passed over. Any other failure throws EngineError.
void addPickListValue(DataSource& source, const QString& field, const QString& value);
