/*
 * Checks the models behind the grid by comparing the rows they give with lists the test works out
 * itself. Records go into a new data file and are read through a DataSource, and a RecordsetModel
 * presents them either straight from the source or through a ShownRecords that sorts and filters
 * them. The tests change records through the recordset, then call showCurrent or Refresh on the
 * source before they look at the rows again. Keys and row positions are kept apart throughout:
 * keys count from 1 in a new file, rows from 0.
 */
#include "../data/engine_fixture.h"
#include "data/data_source.h"
#include "data/database.h"
#include "models/recordset_model.h"
#include "models/shown_records.h"
#include "support/findable_coupons.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <QTest>
#include <numeric>

namespace {

// Reads the first column only. A row without a value gives an empty string, which is how a deleted
// record shows up in the comparisons.
QString itemAt(const QAbstractItemModel& model, int row)
{
    return model.index(row, 0).data().toString();
}

} // namespace

class TestModels : public QObject, private ScratchFiles
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Qt Test runs this once before the first test, so all tests share the one environment, which
    // lives as long as the test object.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void gridRowsBeyondOneBlock()
    {
        DataSource source(QStringLiteral("datShopping"));
        source.setRecordset(numberedList(newPath(QStringLiteral(".shl")), 600));
        RecordsetModel model(source, {QStringLiteral("Item")});
        // The tester listens to the model's signals for the rest of the test and reports a breach
        // of the model rules as a test failure, so it has to exist before the records change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 600);
        // The rows stand at both ends and on either side of 256 and 512, where a text taken from
        // the wrong block would show.
        for (int row : {0, 255, 256, 511, 512, 599})
            QCOMPARE(itemAt(model, row), QStringLiteral("Item %1").arg(row));
        // Rows count from 0, so 600 is one past the last and has to give an invalid value, not a
        // text.
        QCOMPARE(model.index(600, 0).data(), QVariant());

        Recordset& rs = source.records();
        addValue(rs, QStringLiteral("Item"), QStringLiteral("Added"));
        rs.moveTo(300);
        rs.Edit();
        rs.setValue(QStringLiteral("Item"), QStringLiteral("Edited"));
        rs.Update();
        source.showCurrent();
        QCOMPARE(model.rowCount(), 601);
        // The neighbours of the added and the edited row are read too, to show that the change
        // moved nothing else.
        QCOMPARE(itemAt(model, 599), QStringLiteral("Item 599"));
        QCOMPARE(itemAt(model, 600), QStringLiteral("Added"));
        QCOMPARE(itemAt(model, 300), QStringLiteral("Edited"));
        QCOMPARE(itemAt(model, 301), QStringLiteral("Item 301"));
    }

    // Sorted, the rows stand in the order of the field (a text as the language sorts words) and then of the
    // key, the other way round when descending; found, only the records that hold the text.
    // SQLite orders and filters the keys, the model reads the rows a block at a time.
    void shownRecordsSortedAndFound()
    {
        DataSource source(QStringLiteral("datcoupons"));
        source.setRecordset(
            createDataFile(newPath(), DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons")));
        // The coupons returned are the test's own copy of what was stored; each expected order
        // below is worked out from them, not from the database.
        const std::vector<FindableCoupon> coupons = addFindableCoupons(source.records(), 700);
        source.Refresh();
        ShownRecords shown(source, {QStringLiteral("Brand"), QStringLiteral("Comments")});
        // From here the source's moves follow the sorted rows; the moves tested further down
        // depend on it.
        source.setRowOrder(&shown);
        RecordsetModel model(shown);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const TableDef& table = source.records().table();
        const int brand = table.fieldIndex(QStringLiteral("Brand"));
        const int value = table.fieldIndex(QStringLiteral("Value"));
        const int expiration = table.fieldIndex(QStringLiteral("Expiration"));

        shown.sortBy(brand, Qt::AscendingOrder);
        const std::vector<qint64> ascending = keysSorted(coupons, byBrand);
        QCOMPARE(keysShown(model), ascending);
        QCOMPARE(model.index(0, brand).data().toString(), QStringLiteral("acme"));
        shown.sortBy(brand, Qt::DescendingOrder);
        // Reversing the whole list reverses equal brands as well: keys 3 and 8 of one brand come
        // as 8, 3.
        QCOMPARE(keysShown(model), std::vector<qint64>(ascending.rbegin(), ascending.rend()));
        shown.sortBy(value, Qt::AscendingOrder);
        QCOMPARE(keysShown(model), keysSorted(coupons, byValue));
        shown.sortBy(expiration, Qt::AscendingOrder);
        QCOMPARE(keysShown(model), keysSorted(coupons, [](const FindableCoupon& a, const FindableCoupon& b) {
                     return a.expiration < b.expiration;
                 }));

        // The bar's moves walk the rows shown.
        source.moveFirst();
        QCOMPARE(source.records().currentKey(), keysShown(model).front());
        source.moveNext();
        QCOMPARE(source.records().currentKey(), keysShown(model)[1]);
        source.moveLast();
        QCOMPARE(source.records().currentKey(), keysShown(model).back());
        source.movePrevious();
        // Of 700 rows the last is row 699, so one step back is row 698.
        QCOMPARE(source.records().currentKey(), keysShown(model)[698]);

        // This order is set once and has to survive each change of filter in the loop.
        shown.sortBy(value, Qt::AscendingOrder);
        for (const char* typed : {"CREME", "crème", "Élan", "elan", "zeta", "nothing like it"}) {
            shown.filterBy(QString::fromUtf8(typed));
            const QString folded = textmatch::searchFold(QString::fromUtf8(typed));
            std::vector<FindableCoupon> holding;
            std::copy_if(coupons.begin(), coupons.end(), std::back_inserter(holding),
                         [&](const FindableCoupon& c) {
                             return textmatch::searchFold(c.brand).contains(folded) ||
                                    textmatch::searchFold(c.comments.toString()).contains(folded);
                         }); // the two fields searched here
            // Guards the comparison below: if no coupon held the text, an empty grid would match
            // an empty list and prove nothing. Only the last text is meant to find none.
            QVERIFY2(holding.size() > 10 || QByteArray(typed) == "nothing like it", typed);
            QCOMPARE(keysShown(model), keysSorted(holding, byValue));
        }
        shown.filterBy(QString());
        QCOMPARE(model.rowCount(), 700);
    }

    // Texts in no order SQLite knows: short words of plain and accented letters in both cases,
    // blanks, dashes and digits, repeated and alone, among empty texts and values without any.
    // The rows stand in the language's order of the texts (empty values first, none before the
    // empty texts) and then of the key, in each locale.
    void shownRecordsSortedAsTheLanguageReads_data()
    {
        QTest::addColumn<QString>("locale");
        // The locales disagree on purpose: Swedish puts å, ä and ö after z, while German sorts ä
        // with a.
        for (const char* locale : {"en_US", "de_DE", "sv_SE"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void shownRecordsSortedAsTheLanguageReads()
    {
        QFETCH(QString, locale);
        DataSource source(QStringLiteral("datcoupons"));
        source.setRecordset(
            createDataFile(newPath(), DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons")));
        const QString letters = QStringLiteral("aäåBbéEeÉzZö -1");
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(26);
        std::vector<QVariant> locations;
        {
            Recordset& rs = source.records();
            Transaction transaction(*rs.database());
            for (int i = 0; i < 1500; ++i) {
                // Left unset, this is a record without a value. For example, i = 3 stores an empty
                // text, 5 no value, 10 a repeat of an earlier location (which may itself be empty
                // or unset) and 1 a new word. The test for i > 0 keeps the repeat from picking out
                // of an empty list.
                QVariant location;
                if (i % 11 == 3)
                    location = QString();
                else if (i % 13 != 5 && i % 5 == 0 && i > 0)
                    location = locations[random.bounded(static_cast<int>(locations.size()))]; // again
                else if (i % 13 != 5) {
                    QString word;
                    // bounded(5) gives 0 to 4, so words have one to five characters.
                    for (int length = 1 + random.bounded(5); length > 0; --length)
                        word += letters[random.bounded(static_cast<int>(letters.size()))];
                    location = word;
                }
                CouponRow row{QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("Dairy")};
                row.location = location;
                addCoupon(rs, row);
                // Unset values are stored too, so that the location of key k is always at index k
                // - 1; the sort below relies on it.
                locations.push_back(location);
            }
            transaction.commit();
        }
        source.Refresh();
        // Must come before the collator, which takes up the default locale when it is constructed.
        const LocaleScope inLocale(locale);
        ShownRecords shown(source, {});
        RecordsetModel model(shown);
        const QCollator collator;
        std::vector<qint64> expected(locations.size());
        // Starts as the keys 1 to 1500, in the order the records were added.
        std::iota(expected.begin(), expected.end(), 1);
        // No value comes before an empty text, and both before real texts; the collator alone
        // would see the first two as equal.
        const auto rank = [](const QVariant& v) { return v.isNull() ? 0 : v.toString().isEmpty() ? 1 : 2; };
        std::sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
            const QVariant& first = locations[static_cast<size_t>(a - 1)];
            const QVariant& second = locations[static_cast<size_t>(b - 1)];
            if (rank(first) != rank(second))
                return rank(first) < rank(second);
            const int order = collator.compare(first.toString(), second.toString());
            // The key settles texts the collator finds equal. Without it std::sort, which is not
            // stable, could leave them in either order.
            return order != 0 ? order < 0 : a < b;
        });
        shown.sortBy(source.records().table().fieldIndex(QStringLiteral("Location")), Qt::AscendingOrder);
        QCOMPARE(keysShown(model), expected);
        shown.sortBy(source.records().table().fieldIndex(QStringLiteral("Location")), Qt::DescendingOrder);
        QCOMPARE(keysShown(model), std::vector<qint64>(expected.rbegin(), expected.rend()));
    }

    // With a filter set, a record stored that no longer holds the text stays shown, and so does a
    // record added, also when the records are read again; until the filter changes.
    void storedRecordsStayShownUntilTheFilterChanges()
    {
        DataSource source(QStringLiteral("datcoupons"));
        source.setRecordset(
            createDataFile(newPath(), DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons")));
        addFindableCoupons(source.records(), 300);
        source.Refresh();
        ShownRecords shown(source, {QStringLiteral("Comments")});
        RecordsetModel model(shown);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        shown.filterBy(QStringLiteral("creme"));
        // Only Comments is searched here, and every fiftieth record from key 1 on holds the text.
        QCOMPARE(keysShown(model), std::vector<qint64>({1, 51, 101, 151, 201, 251}));

        Recordset& rs = source.records();
        // moveTo takes a position, not a key, so the key is looked up first; the dereference needs
        // the record to exist.
        rs.moveTo(*rs.positionOfKey(101));
        rs.Edit();
        rs.setValue(QStringLiteral("Comments"), QStringLiteral("plain"));
        rs.Update();
        // The new record gets key 301 and no comment, so it is shown for being added and not for
        // matching.
        source.AddNew();
        rs.setValue(QStringLiteral("Brand"), QStringLiteral("Added"));
        rs.setValue(QStringLiteral("Product"), QStringLiteral("Item"));
        rs.setValue(QStringLiteral("Category"), QStringLiteral("Dairy"));
        rs.setValue(QStringLiteral("Value"), 1);
        rs.setValue(QStringLiteral("Expiration"), QStringLiteral("01/31/2027"));
        rs.Update();
        source.showCurrent();
        QCOMPARE(keysShown(model), std::vector<qint64>({1, 51, 101, 151, 201, 251, 301}));
        // Row 2 is key 101: it stays in its place and shows the new text.
        QCOMPARE(model.index(2, rs.table().fieldIndex(QStringLiteral("Comments"))).data().toString(),
                 QStringLiteral("plain"));

        rs.moveTo(*rs.positionOfKey(151));
        rs.Delete();
        // Reading again drops the deleted 151 but keeps 101 and 301, though neither holds the
        // text.
        source.Refresh();
        QCOMPARE(keysShown(model), std::vector<qint64>({1, 51, 101, 201, 251, 301}));
        // A different text that the same comments still hold, so 101 and 301 are the only rows to
        // go.
        shown.filterBy(QStringLiteral("crem"));
        QCOMPARE(keysShown(model), std::vector<qint64>({1, 51, 201, 251}));
    }

    void gridRowsAfterAnotherProgramDeleted()
    {
        const QString path = newPath(QStringLiteral(".shl"));
        DataSource source(QStringLiteral("datShopping"));
        source.setRecordset(numberedList(path, 300));
        // A second recordset on the same file, so the source is not told of these deletions.
        auto theirs = Database::open(path)->openRecordset(QStringLiteral("Shopping List"));
        // The higher position goes first, so that deleting it cannot shift the lower one.
        for (int index : {270, 5}) {
            theirs->moveTo(index);
            theirs->Delete();
        }
        RecordsetModel model(source, {QStringLiteral("Item")});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Until a refresh the rows keep their places; the deleted ones are empty.
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(itemAt(model, 4), QStringLiteral("Item 4"));
        QCOMPARE(itemAt(model, 5), QString());
        QCOMPARE(itemAt(model, 6), QStringLiteral("Item 6"));
        QCOMPARE(itemAt(model, 270), QString());
        QCOMPARE(itemAt(model, 271), QStringLiteral("Item 271"));
        source.Refresh();
        QCOMPARE(model.rowCount(), 298);
        QCOMPARE(itemAt(model, 5), QStringLiteral("Item 6"));
        // Two records before Item 271 are gone, so it moves up from row 271 to 269.
        QCOMPARE(itemAt(model, 269), QStringLiteral("Item 271"));
    }
};

// Starts a QCoreApplication without a GUI, which is enough as the models are read without a view.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
