/*
 * Runs the coupon search, the clearing of in-use marks and the menu commands that start both,
 * against real coupon and list files built afresh in each test. The search writes its list into a
 * MemoryQueryOutput and its marks into the coupon file, so tests compare both the lines and the
 * marks read back with committedMarks(). Marks carry over from one run to the next on the same
 * files, which is why the order of searching and clearing matters. Hooks on single output lines
 * let a test change the file or fill the disk at an exact point of a running search.
 */
#include "data/data_sources.h"
#include "data/engine_error.h"
#include "shopping/clear_in_use.h"
#include "shopping/coupon_lines.h"
#include "shopping/coupon_search.h"
#include "shopping/savings.h"
#include "shopping/shopping_commands.h"
#include "shopping_files.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/shell.h"
#include "support/colliding_coupons.h"
#include "support/full_disk.h"
#include "support/memory_query_output.h"
#include "support/scripted_dialogs.h"
#include "support/test_environment.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

// The triple limit comes first, then the double limit. A coupon of 0.25 counts three times, one of
// 0.40 twice and one of 0.55 once.
const SavingsLimits exampleLimits{0.35f, 0.50f};

// Tells the two ends of a command apart: the tests expect one SetMenus and no refresh after a
// success, and one refresh and no SetMenus after an error. RefreshData refreshes both data sources
// as well as counting, so the code under test meets refreshed records.
class RecordingShell final : public Shell
{
public:
    explicit RecordingShell(DataSources& data) : m_data(data) {}
    int setMenus = 0;
    int refreshes = 0;
    void SetMenus() override { ++setMenus; }
    void UpdateCounts() override {}
    void RefreshData() override
    {
        ++refreshes;
        m_data.datcoupons.Refresh();
        m_data.datShopping.Refresh();
    }
    void repaintNow() override {}

private:
    // Held by reference, so the DataSources must outlive the shell. CommandsFixture declares data
    // before shell for this.
    DataSources& m_data;
};

// Each call builds a new CouponSearch, so two calls share nothing but the files and the output.
// What a second call finds depends on the marks the first one stored.
CouponSearch::Totals search(ShoppingFiles& files, MemoryQueryOutput& output,
                            const SavingsLimits& limits = exampleLimits)
{
    return CouponSearch(*files.coupons, *files.items, output).run(limits, files.items->RecordCount());
}

// The item lines of a search's list, and the brand of each coupon line.
QStringList itemsAndBrands(const MemoryQueryOutput& output)
{
    QStringList listed;
    // Drops the heading and the blank line at the start and the blank line and two totals at the
    // end. A list of 7 lines thus leaves the 2 from index 2. In a coupon line the brand column
    // starts after two spaces and is 12 wide with its dots, so "  ACME........SOAP" gives "ACME".
    // A brand with a dot of its own would lose it here.
    for (const QString& line : output.lines.mid(2, output.lines.size() - 5))
        listed.append(line.startsWith(QLatin1String("[ ]")) ? line
                                                            : line.mid(2, 12).remove(QLatin1Char('.')));
    return listed;
}

} // namespace

class TestCouponSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // The limits are given as box texts, so each row covers the reading of the text in its locale
    // as well as the choice of factor. The triple limit is tried before the double one: 0.55 with
    // limits 0.60 and 0.50 gives 1.65.
    void savings_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("tripleText");
        QTest::addColumn<QString>("doubleText");
        QTest::addColumn<bool>("tripleEnabled");
        QTest::addColumn<bool>("doubleEnabled");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("saved");
        QTest::newRow("tripled") << 0.25 << "0.35"
                                 << "0.50" << true << true << "en_US" << 0.75;
        // A limit includes its own value. The limits are floats, and 0.35f is slightly less than
        // the double 0.35, so comparing the two directly would miss this tie and double the coupon
        // to 0.70. The 0.45 row below is the same case for the double limit.
        QTest::newRow("equal to the triple limit as typed") << 0.35 << "0.35"
                                                            << "0.50" << true << true << "en_US" << 1.05;
        QTest::newRow("doubled") << 0.40 << "0.35"
                                 << "0.50" << true << true << "en_US" << 0.80;
        QTest::newRow("equal to the double limit as typed") << 0.45 << "0.35"
                                                            << "0.45" << true << true << "en_US" << 0.90;
        QTest::newRow("face value") << 0.55 << "0.35"
                                    << "0.50" << true << true << "en_US" << 0.55;
        QTest::newRow("no tripling") << 0.25 << "0.35"
                                     << "0.50" << false << true << "en_US" << 0.50;
        // With both boxes disabled neither factor applies, though 0.25 is below both typed limits.
        QTest::newRow("no doubling") << 0.25 << "0.35"
                                     << "0.50" << false << false << "en_US" << 0.25;
        QTest::newRow("triple limit above the double limit") << 0.55 << "0.60"
                                                             << "0.50" << true << true << "en_US" << 1.65;
        QTest::newRow("a group separator ends the number") << 0.99 << "0.35"
                                                           << "1,000.00" << true << true << "en_US" << 1.98;
        // The comma is the decimal sign here, so the text must be read with the row's locale and
        // not with a fixed one.
        QTest::newRow("decimal comma") << 0.35 << "0,35"
                                       << "0,50" << true << true << "de_DE" << 1.05;
    }

    void savings()
    {
        QFETCH(double, value);
        QFETCH(QString, tripleText);
        QFETCH(QString, doubleText);
        QFETCH(bool, tripleEnabled);
        QFETCH(bool, doubleEnabled);
        QFETCH(QString, locale);
        QFETCH(double, saved);
        const SavingsLimits limits{limitFromBox(tripleText, tripleEnabled, QLocale(locale)),
                                   limitFromBox(doubleText, doubleEnabled, QLocale(locale))};
        // QCOMPARE allows doubles only a tiny relative difference. The product therefore has to be
        // computed from the double value: three times 0.35f is too far from 1.05 to pass.
        QCOMPARE(couponSavings(value, limits), saved);
    }

    // The rows fix the layout of a line: text in capitals, dots as filler, and the value aligned
    // on its right end. The brand is cut to 11 characters so that at least one dot follows it,
    // which makes "Sunny Acres Farms" and "Sunny Acres" print alike.
    void couponLine_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<QString>("line");
        QTest::newRow("long brand") << "Sunny Acres Farms" << 0.55 << 2 << QVariant("Drawer")
                                    << "  SUNNY ACRES.OAT RINGS..........$0.55...02.....04/30/98.....Drawer";
        QTest::newRow("brand of 11") << "Sunny Acres" << 0.55 << 2 << QVariant("Drawer")
                                     << "  SUNNY ACRES.OAT RINGS..........$0.55...02.....04/30/98.....Drawer";
        // The quantity has at least two digits and is not cut, so 100 moves the date and the
        // location one place to the right.
        QTest::newRow("quantity of 100")
            << "Acme" << 0.55 << 100 << QVariant("Drawer")
            << "  ACME........OAT RINGS..........$0.55...100.....04/30/98.....Drawer";
        // An unset location prints as n/a, while the empty one in the next row prints nothing
        // after the dots. The two must stay distinct from the file to the line.
        QTest::newRow("location not set")
            << "Acme" << 0.55 << 2 << QVariant()
            << "  ACME........OAT RINGS..........$0.55...02.....04/30/98.....n/a";
        QTest::newRow("empty location") << "Acme" << 0.55 << 2 << QVariant("")
                                        << "  ACME........OAT RINGS..........$0.55...02.....04/30/98.....";
        // The extra digits take the place of filler dots, and the columns after the value stay
        // put. The cents show that the value is not narrowed to a float, which would round it to
        // 1,000,000.
        QTest::newRow("largest value")
            << "Acme" << 999999.99 << 2 << QVariant("Drawer")
            << "  ACME........OAT RINGS....$999,999.99...02.....04/30/98.....Drawer";
    }

    void couponLine()
    {
        QFETCH(QString, brand);
        QFETCH(double, value);
        QFETCH(int, quantity);
        QFETCH(QVariant, location);
        QFETCH(QString, line);
        // The leading :: is needed because this test method has the same name as the free function
        // and would hide it.
        QCOMPARE(::couponLine({brand, "Oat Rings", value, quantity, {1998, 4, 30}, locationOf(location)}),
                 line);
    }

    // A value too wide is an error and not a shortened or shifted line. The tests of a search that
    // stops midway use such a value to make it fail at a chosen coupon.
    void valueOfAMillionDoesNotFit()
    {
        QVERIFY_THROWS_EXCEPTION(EngineError, ::couponLine({"Acme", "Soap", 1000000, 1, {1998, 4, 30}, {}}));
    }

    void workedExample()
    {
        ShoppingFiles files;
        files.addWorkedExample();
        MemoryQueryOutput output;
        // Text left from before must be gone afterwards: the comparison below covers all lines, so
        // a search has to replace the output and not add to it.
        output.lines = QStringList{"earlier output"};
        const CouponSearch::Totals totals = search(files, output);
        QCOMPARE(output.lines, workedExampleLines);
        QCOMPARE(totals.located, 3);
        QCOMPARE(totals.savings, 2.40);
        // Four marks for three coupons located: the butter, fourth in the file, was in use from
        // the start and is not listed. The third coupon belongs to no item found and stays
        // unmarked.
        QCOMPARE(files.committedMarks(), (QList<bool>{true, true, false, true, true}));
        QCOMPARE(output.maximum, 3); // a step for each of the two items after the start's one
        QCOMPARE(output.position, 3);
        QVERIFY(output.keptAlive > 0);
    }

    // The first run marked what it listed, and a marked coupon is not offered again. The items
    // still appear, each without coupons, and the totals are written as zero.
    void secondRunListsNothing()
    {
        ShoppingFiles files;
        files.addWorkedExample();
        MemoryQueryOutput output;
        search(files, output);
        const CouponSearch::Totals totals = search(files, output);
        QCOMPARE(totals.located, 0);
        QCOMPARE(output.lines, (QStringList{workedExampleLines[0], "", "[ ]CEREAL", "[ ]DAIRY", "",
                                            "Total coupons located: 0", "Total Savings: $0.00"}));
    }

    // An item's text is compared as plain text, never as part of a query or as a pattern. Under
    // LIKE rules "50%" would match "50 off" and "a_c" would match "abc".
    void itemTextIsAValue_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("found");
        QTest::newRow("letter case") << "Dairy"
                                     << "dAIRY" << true;
        QTest::newRow("apostrophe") << "Baby's Food"
                                    << "BABY'S FOOD" << true;
        QTest::newRow("quote ending the text") << "Baby'"
                                               << "Baby" << false;
        QTest::newRow("percent") << "50%"
                                 << "50 off" << false;
        QTest::newRow("underscore") << "a_c"
                                    << "abc" << false;
        QTest::newRow("accented letter case") << "Crème"
                                              << "CRÈME" << true;
        QTest::newRow("accent differs") << "Cafe"
                                        << "Café" << false;
        QTest::newRow("accented item, plain category") << "Café"
                                                       << "Cafe" << false;
        QTest::newRow("other category") << "Dairy"
                                        << "Soap" << false;
        // Beyond ASCII a text equals a category of as many characters with the same case fold.
        QTest::newRow("sharp s against SS") << "Straße"
                                            << "STRASSE" << false;
        QTest::newRow("SS against sharp s") << "STRASSE"
                                            << "Straße" << false;
        QTest::newRow("capital sharp s") << "straße"
                                         << "STRAẞE" << true;
        QTest::newRow("ligature against its letters") << "ﬁsh"
                                                      << "FISH" << false;
        // Lower case alone is not enough here: the category ends in the final form of sigma, which
        // only case folding makes equal to the ordinary one.
        QTest::newRow("final sigma") << "ΟΔΟΣ"
                                     << "οδος" << true;
        // This letter takes two UTF-16 units, so folding one unit at a time would leave its two
        // cases different.
        QTest::newRow("letter beyond 16 bits") << "\U00010400x"
                                               << "\U00010428X" << true;
        // An ASCII text equals ASCII categories only, letter case aside.
        QTest::newRow("Kelvin sign item, plain category") << "\u212Aiwi"
                                                          << "KIWI" << true;
        // The mirror of the row above gives the opposite answer, so the comparison is not
        // symmetric: which side is the item and which the category matters.
        QTest::newRow("plain item, Kelvin sign category") << "Kiwi"
                                                          << "\u212Aiwi" << false;
    }

    void itemTextIsAValue()
    {
        QFETCH(QString, item);
        QFETCH(QString, category);
        QFETCH(bool, found);
        ShoppingFiles files;
        addCoupon(*files.coupons,
                  ShoppingFiles::coupon("Acme", "Thing", category, 0.5, 1, {2027, 1, 1}, "Box"));
        files.addItems({item});
        // The search selects as the engine's own find does on the same file.
        files.coupons->MoveFirst();
        // This must come before the search. The search marks the coupon, and the condition that it
        // is not in use would then miss it.
        files.coupons->FindFirst({{QStringLiteral("Category"), item}, {QStringLiteral("In Use"), false}});
        QCOMPARE(!files.coupons->NoMatch(), found);
        MemoryQueryOutput output;
        QCOMPARE(search(files, output).located, found ? 1 : 0);
        QCOMPARE(files.committedMarks(), QList<bool>{found});
    }

    // Every item is looked up in the same pass: coupons of several items, interleaved in the file,
    // come out under their items in record order.
    void couponsComeUnderTheirItemsInRecordOrder()
    {
        ShoppingFiles files;
        const QStringList categories{"Soap", "Cereal", "Soap", "Cereal", "Tea"};
        for (int i = 0; i < categories.size(); ++i)
            addCoupon(*files.coupons, ShoppingFiles::coupon(QStringLiteral("B%1").arg(i), "P", categories[i],
                                                            0.5, 1, {2027, 1, 1}, "Box"));
        files.addItems({"Cereal", "Soap"});
        MemoryQueryOutput output;
        search(files, output);
        QStringList brands;
        // Two item lines and four coupon lines follow the heading and its blank line. An item line
        // has no dot, so the part before the first dot is the whole line; for a coupon line it is
        // the brand. B4 is a Tea coupon, which no item asks for.
        for (const QString& line : output.lines.mid(2, 6))
            brands.append(line.section(QLatin1Char('.'), 0, 0).trimmed());
        QCOMPARE(brands, (QStringList{"[ ]CEREAL", "B1", "B3", "[ ]SOAP", "B0", "B2"}));
    }

    // Over more than two blocks of the coupon file: every coupon of an item not in use is listed
    // once, under its item in record order, and marked.
    void searchListsEachCouponOfManyBlocksOnce()
    {
        constexpr int stored = 4096 * 2 + 7;
        ShoppingFiles files;
        // Category is decided by 7 first, then by 3, and every fifth coupon is already in use.
        // Coupon 21 is thus Milk although 3 divides it, and coupon 15 is Tea but in use.
        files.couponFile->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                           "\"In Use\") SELECT 'B' || i, 'P', CASE WHEN i % 7 = 0 THEN 'Milk' WHEN i % 3 = 0 "
                           "THEN 'Tea' ELSE 'Soap' END, 5000, '2027-01-01 00:00:00', 1, i % 5 = 0 FROM n")
                .arg(stored));
        // The rows went in by SQL and not through the recordset, which has to query again before
        // the search reads it.
        files.coupons->Requery();
        files.addItems({"Soap", "Tea"});
        QStringList expected{"[ ]SOAP"};
        QStringList tea{"[ ]TEA"};
        QList<bool> marks;
        for (int i = 1; i <= stored; ++i) {
            const bool milk = i % 7 == 0;
            const bool listed = !milk && i % 5 != 0;
            // Tea lines are collected apart and appended at the end, because the list goes item by
            // item while this loop goes in record order.
            if (listed)
                (i % 3 == 0 ? tea : expected).append(QStringLiteral("B%1").arg(i));
            // A coupon ends marked if it was listed or was in use before. Coupon 7 is Milk and
            // stays unmarked; coupon 35 is Milk too but keeps the mark it was stored with.
            marks.append(!milk || i % 5 == 0);
        }
        expected += tea;
        MemoryQueryOutput output;
        const CouponSearch::Totals totals = search(files, output);
        QCOMPARE(itemsAndBrands(output), expected);
        // The two item lines in the expected list are not coupons.
        QCOMPARE(totals.located, expected.size() - 2);
        QCOMPARE(files.committedMarks(), marks);
    }

    void itemsOfOneFold_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("storedByUs"); // else as another program may store them
        QTest::addColumn<QStringList>("listed");
        // The fold check runs for a text beyond ASCII only, so we store Kiwi after the Kelvin sign.
        QTest::newRow("Kelvin sign first") << QStringList{"\u212Aiwi", "Kiwi"} << true
                                           << QStringList{"[ ]\u212AIWI", "K1", "K2", "K3", "[ ]KIWI"};
        // The plain item takes K1 and K3 only, as an ASCII text does not equal a Kelvin sign
        // category. The second item would equal all three coupons, but only K2 is still unmarked.
        // In the other order the Kelvin item takes all three.
        QTest::newRow("Kelvin sign second") << QStringList{"Kiwi", "\u212Aiwi"} << false
                                            << QStringList{"[ ]KIWI", "K1", "K3", "[ ]\u212AIWI", "K2"};
        QTest::newRow("other case beyond ASCII")
            << QStringList{"Crème", "CRÈME"} << false << QStringList{"[ ]CRÈME", "C1", "C2", "[ ]CRÈME"};
    }

    // Two list items that one coupon's category equals: the coupon is listed, marked and counted
    // under the first only, since its mark keeps it from the second.
    void itemsOfOneFold()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, storedByUs);
        QFETCH(QStringList, listed);
        ShoppingFiles files;
        // All five coupons are stored for every row, so the coupons of the other word also show
        // that nothing beyond the items is marked.
        const QList<std::pair<const char*, const char*>> coupons{
            {"K1", "kiwi"}, {"K2", "\u212Aiwi"}, {"K3", "KIWI"}, {"C1", "crème"}, {"C2", "Crème"}};
        for (const auto& [brand, category] : coupons)
            addCoupon(*files.coupons,
                      ShoppingFiles::coupon(brand, "P", category, 0.5, 1, {2027, 1, 1}, "Box"));
        if (storedByUs) {
            files.addItems(items);
        } else {
            // Past our checks: the unique index alone folds ASCII letters only.
            for (const QString& item : items) {
                Statement insert(files.listFile->connection(),
                                 QStringLiteral("INSERT INTO \"Shopping List\" (Item) VALUES (?1)"));
                insert.bind(1, item);
                insert.step();
            }
            files.items->Requery();
        }
        MemoryQueryOutput output;
        const CouponSearch::Totals totals = search(files, output);
        QCOMPARE(itemsAndBrands(output), listed);
        QCOMPARE(totals.located, listed.size() - 2);
        // Each coupon is worth 0.50, above the triple limit and equal to the double one, so each
        // saves 1.00.
        QCOMPARE(totals.savings, totals.located * 2 * 0.5);
        const bool creme = items.first() == QStringLiteral("Crème");
        QCOMPARE(files.committedMarks(), (QList<bool>{!creme, !creme, !creme, creme, creme}));
    }

    void columnsOfCollidingCoupons_data() { addLocaleRows(); }

    // Each coupon line shows its own coupon's value, quantity and date as read from the file, as a
    // line built on its own shows them.
    void columnsOfCollidingCoupons()
    {
        QFETCH(QString, locale);
        // Has to stay in force for both the lines built here and the search, since neither call is
        // given a locale.
        const LocaleScope inLocale(locale);
        ShoppingFiles files;
        QStringList expected;
        for (const CouponColumns& c : collidingCoupons) {
            // An unset location is stored as a null variant and not as an empty string, to keep
            // the two apart on reading back.
            addCoupon(*files.coupons,
                      ShoppingFiles::coupon(c.brand, c.product, "Tea", c.value, c.quantity, c.expiration,
                                            c.location ? *c.location : QVariant()));
            expected.append(::couponLine(c));
        }
        files.addItems({"Tea"});
        MemoryQueryOutput output;
        search(files, output);
        // The coupon lines start after the heading, the blank line and the single item line.
        QCOMPARE(output.lines.mid(3, expected.size()), expected);
    }

    // A coupon that cannot be listed stops the search; the lines and marks before it stay, the
    // marks committed so another program sees them and can write again.
    void anErrorKeepsWhatWasWritten()
    {
        ShoppingFiles files;
        for (double value : {0.5, 1000000.0, 0.75})
            addCoupon(*files.coupons,
                      ShoppingFiles::coupon("Acme", "Soap", "Soap", value, 1, {2027, 1, 1}, "Box"));
        files.addItems({"Soap"});
        MemoryQueryOutput output;
        QVERIFY_THROWS_EXCEPTION(EngineError, search(files, output));
        // Heading, blank line, item and the first coupon. The coupon that fails leaves no line,
        // the 0.75 after it is not reached and no totals are written.
        QCOMPARE(output.lines.size(), 4);
        QCOMPARE(output.lines[3], "  ACME........SOAP...............$0.50...01.....01/01/27.....Box");
        QCOMPARE(files.committedMarks(), (QList<bool>{true, false, false}));
        // BEGIN IMMEDIATE takes SQLite's write lock at once and so fails if the search left its
        // transaction open. The COMMIT gives the lock back.
        files.couponFile->execute(QStringLiteral("BEGIN IMMEDIATE"));
        files.couponFile->execute(QStringLiteral("COMMIT"));
    }

    // A coupon gone before its mark is stored stops the search there, as marking one by one would:
    // the coupons before it listed and marked, its line written, none after it marked.
    void aCouponGoneStopsTheSearchWhereItIs()
    {
        ShoppingFiles files;
        addCoupon(*files.coupons, ShoppingFiles::coupon("Acme", "Soap", "Soap", 0.5, 1, {2027, 1, 1}, "Box"));
        for (const char* product : {"Tea 1", "Tea 2", "Tea 3"})
            addCoupon(*files.coupons,
                      ShoppingFiles::coupon("Brio", product, "Tea", 0.5, 1, {2027, 1, 1}, "Box"));
        files.addItems({"Soap", "Tea"});
        MemoryQueryOutput output;
        // The deletion happens once the item line is written and before its coupons are. The
        // search has already selected Tea 2 by then, so its line still appears and only storing
        // its mark fails.
        output.onLine = [&](const QString& line) {
            if (line == QLatin1String("[ ]TEA"))
                files.couponFile->execute(QStringLiteral("DELETE FROM Coupons WHERE Product = 'Tea 2'"));
        };
        try {
            search(files, output);
            QFAIL("The search went on past the coupon gone.");
        } catch (const EngineError& error) {
            QCOMPARE(error.number(), 3167);
        }
        QCOMPARE(output.lines.mid(2),
                 (QStringList{"[ ]SOAP", "  ACME........SOAP...............$0.50...01.....01/01/27.....Box",
                              "[ ]TEA", "  BRIO........TEA 1..............$0.50...01.....01/01/27.....Box",
                              "  BRIO........TEA 2..............$0.50...01.....01/01/27.....Box"}));
        // Three marks are left since Tea 2 is no longer in the file: Soap, Tea 1 and Tea 3.
        QCOMPARE(files.committedMarks(), (QList<bool>{true, true, false}));
    }

    // Marks are committed as the search goes, not only at its end.
    void marksAreCommittedAtIntervals()
    {
        ShoppingFiles files;
        for (const char* product : {"Soap", "Shampoo"})
            addCoupon(*files.coupons,
                      ShoppingFiles::coupon("Acme", product, product, 0.5, 1, {2027, 1, 1}, "Box"));
        files.addItems({"Soap", "Shampoo"});
        MemoryQueryOutput output;
        QList<bool> seenAtSecondItem;
        output.onLine = [&](const QString& line) {
            if (line == QLatin1String("[ ]SHAMPOO"))
                seenAtSecondItem = files.committedMarks();
        };
        // An interval of zero makes a commit due at every chance, so the outcome does not depend
        // on the speed of the machine. Soap's mark must be committed by the time the second item
        // line is written.
        CouponSearch(*files.coupons, *files.items, output, std::chrono::milliseconds(0))
            .run(exampleLimits, 1);
        QCOMPARE(seenAtSecondItem, (QList<bool>{true, false}));
    }

    void clearInUseListsWhatItCleared()
    {
        ShoppingFiles files;
        files.addWorkedExample();
        addCoupon(*files.coupons,
                  ShoppingFiles::coupon("Nowhere", "Tea", "Tea", 0.5, 1, {2027, 1, 1}, QString(), true));
        DataSources data;
        // The recordset moves into the data source and files.coupons must not be used after this.
        // The marks can still be read through files.committedMarks().
        data.datcoupons.setRecordset(std::move(files.coupons));
        MemoryQueryOutput output;
        QCOMPARE(ClearInUse(data.datcoupons, output).run(6), 2);
        // Each cleared coupon shows brand, product and location, two spaces apart. An empty
        // location leaves the two spaces at the end of the line.
        QCOMPARE(output.lines, (QStringList{"Clear all In-use Coupons: ", " ", "Meadow  Butter  Fridge door",
                                            "Nowhere  Tea  ", "", "2 In-use coupons were cleared."}));
        QCOMPARE(files.committedMarks(), QList<bool>(6, false));
        QCOMPARE(output.presented, 1);
        QCOMPARE(output.maximum, 6);
        QCOMPARE(output.position, 6);
    }

    // Coupons exist but none is marked: the result is 0, and the heading and the count are still
    // written.
    void clearInUseWithNothingInUse()
    {
        ShoppingFiles files;
        addCoupon(*files.coupons,
                  ShoppingFiles::coupon("Acme", "Tea", "Tea", 0.5, 1, {2027, 1, 1}, QVariant()));
        DataSources data;
        data.datcoupons.setRecordset(std::move(files.coupons));
        MemoryQueryOutput output;
        QCOMPARE(ClearInUse(data.datcoupons, output).run(1), 0);
        QCOMPARE(output.lines,
                 (QStringList{"Clear all In-use Coupons: ", " ", "", "0 In-use coupons were cleared."}));
    }

    // No coupons at all gives nullopt and not 0. The output is neither cleared nor presented, so
    // an earlier list stays as it was.
    void clearInUseOfAnEmptyFileShowsNothing()
    {
        ShoppingFiles files;
        DataSources data;
        data.datcoupons.setRecordset(std::move(files.coupons));
        MemoryQueryOutput output;
        output.lines = QStringList{"earlier output"};
        QCOMPARE(ClearInUse(data.datcoupons, output).run(0), std::nullopt);
        QCOMPARE(output.lines, QStringList{"earlier output"});
        QCOMPARE(output.presented, 0);
    }

    void clearedCouponsAreFoundAgain()
    {
        ShoppingFiles files;
        files.addWorkedExample();
        Recordset& items = *files.items;
        DataSources data;
        data.datcoupons.setRecordset(std::move(files.coupons));
        MemoryQueryOutput cleared, first, again;
        // This first clearing also frees the butter, which is in use in the worked example. Both
        // searches then start from the same unmarked file and must list the same lines.
        ClearInUse(data.datcoupons, cleared).run(5);
        CouponSearch(data.datcoupons.records(), items, first).run(exampleLimits, 2);
        ClearInUse(data.datcoupons, cleared).run(5);
        CouponSearch(data.datcoupons.records(), items, again).run(exampleLimits, 2);
        QCOMPARE(first.lines.size(), workedExampleLines.size() + 1); // the butter too
        QCOMPARE(again.lines, first.lines);
    }

    void goShoppingReadsTheBoxesAndReports()
    {
        CommandsFixture f;
        f.txtTripleLimit.setEnabled(false); // no tripling: the bran flakes count twice
        // The message must be announced before the click that shows it. The fixture's destructor
        // checks that it was in fact used.
        f.dialogs.expectMessage("Coupon search completed", "Search", Dialogs::Icon::Information);
        f.commands.mnuFileGoShopping_Click();
        QCOMPARE(f.output.presented, 1);
        // The worked example saves 2.40; counting the 0.35 coupon twice and not three times takes
        // off 0.35.
        QCOMPARE(f.output.lines.last(), "Total Savings: $2.05");
        QVERIFY(f.state.GotQuery);
        QCOMPARE(f.shell.setMenus, 1);
        QCOMPARE(f.shell.refreshes, 0);
    }

    void goShoppingReportsAnError()
    {
        CommandsFixture f;
        addCoupon(f.data.datcoupons.records(),
                  ShoppingFiles::coupon("Acme", "Gold", "Cereal", 2000000, 1, {2027, 1, 1}, "Box"));
        // Takes the error from couponLine itself, so the expected message follows its wording. The
        // last return only completes the lambda for the case that nothing was thrown; the message
        // would then not match.
        const EngineError expected = [] {
            try {
                ::couponLine({"Acme", "Gold", 2000000, 1, {2027, 1, 1}, {}});
            } catch (const EngineError& error) {
                return error;
            }
            return EngineError(0, {});
        }();
        f.dialogs.expectMessage(errorReportText("Error Processing Shopping List:", expected));
        f.commands.mnuFileGoShopping_Click();
        QVERIFY(!f.state.GotQuery);
        QCOMPARE(f.shell.setMenus, 0);
        QCOMPARE(f.shell.refreshes, 1);
        QCOMPARE(f.output.lines, workedExampleLines.mid(0, 5)); // the cereal coupons before it
        // The two cereal coupons listed before the error keep their marks and the butter keeps its
        // old one. The Dairy coupon was never reached, and the added coupon, last in the file,
        // failed.
        QCOMPARE(f.files.committedMarks(), (QList<bool>{true, true, false, true, false, false}));
    }

    // The disk fills during the search and SQLite rolls back the marks not yet committed: the
    // search stops with the full disk, lists no coupon of the item whose marks failed and claims
    // no success; a mark stored before stays.
    void goShoppingOnAFullDisk()
    {
        fullDisk::install();
        // A failed check returns from the test at once; the guard still ends the full disk for the
        // tests that follow.
        const auto restore = qScopeGuard([] { fullDisk::setFull(false); });
        CommandsFixture f;
        Database& coupons = *f.data.datcoupons.records().database();
        // The 3000 Dairy coupons, each with 75 characters of comment, spread the marks of one item
        // over many pages, far more than the small cache set below can hold.
        coupons.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\", "
            "Comments) "
            "SELECT 'B' || i, 'P', 'Dairy', 5000, '2027-01-01 00:00:00', 1, 0, printf('%.75c', 'x') FROM n"));
        coupons.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // the log has no room left over
        // The disk fills only when the second item starts, after the cereal coupons have been
        // listed and before any Dairy mark is stored.
        f.output.onLine = [&](const QString& line) {
            if (line != QLatin1String("[ ]DAIRY"))
                return;
            fullDisk::setFull(true, true);
            coupons.execute(QStringLiteral("PRAGMA cache_size = 10")); // the marks spill into the log
        };
        f.dialogs.expectMessage(errorReportText(
            "Error Processing Shopping List:",
            EngineError(EngineError::DiskFull, QStringLiteral("There is not enough space on the disk."))));
        f.commands.mnuFileGoShopping_Click();
        fullDisk::setFull(false);
        // The list ends with the Dairy item line: no coupon under it and no totals.
        QCOMPARE(f.output.lines, workedExampleLines.mid(0, 6));
        QVERIFY(!f.state.GotQuery);
        QCOMPARE(f.shell.setMenus, 0);
        QCOMPARE(f.shell.refreshes, 1);
        const QList<bool> marks = f.files.committedMarks();
        QCOMPARE(marks[3], true);                             // the butter
        // Whether the cereal marks were committed before the disk filled depends on timing, so
        // either outcome is accepted. The count still proves that none of the Dairy coupons is
        // marked.
        QCOMPARE(marks.count(true), 1 + marks[0] + marks[1]); // the cereal's, had they been committed
    }

    // The data source's current coupon shows its new mark.
    void theCurrentCouponIsReadAgain()
    {
        CommandsFixture f;
        Recordset& coupons = f.data.datcoupons.records();
        // The search works on the same recordset the data source shows, so the current coupon's
        // values must be read again after its mark is stored, and again after clearing.
        coupons.moveTo(0);
        QCOMPARE(coupons.value(inUseField), QVariant(false));
        f.dialogs.expectMessage("Coupon search completed", "Search", Dialogs::Icon::Information);
        f.commands.mnuFileGoShopping_Click();
        QCOMPARE(coupons.value(inUseField), QVariant(true));
        f.commands.mnuOptionsClearUsed_Click();
        QCOMPARE(f.data.datcoupons.records().value(inUseField), QVariant(false));
    }

