/*
 * Puts table-specific checks behind the two calls of CsvRowRules: coupon rows are judged on their
 * cell texts, shopping rows on their finished values, against a set of items that grows as rows
 * pass.
 */
#include "csv/table_row_rules.h"

#include "coupons/coupon_checks.h"
#include "csv/csv_fields.h"

CouponRowRules::CouponRowRules()
{
    const TableDef& coupons = couponsTable();
    m_brand = coupons.fieldIndex(QStringLiteral("Brand"));
    m_product = coupons.fieldIndex(QStringLiteral("Product"));
    m_category = coupons.fieldIndex(QStringLiteral("Category"));
    m_value = coupons.fieldIndex(QStringLiteral("Value"));
    m_expiration = coupons.fieldIndex(QStringLiteral("Expiration"));
    m_quantity = coupons.fieldIndex(QStringLiteral("Quantity"));
}

std::optional<QString> CouponRowRules::checkEntries(const QStringList& cells, const csv::CellReader& reader)
{
    // A null date goes to the check as no date, and a number the reader gives no value for as 0,
    // so checkCouponEntries() decides on both.
    const QVariant expiration = reader.date(cells[m_expiration]);
    const CouponEntries entries{cells[m_brand],
                                cells[m_product],
                                cells[m_category],
                                reader.number(cells[m_value]).value_or(0),
                                expiration.isNull() ? std::nullopt
                                                    : std::optional<QDate>(expiration.toDate()),
                                reader.number(cells[m_quantity]).value_or(0)};
    if (const auto refusal = checkCouponEntries(entries))
        return refusal->message;
    return std::nullopt;
}

ShoppingRowRules::ShoppingRowRules(const QStringList& storedItems) : m_items(storedItems) {}

std::optional<QString> ShoppingRowRules::checkRecord(const QVariantList& values)
{
    // take() also records the item, so a later row repeating it is refused: after "Milk", "milk"
    // fails.
    if (!m_items.take(values.first().toString()))
        return OnceInAnyCase::repeatRefusal;
    return std::nullopt;
}
