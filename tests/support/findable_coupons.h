#pragma once

#include "data/engine_fixture.h"
#include "data/text_match.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <algorithm>
#include <vector>

// Coupons to find and sort: brands that repeat in other letter cases and with and without
// accents, values, dates, locations and comments that collide, past several blocks of grid rows.
struct FindableCoupon
{
    qint64 key;
    QString brand;
    QString product;
    QVariant subCategory;
    double value;
    QDate expiration;
    QVariant location;
    QVariant comments;

    // Whether one of the fields the Find box searches holds `typed`, letter case and accents aside.
    bool holds(const QString& typed) const
    {
        const QString folded = textmatch::searchFold(typed);
        for (const QString& field : {brand, product, QStringLiteral("Dairy"), subCategory.toString(),
                                     location.toString(), comments.toString()}) {
            if (textmatch::searchFold(field).contains(folded))
                return true;
        }
        return false;
    }
};

inline std::vector<FindableCoupon> addFindableCoupons(Recordset& rs, int count)
{
    const QStringList brands{QStringLiteral("acme"), QStringLiteral("Élan"), QStringLiteral("Acme"),
                             QStringLiteral("brio"), QStringLiteral("élan"), QStringLiteral("Zeta"),
                             QStringLiteral("ACME"), QStringLiteral("Brío"), QStringLiteral("elan")};
    const QList<QVariant> places{QVariant(), QStringLiteral("Box"), QStringLiteral("Drawer"), QString()};
    std::vector<FindableCoupon> coupons;
    Transaction transaction(*rs.database());
    for (int i = 0; i < count; ++i) {
        const FindableCoupon c{rs.RecordCount() + 1,
                               brands[i % brands.size()],
                               QStringLiteral("Item %1").arg(i),
                               i % 7 == 0 ? QVariant(QStringLiteral("Fraîche")) : QVariant(),
                               (i * 7 % 13) / 4.0,
                               QDate(2027, 1 + i % 12, 1 + i % 3),
                               places[i % places.size()],
                               i % 50 == 0 ? QVariant(QStringLiteral("Crème sale")) : QVariant()};
        CouponRow row{c.brand, c.product, QStringLiteral("Dairy")};
        row.subCategory = c.subCategory;
        row.value = c.value;
        row.expiration = c.expiration.toString(QStringLiteral("MM/dd/yyyy"));
        row.location = c.location;
        row.comments = c.comments;
        addCoupon(rs, row);
        coupons.push_back(c);
    }
    transaction.commit();
    return coupons;
}

// The row keys of a model's rows, from its first column (the ID).
inline std::vector<qint64> keysShown(const QAbstractItemModel& model)
{
    std::vector<qint64> keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.push_back(model.index(row, 0).data(Qt::EditRole).toLongLong());
    return keys;
}

// The keys of the coupons in the order of `less`, then of the key.
template <typename Less> std::vector<qint64> keysSorted(std::vector<FindableCoupon> coupons, Less less)
{
    std::sort(coupons.begin(), coupons.end(), [&](const FindableCoupon& a, const FindableCoupon& b) {
        return less(a, b) || (!less(b, a) && a.key < b.key);
    });
    std::vector<qint64> keys;
    for (const FindableCoupon& c : coupons)
        keys.push_back(c.key);
    return keys;
}

// As the user's language sorts words: letters first, then accents, then letter case.
inline bool byBrand(const FindableCoupon& a, const FindableCoupon& b)
{
    return QCollator().compare(a.brand, b.brand) < 0;
}

inline bool byValue(const FindableCoupon& a, const FindableCoupon& b)
{
    return a.value < b.value;
}
