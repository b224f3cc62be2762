#pragma once

#include "csv/csv_rows.h"
#include "data/once_in_any_case.h"

// A coupon row passes the checks of the coupon entry form: its value, expiration and quantity
// are read as the file writes them.
class CouponRowRules final : public CsvRowRules
{
public:
    CouponRowRules();
    std::optional<QString> checkEntries(const QStringList& cells, const csv::CellReader& reader) override;
    std::optional<QString> checkRecord(const QVariantList&) override { return std::nullopt; }

private:
    int m_brand, m_product, m_category, m_value, m_expiration, m_quantity;
};

// A list item may stand in the list once, in any letter case: neither twice in the file nor
// again beside an item the list holds already.
class ShoppingRowRules final : public CsvRowRules
{
public:
    explicit ShoppingRowRules(const QStringList& storedItems);
    std::optional<QString> checkEntries(const QStringList&, const csv::CellReader&) override
    {
        return std::nullopt;
    }
    std::optional<QString> checkRecord(const QVariantList& values) override;

private:
    OnceInAnyCase m_items;
};
