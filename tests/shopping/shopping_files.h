/*
 * Gives the shopping tests a real coupon file and shopping list file, each with an open recordset,
 * and the lines that a search of the worked example must produce. Rows go in through the
 * recordsets, but the marks are read back over a second SQLite connection, which sees only
 * committed data.
 */
#pragma once

#include "../data/engine_fixture.h"

#include <QDir>
#include <sqlite3.h>

// A coupon file and a shopping list file in a temporary folder, with the rows of the worked
// example unless a test gives its own.
struct ShoppingFiles
{
    // Must stay the first member: the initialisers below build their paths from it, and the struct
    // lets go of the recordsets and databases before the folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<Database> couponFile = createDataFile(dir.filePath("coupons.cpn"), DataFileKind::Coupon);
    std::shared_ptr<Database> listFile = createDataFile(dir.filePath("list.shl"), DataFileKind::ShoppingList);
    std::unique_ptr<Recordset> coupons = couponFile->openRecordset(QStringLiteral("Coupons"));
    std::unique_ptr<Recordset> items = listFile->openRecordset(QStringLiteral("Shopping List"));

    static CouponRow coupon(const QString& brand, const QString& product, const QString& category,
                            double value, int quantity, QDate expiration, const QVariant& location,
                            bool inUse = false)
    {
        // CouponRow takes the quantity last, after the in-use flag, so the arguments are reordered
        // here.
        CouponRow row{brand, product, category, value, expiration, location, inUse, quantity};
        return row;
    }

    // A search lists three of these five: no item asks for soap, the butter is already in use, and
    // the milk's lower-case category must still equal Dairy.
    void addWorkedExample()
    {
        for (const CouponRow& row : {
                 coupon("Sunny Acres Farms", "Oat Rings", "Cereal", 0.55, 2, {1998, 4, 30}, "Kitchen drawer"),
                 coupon("Acme", "Bran Flakes", "Cereal", 0.35, 1, {1998, 5, 15}, QVariant()),
                 coupon("Acme", "Bath Soap", "Soap", 0.50, 1, {1998, 6, 20}, "Wallet"),
                 coupon("Meadow", "Butter", "Dairy", 0.25, 3, {1998, 6, 1}, "Fridge door", true),
                 coupon("Meadow", "Milk", "dairy", 0.40, 1, {1998, 12, 31}, "Wallet"),
             })
            addCoupon(*coupons, row);
        addItems({"Cereal", "Dairy"});
    }

    void addItems(const QStringList& texts)
    {
        for (const QString& text : texts)
            addValue(*items, QStringLiteral("Item"), text);
        items->Requery();
    }

    // The in-use marks as another program sees them: only what was committed.
    QList<bool> committedMarks() const
    {
        sqlite3* other = nullptr;
        sqlite3_open_v2(dir.filePath("coupons.cpn").toUtf8().constData(), &other, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(other, "SELECT \"In Use\" FROM Coupons ORDER BY rowid", -1, &select, nullptr);
        QList<bool> marks;
        while (sqlite3_step(select) == SQLITE_ROW)
            marks.append(sqlite3_column_int(select, 0) != 0);
        // The statement goes first, since sqlite3_close refuses a connection that still has one
        // open.
        sqlite3_finalize(select);
        sqlite3_close(other);
        return marks;
    }
};

// The total holds for limits of 0.35 and 0.50: 0.55 once, 0.35 three times and 0.40 twice make
// 2.40. The quantity of 2 does not multiply the savings.
inline const QStringList workedExampleLines{
    "  BRAND.......PRODUCT............VALUE..QNTY...EXPIRATION....LOCATION",
    "",
    "[ ]CEREAL",
    "  SUNNY ACRES.OAT RINGS..........$0.55...02.....04/30/98.....Kitchen drawer",
    "  ACME........BRAN FLAKES........$0.35...01.....05/15/98.....n/a",
    "[ ]DAIRY",
    "  MEADOW......MILK...............$0.40...01.....12/31/98.....Wallet",
    "",
    "Total coupons located: 3",
    "Total Savings: $2.40",
};