private:
    // The order of the members matters. The shell and the commands refer to members declared
    // before them, and the commands, declared last, are destroyed first. The recordsets moved into
    // data are released before files.
    struct CommandsFixture
    {
        CommandsFixture()
        {
            files.addWorkedExample();
            data.datcoupons.setRecordset(std::move(files.coupons));
            data.datShopping.setRecordset(std::move(files.items));
            // The state must agree with the worked example by hand: five coupons and two items.
            state.GotCFile = state.GotSFile = true;
            state.numcoupons = 5;
            state.numshopping = 2;
        }
        // An announced message that never appeared is noticed here, however the test ended.
        ~CommandsFixture() { dialogs.verifyAllUsed(); }
        ShoppingFiles files;
        DataSources data;
        AppState state;
        RecordingShell shell{data};
        ScriptedDialogs dialogs;
        MemoryQueryOutput output;
        QLineEdit txtDoubleLimit{"0.50"};
        QLineEdit txtTripleLimit{"0.35"};
        // The boxes go in with the double limit first, while SavingsLimits has the triple limit
        // first. Both pointers have the same type, so the compiler would not notice a swap.
        ShoppingCommands commands{state, shell, dialogs, data, output, {&txtDoubleLimit, &txtTripleLimit}};
    };
};

// The fixture creates QLineEdit widgets, which need the QApplication this macro sets up; the
// guiless variant would not do.
QTEST_MAIN(TestCouponSearch)
#include "tst_coupon_search.moc"
