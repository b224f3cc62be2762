/*
 * Drives the data engine against real SQLite files made for one test at a time and compares the
 * results with values worked out separately in the test. Qt Test runs the private slots in order
 * after initTestCase(); a slot with the suffix _data fills a table, and the slot it is named after
 * runs once for each row of it. Expected failures are compared as plain numbers through
 * errorNumberOf(), while shell() reads the same file from a separate sqlite3 process, so a test
 * can tell stored data from data held in memory. The tests move from schema, field rules and
 * navigation to block scans, transactions, change logs with Undo, several connections on one file,
 * closing and copying. The time zone and the simulated full disk belong to the whole process, so a
 * test that changes them sets them back before the next one starts.
 */
#include "copy_checks.h"
#include "data/backup.h"
#include "data/batched_writes.h"
#include "data/change_log.h"
#include "data/change_recorder.h"
#include "data/data_source.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/grouped_scan.h"
#include "data/recordset.h"
#include "data/sqlite_handles.h"
#include "data/table_scan.h"
#include "data/text_match.h"
#include "engine_fixture.h"
#include "support/findable_coupons.h"
#include "support/full_disk.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <ctime>
#include <numeric>
#include <optional>
#include <sqlite3.h>

namespace {

// Turns the outcome of an action into a number a data row can hold: the number of the EngineError
// thrown, or 0 when the action ran to its end. An action of several steps stops at the first that
// throws, so the number is that step's. Exceptions of other types are not caught and reach Qt
// Test.
int errorNumberOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EngineError& error) {
        return error.number();
    }
    return 0;
}

// Gives a view of the file from outside the engine's own connections, so it sees committed data
// alone. Output and error text are joined, which makes a complaint of the shell show up in a
// failed comparison. File and statement are passed as separate arguments, so spaces and quotes in
// them need no escaping. The trim removes the line end the shell adds.
QString shell(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Runs the statement through the recorder attached, as a write that may set every field of a coupon.
void runOnCoupons(Database& database, const QString& sql, ChangeRecorder::OnFailure onFailure)
{
    // The mask has one bit for each field of the table: with three fields, (1 << 3) - 1 is 7,
    // binary 111. The shift is done in unsigned int, so it holds for tables of fewer than 32
    // fields.
    ChangeRecorder::runStatement(database, QStringLiteral("Coupons"),
                                 (1u << couponsTable().fields.size()) - 1, onFailure,
                                 [&] { database.execute(sql); });
}

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots and why
// Q_OBJECT is needed. The private base gives the tests their scratch files without making its
// members part of the object's public interface.
class TestEngine : public QObject, private ScratchFiles
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Called by Qt Test once, before the first test. The environment is held in a member instead
    // of a local so that it lasts until the test object itself is destroyed.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // The numbers are cast to DataFileKind in the test, so they must follow that enumeration;
    // fieldRules_data() uses the same 2 and 3. The table names are compared as a list, so their
    // order counts as well as their spelling, as with the five pick lists of the last row.
    void schemaReadsBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("coupon file") << 1 << QStringList{QStringLiteral("Coupons")};
        QTest::newRow("shopping list") << 2 << QStringList{QStringLiteral("Shopping List")};
        QTest::newRow("field list") << 3
                                    << QStringList{QStringLiteral("Brands"), QStringLiteral("Products"),
                                                   QStringLiteral("Categories"),
                                                   QStringLiteral("SubCategories"),
                                                   QStringLiteral("Locations")};
    }

    // Creates a file from the definitions in tablesOfKind(), opens it again and compares what the
    // engine reads out of the file with those same definitions. A property that is written but not
    // read back, or the reverse, shows as a difference here.
    void schemaReadsBack()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, tables);
        const QString path = newPath();
        createDataFile(path, static_cast<DataFileKind>(kind));
        auto database = Database::open(path);
        QCOMPARE(database->tableNames(), tables);
        for (const TableDef& expected : tablesOfKind(static_cast<DataFileKind>(kind))) {
            const TableDef actual = database->tableDef(expected.name);
            QCOMPARE(actual.fields.size(), expected.fields.size());
            for (size_t i = 0; i < expected.fields.size(); ++i) {
                const FieldDef& e = expected.fields[i];
                const FieldDef& a = actual.fields[i];
                QCOMPARE(a.name, e.name);
                QCOMPARE(a.type, e.type);
                QCOMPARE(a.size, e.size);
                QCOMPARE(a.required, e.required);
                QCOMPARE(a.autoIncrement, e.autoIncrement);
                // Whether a default exists is compared before its value, because toInt() gives 0
                // for a null variant: a missing default and a default of 0 would otherwise look
                // the same.
                QCOMPARE(a.defaultValue.isNull(), e.defaultValue.isNull());
                if (!e.defaultValue.isNull())
                    QCOMPARE(a.defaultValue.toInt(), e.defaultValue.toInt());
            }
            // The sizes are compared first, as QCOMPARE leaves the test on a difference and the
            // lines below read element 0. They rely on each table having at least one index.
            QCOMPARE(actual.indexes.size(), expected.indexes.size());
            QCOMPARE(actual.indexes[0].name, expected.indexes[0].name);
            QCOMPARE(actual.indexes[0].fields, expected.indexes[0].fields);
            QCOMPARE(actual.indexes[0].unique, expected.indexes[0].unique);
        }
        // Lets go of the connection first, so that the shell judges the file as the engine leaves
        // it after closing.
        database.reset();
        QCOMPARE(shell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shell(path, QStringLiteral("PRAGMA application_id")),
                 QString::number(Database::applicationId));
    }

    // Checks the defaults a new coupon starts with, the conversion of typed text to stored values,
    // and that Coupons takes two records which differ in letter case alone, unlike the pick lists
    // and the shopping list in fieldRules().
    void defaultsAndDuplicatesInCoupons()
    {
        const QString path = newPath();
        // The database pointer returned by createDataFile() is a temporary that is gone after this
        // statement. The recordset therefore has to keep the connection alive by itself; many
        // tests below rely on this.
        auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        rs->AddNew();
        // The defaults can be read right after AddNew(), before a field is set or the record
        // stored. They are read again after Update() further down, which shows that they were
        // stored too.
        QCOMPARE(rs->value(QStringLiteral("Quantity")), QVariant(1));
        QCOMPARE(rs->value(inUseField), QVariant(false));
        rs->setValue(QStringLiteral("Brand"), QStringLiteral("Acme"));
        rs->setValue(QStringLiteral("Product"), QStringLiteral("Soap"));
        rs->setValue(QStringLiteral("Category"), QStringLiteral("Soap"));
        // Typed text is accepted with a thousands separator, and the date below is read month
        // first. Both are converted on the way in: the amount reads back as 1200.5 and the date as
        // 31 December 2999.
        rs->setValue(QStringLiteral("Value"), QStringLiteral("1,200.50"));
        rs->setValue(QStringLiteral("Expiration"), QStringLiteral("12/31/2999"));
        // An empty text and a field left unset must stay apart. This one reads back as an empty
        // text that is not null, while Location, which is not touched here, reads back as null.
        rs->setValue(QStringLiteral("Sub-Category"), QString(""));
        rs->Update();
        addCoupon(*rs, {QStringLiteral("ACME"), QStringLiteral("soap"), QStringLiteral("Soap")});
        QCOMPARE(rs->RecordCount(), 2);
        rs->MoveFirst();
        QCOMPARE(rs->value(QStringLiteral("Quantity")), QVariant(1));
        QCOMPARE(rs->value(inUseField), QVariant(false));
        QCOMPARE(rs->value(QStringLiteral("Value")).toDouble(), 1200.5);
        QCOMPARE(rs->value(QStringLiteral("Expiration")).toDateTime().date(), QDate(2999, 12, 31));
        QCOMPARE(rs->value(QStringLiteral("Sub-Category")), QVariant(QString("")));
        QVERIFY(!rs->value(QStringLiteral("Sub-Category")).isNull());
        QVERIFY(rs->value(QStringLiteral("Location")).isNull());
        // An amount is stored as a whole number of ten-thousandths: 1200.5 * 10000 is 12005000.
        // The same scale explains the 5000 in the INSERT statements below, which is an amount of
        // 0.5. The date is stored as text with the time of midnight.
        QCOMPARE(shell(path, QStringLiteral("SELECT Value, Expiration FROM Coupons WHERE ID = 1")),
                 QStringLiteral("12005000|2999-12-31 00:00:00"));
    }

    // A date is stored as its midnight also where the clocks jump over midnight on that day (Brazil
    // began summer time at 00:00 on 4 November 2018): the date alone needs no time zone.
    void dateStoredWithoutTheTimeZone()
    {
        // qgetenv() returns a null array for a variable that is not set and an empty one for a
        // variable set to nothing. The guard uses that difference to unset the variable or put its
        // old value back. It also runs when a failed QCOMPARE leaves the test early, and tzset()
        // makes the C library read the variable again.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        const auto restore = qScopeGuard([&zone] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        const QString path = newPath();
        auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        // The same day is given once as a date and once as text, because the two take different
        // ways into the field. Read day first, the text would be 11 April, so the comparison below
        // also fixes the month-first order.
        for (const QVariant& expiration :
             {QVariant(QDate(2018, 11, 4)), QVariant(QStringLiteral("11/4/2018"))})
            addCoupon(*rs, {QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap"), 0.5,
                            expiration});
        QCOMPARE(shell(path, QStringLiteral("SELECT Expiration FROM Coupons")),
                 QStringLiteral("2018-11-04 00:00:00\n2018-11-04 00:00:00"));
        rs->MoveFirst();
        QCOMPARE(rs->value(QStringLiteral("Expiration")), QVariant(QDate(2018, 11, 4)));
    }

    // A row stores "first" when it is valid, then tries "second" and names the expected error, 0
    // meaning it is accepted. The rows with 3022 show that values equal but for letter case count
    // as duplicates, for accented letters as well as plain ones.
    void fieldRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("first"); // stored first, when valid
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<int>("error");
        const QString fortyFive(45, QLatin1Char('x'));
        QTest::newRow("item in other case") << 2 << "Shopping List"
                                            << "Item" << QVariant("Dairy") << QVariant("DAIRY") << 3022;
        QTest::newRow("accented in other case") << 3 << "Brands"
                                                << "Brand" << QVariant("Café") << QVariant("CAFÉ") << 3022;
        QTest::newRow("umlaut in other case") << 3 << "Locations"
                                              << "Location" << QVariant("Küche") << QVariant("KÜCHE") << 3022;
        // Uniqueness ignores letter case but not accents, so Cafe and Café may stand side by side.
        // The search in searchIgnoresCaseAndAccents() is looser and treats those two as equal.
        QTest::newRow("accent differs") << 3 << "Brands"
                                        << "Brand" << QVariant("Cafe") << QVariant("Café") << 0;
        // The pick list takes 45 characters, although the Brand of a coupon refuses the same
        // length in couponFieldRules_data(). The two limits are separate and must not be merged.
        QTest::newRow("45 characters fit a pick list") << 3 << "Brands"
                                                       << "Brand" << QVariant() << QVariant(fortyFive) << 0;
        QTest::newRow("51 characters do not") << 3 << "Brands"
                                              << "Brand" << QVariant() << QVariant(QString(51, 'x')) << 3163;
        QTest::newRow("empty pick-list value") << 3 << "Products"
                                               << "Product" << QVariant() << QVariant(QString("")) << 3315;
        QTest::newRow("null item") << 2 << "Shopping List"
                                   << "Item" << QVariant() << QVariant() << 3314;
    }

    // Counts the records before and after the attempt, so that a refused value is shown to leave
    // nothing behind and an accepted one to add exactly one record.
    void fieldRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(int, error);
        auto rs = createDataFile(newPath(), static_cast<DataFileKind>(kind))->openRecordset(table);
        if (first.isValid())
            addValue(*rs, field, first);
        const int before = rs->RecordCount();
        QCOMPARE(errorNumberOf([&] { addValue(*rs, field, second); }), error);
        // After a refusal the record begun is cancelled and the records are read anew, so the
        // count below comes from the file. With "Dairy" stored and "DAIRY" refused, it stays at 1;
        // with "Cafe" stored and "Café" accepted, it goes from 1 to 2.
        if (error) {
            rs->CancelUpdate();
            rs->Requery();
        }
        QCOMPARE(rs->RecordCount(), before + (error ? 0 : 1));
    }

    // Each row puts one value into one field of a coupon that is valid otherwise, so the error can
    // come from that value alone. The rows come near the limits from both sides where they can,
    // such as a brand of 40 characters accepted and one of 45 refused.
    void couponFieldRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("brand of 45") << "Brand" << QVariant(QString(45, 'b')) << 3163;
        QTest::newRow("brand of 40") << "Brand" << QVariant(QString(40, 'b')) << 0;
        // Brand refuses an empty text with one number and a null with another, 3315 against 3314.
        // Location accepts an empty text, so this is a rule of the field and not of texts in
        // general.
        QTest::newRow("empty brand") << "Brand" << QVariant(QString("")) << 3315;
        QTest::newRow("no brand") << "Brand" << QVariant() << 3314;
        QTest::newRow("empty location") << "Location" << QVariant(QString("")) << 0;
        QTest::newRow("value not a number") << "Value" << QVariant("abc") << 3421;
        // An amount has no empty form: an empty text is refused as a value that cannot be
        // converted, with the same number as "abc", and not as a missing value, which gives 3314.
        QTest::newRow("empty value") << "Value" << QVariant(QString("")) << 3421;
        QTest::newRow("impossible date") << "Expiration" << QVariant("2/30/98") << 3421;
        // 40000 is above 32767, the largest quantity the tests below store. It is refused as a
        // value that does not fit, and is not cut down or wrapped round.
        QTest::newRow("quantity too big") << "Quantity" << QVariant("40000") << 3421;
        QTest::newRow("quantity as text") << "Quantity" << QVariant("12") << 0;
        QTest::newRow("no value") << "Value" << QVariant() << 3314;
        const QString smile = QStringLiteral("\U0001F600");
        // The limit counts characters, not UTF-16 units. This emoji takes two units in a QString,
        // so 20 of them have a size() of 40 and still fit a field of 20. A check that used size()
        // would refuse this row.
        QTest::newRow("20 emoji fit a location of 20") << "Location" << QVariant(smile.repeated(20)) << 0;
        QTest::newRow("21 emoji do not") << "Location" << QVariant(smile.repeated(21)) << 3163;
        // Half of a surrogate pair has no valid form in UTF-8, so it could not come back as it was
        // given. It is refused instead of being replaced by another character.
        QTest::newRow("lone surrogate") << "Comments" << QVariant(QString(QChar(0xD83D))) << 3421;
        QTest::newRow("null character")
            << "Comments" << QVariant(QStringLiteral("a") + QChar::Null + QStringLiteral("b")) << 3421;
        // Scaled by 10000 this would be 1e304, far beyond the roughly 9.2e18 a 64-bit integer can
        // hold. The value must be refused before the conversion, since converting a double that is
        // out of range is undefined in C++.
        QTest::newRow("value beyond an amount") << "Value" << QVariant(1e300) << 3421;
        QTest::newRow("infinite value") << "Value" << QVariant(qInf()) << 3421;
    }

    // Fills the required fields with valid values and then sets the field under test over them.
    // Setting it last is what makes the row's value the one that counts.
    void couponFieldRules()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        auto rs = createDataFile(newPath(), DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        // The whole entry is one action because the refusal may come from setValue() or not until
        // Update(). The test compares the number and leaves open which of the two reported it.
        const int number = errorNumberOf([&] {
            rs->AddNew();
            for (const char* f : {"Brand", "Product", "Category"})
                rs->setValue(QLatin1String(f), QStringLiteral("x"));
            rs->setValue(QStringLiteral("Value"), 1);
            rs->setValue(QStringLiteral("Expiration"), QStringLiteral("1/1/2027"));
            rs->setValue(field, value);
            rs->Update();
        });
        QCOMPARE(number, error);
        // Requery() drops a record begun and not stored, so no CancelUpdate() is needed after a
        // refusal. The count is then 0 or 1 from the file.
        rs->Requery();
        QCOMPARE(rs->RecordCount(), error ? 0 : 1);
        // Texts alone are compared, since their stored form reads back as the same text: a
        // quantity given as "12" comes back as the number 12, whose toString() is "12" again.
        if (!error && value.typeId() == QMetaType::QString)
            QCOMPARE(rs->value(field).toString(), value.toString());
    }

    // Walks the positions a recordset can be in: on a record, before the first, past the last, and
    // on a record just deleted. The table is opened as "shopping list" and the field read as
    // "item", so both names match whatever their letter case.
    void navigation()
    {
        auto rs = createDataFile(newPath(), DataFileKind::ShoppingList)
                      ->openRecordset(QStringLiteral("shopping list"));
        // With no records, the position is before the first and past the last at once. Even
        // MoveFirst() is then an error, so code that may meet an empty table has to look at eof()
        // before it moves.
        QVERIFY(rs->bof() && rs->eof());
        QCOMPARE(errorNumberOf([&] { rs->MoveFirst(); }), 3021);
        for (const char* item : {"Milk", "Bread", "Eggs"})
            addValue(*rs, QStringLiteral("Item"), QLatin1String(item));
        QCOMPARE(rs->value(QStringLiteral("item")).toString(),
                 QStringLiteral("Eggs")); // stored record stays current
        rs->MoveFirst();
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Milk"));
        // Stepping off either end is allowed once and leaves no current record, so reading a value
        // there fails. A second step in the same direction is refused, as MoveNext() shows below.
        rs->MovePrevious();
        QVERIFY(rs->bof());
        QCOMPARE(errorNumberOf([&] { rs->value(QStringLiteral("Item")); }), 3021);
        rs->MoveLast();
        rs->MoveNext();
        QVERIFY(rs->eof());
        QCOMPARE(errorNumberOf([&] { rs->MoveNext(); }), 3021);

        // Positions count from 0, so this is Bread. After the deletion the position stays on the
        // gap: reading fails with 3167, eof() is still false, and MoveNext() goes to Eggs, the
        // record that followed.
        rs->moveTo(1);
        rs->Delete();
        QCOMPARE(errorNumberOf([&] { rs->value(QStringLiteral("Item")); }), 3167);
        QVERIFY(!rs->eof());
        rs->MoveNext();
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Eggs"));
        // Eggs is the last record, and deleting the last one leaves the recordset at eof()
        // straight away, without a move. Only Milk remains, hence the count of 1. Loops that
        // delete have to allow for this.
        rs->Delete();
        QVERIFY(rs->eof());
        QCOMPARE(rs->RecordCount(), 1);
        // There is no current record at this point, which alone would give 3021. The unknown name
        // is reported instead, so the field name is checked before the position.
        QCOMPARE(errorNumberOf([&] { rs->value(QStringLiteral("Nothing")); }), 3265);
    }

    // Follows a record through Edit(), CancelUpdate() and Update(). While an edit is open, value()
    // returns the pending value; cancelling brings the stored one back.
    void editAndCancel()
    {
        auto rs = createDataFile(newPath(), DataFileKind::ShoppingList)
                      ->openRecordset(QStringLiteral("Shopping List"));
        addValue(*rs, QStringLiteral("Item"), QStringLiteral("Milk"));
        rs->Edit();
        rs->setValue(QStringLiteral("Item"), QStringLiteral("Cream"));
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Cream"));
        rs->CancelUpdate();
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Milk"));
        rs->Edit();
        rs->setValue(QStringLiteral("Item"), QStringLiteral("Cream"));
        rs->Update();
        rs->AddNew();
        rs->setValue(QStringLiteral("Item"), QStringLiteral("Tea"));
        rs->Requery(); // drops the record begun and not stored
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Cream"));
        // After Requery() no edit is open, so a value cannot be set. Edit() or AddNew() has to
        // come first, or setValue() fails with 3020.
        QCOMPARE(errorNumberOf([&] { rs->setValue(QStringLiteral("Item"), QStringLiteral("x")); }), 3020);
    }

    // The expected brands are listed in the order of the records. The rows use characters that
    // have a meaning in SQL or in patterns, which must be compared as plain text: "%" finds
    // nothing, because no category consists of that sign.
    void findWithConditions_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("expectedBrands");
        QTest::newRow("other case") << "DAIRY"
                                    << QStringList{QStringLiteral("Meadow"), QStringLiteral("Farm")};
        QTest::newRow("apostrophe") << "Baby's Food" << QStringList{QStringLiteral("Tot")};
        QTest::newRow("quote and percent") << "50% \"off\"" << QStringList{QStringLiteral("Sale")};
        QTest::newRow("accented, other case") << "CRÈME" << QStringList{QStringLiteral("Lait")};
        QTest::newRow("wildcard is a value") << "%" << QStringList{};
        // A value longer than the field can hold simply matches nothing when it is searched for.
        // It is not an error, as it would be when storing it.
        QTest::newRow("longer than the field") << QString(45, QLatin1Char('d')) << QStringList{};
    }

    // Collects the brands that a FindFirst() and FindNext() walk stops at. For "DAIRY" it stops at
    // Meadow, passes over Used, which has the category but is in use, and ends after Farm.
    void findWithConditions()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, expectedBrands);
        auto rs = createDataFile(newPath(), DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        addCoupon(*rs, {QStringLiteral("Meadow"), QStringLiteral("Milk"), QStringLiteral("dairy")});
        addCoupon(*rs, {QStringLiteral("Used"),
                        QStringLiteral("Butter"),
                        QStringLiteral("Dairy"),
                        0.5,
                        "1/1/2027",
                        {},
                        true});
        addCoupon(*rs, {QStringLiteral("Tot"), QStringLiteral("Mash"), QStringLiteral("Baby's Food")});
        addCoupon(*rs, {QStringLiteral("Sale"), QStringLiteral("Any"), QStringLiteral("50% \"off\"")});
        addCoupon(*rs, {QStringLiteral("Lait"), QStringLiteral("Fraîche"), QStringLiteral("Crème")});
        addCoupon(*rs, {QStringLiteral("Farm"), QStringLiteral("Cheese"), QStringLiteral("Dairy")});
        // A record must meet both conditions. The second is what leaves out the Butter coupon, the
        // one stored with In Use set.
        const Conditions conditions{{QStringLiteral("Category"), item}, {inUseField, false}};
        QStringList found;
        rs->MoveFirst();
        rs->FindFirst(conditions);
        while (!rs->NoMatch()) {
            found.append(rs->value(QStringLiteral("Brand")).toString());
            rs->FindNext(conditions);
        }
        QCOMPARE(found, expectedBrands);
    }

    // The rows place the matches so that a walk which deletes could go wrong: neighbours that
    // might be skipped when the next one moves up, and matches at the very first and last
    // positions.
    void findNextAfterDelete_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("adjacent matches") << QStringList{"Dairy", "Dairy", "Soap", "Dairy", "Dairy", "Soap"};
        QTest::newRow("matches at both ends") << QStringList{"Dairy", "Soap", "Soap", "Dairy"};
        // Most records deleted: the marked keys are dropped in the middle of the walk.
        QTest::newRow("nearly all match")
            << QStringList{"Dairy", "Dairy", "Dairy", "Soap", "Dairy", "Dairy", "Dairy", "Dairy"};
    }

    // Deletes each match as it is found and checks that the walk still visits the others once, in
    // order. For the first row it visits brands 0, 1, 3 and 4, which leaves the two Soap records.
    void findNextAfterDelete()
    {
        QFETCH(QStringList, categories);
        const QString path = newPath();
        auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        QStringList expected;
        for (int i = 0; i < categories.size(); ++i) {
            const QString brand = QStringLiteral("Brand %1").arg(i);
            addCoupon(*rs, {brand, QStringLiteral("Any"), categories[i]});
            if (categories[i] == QLatin1String("Dairy"))
                expected.append(brand);
        }
        const Conditions dairy{{QStringLiteral("Category"), QStringLiteral("dairy")}};
        QStringList visited;
        rs->MoveFirst();
        // Delete() leaves the position on the gap, and FindNext() goes on from there. Were the
        // position to move to the next record by itself, FindNext() would start after it and miss
        // the second of two adjacent matches.
        for (rs->FindFirst(dairy); !rs->NoMatch(); rs->FindNext(dairy)) {
            visited.append(rs->value(QStringLiteral("Brand")).toString());
            rs->Delete();
        }
        QCOMPARE(visited, expected);
        QCOMPARE(rs->RecordCount(), categories.count(QStringLiteral("Soap")));
        // A connection of its own reads the file afresh, so the deletions are shown to be stored
        // and not just taken out of the first recordset's list of keys.
        auto other = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        QCOMPARE(other->RecordCount(), rs->RecordCount());
        for (other->MoveFirst(); !other->eof(); other->MoveNext())
            QCOMPARE(other->value(QStringLiteral("Category")).toString(), QStringLiteral("Soap"));
    }

    // Deletes two of every three records during the walk and checks that the numbers still come
    // without a gap or repeat. Kept are 0, 3, 6 and so on up to 699, which makes 234 of the 700.
    void walkThatDeletesVisitsEveryRecord()
    {
        auto rs = numberedList(newPath(QStringLiteral(".shl")), 700);
        QStringList kept;
        int n = 0;
        for (rs->MoveFirst(); !rs->eof(); rs->MoveNext()) {
            const QString item = rs->value(QStringLiteral("Item")).toString();
            QCOMPARE(item, QStringLiteral("Item %1").arg(n));
            // n is compared before it is raised, so the test is on the number of the current item,
            // and n counts the records visited so far once this line has run.
            if (n++ % 3 != 0)
                rs->Delete();
            else
                kept.append(item);
            // Deleting the last record would put the recordset at eof() at once, and the
            // MoveNext() of the loop would then fail with 3021. The check has to come before that
            // step.
            if (rs->eof())
                break;
        }
        QCOMPARE(n, 700);
        QCOMPARE(rs->RecordCount(), kept.size());
        // Positions count the records that are left, not the ones there were at the start.
        // Position 233 is now Item 699, which was at position 699 before the deletions.
        rs->moveTo(kept.size() - 1);
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(), kept.last());
        rs->MoveFirst();
        for (const QString& item : kept) {
            QCOMPARE(rs->value(QStringLiteral("Item")).toString(), item);
            rs->MoveNext();
        }
        QVERIFY(rs->eof());
    }

    // A walk's blocks hold the fields read so far: a field first read halfway, and an edit (which
    // needs the whole record), must still see the stored values, forwards and backwards.
    void walkReadsFieldsFirstAskedOnTheWay()
    {
        // Record n holds Brand n, Product n and Category n % 7, so a value taken from the wrong
        // record shows at once. The forward walk asks for Brand from the start and for Product
        // from record 300, well after reading has begun.
        const QString path = newPath();
        auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        for (int i = 0; i < 700; ++i)
            addCoupon(*rs, {QStringLiteral("Brand %1").arg(i), QStringLiteral("Product %1").arg(i),
                            QStringLiteral("Category %1").arg(i % 7)});
        int n = 0;
        for (rs->MoveFirst(); !rs->eof(); rs->MoveNext(), ++n) {
            QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Brand %1").arg(n));
            if (n >= 300)
                QCOMPARE(rs->value(QStringLiteral("Product")).toString(),
                         QStringLiteral("Product %1").arg(n));
            if (n == 450) {
                rs->Edit(); // stores over the whole record as read: the block must not stand in for it
                rs->setValue(QStringLiteral("Comments"), QStringLiteral("edited"));
                rs->Update();
            }
        }
        QCOMPARE(n, 700);
        // The way back asks for Category, which the forward loop did not read by name. The step to
        // the previous record also runs after record 0, so n ends at -1 when each record was
        // visited once.
        for (rs->MoveLast(), n = 699; !rs->bof(); rs->MovePrevious(), --n) {
            QCOMPARE(rs->value(QStringLiteral("Category")).toString(),
                     QStringLiteral("Category %1").arg(n % 7));
            if (n < 400)
                QCOMPARE(rs->value(QStringLiteral("Comments")).toString(),
                         n == 450 ? QStringLiteral("edited") : QString(""));
        }
        QCOMPARE(n, -1);
        // Goes straight to the edited record. Its new comment must be there, and Product, which
        // the edit did not set, must still hold its own value.
        rs->moveTo(450);
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("edited"));
        QCOMPARE(rs->value(QStringLiteral("Product")).toString(), QStringLiteral("Product 450"));
    }
    void scanReadsEveryRecordOnce_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("deletedEvery"); // 0: none deleted
        // 8199 records fill two blocks of 4096 and leave 7 for a third, which is the count of 3
        // the test expects.
        QTest::newRow("keys in a row") << 4096 * 2 + 7 << 0;
        // Every ninth key is deleted: 9224 / 9 gives 1024 of them, and 8200 records remain. That
        // is again two full blocks and a short one, so a block has to be counted in records and
        // not in the span of the keys.
        QTest::newRow("keys with gaps") << 9224 << 9; // 8,200 left
    }

    // Over more than two blocks: each stored record comes once, in key order, with its own values.
    // Dates repeat and collide (same day of other months, same month of other years).
    void scanReadsEveryRecordOnce()
    {
        QFETCH(int, stored);
        QFETCH(int, deletedEvery);
        const QDate firstDate(2020, 1, 1);
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        // Builds the records inside SQLite, which is far quicker than thousands of calls. The keys
        // run from 1 in the order of i, so the other values can be worked out from the key: key 41
        // gets day 41 * 37 % 1500 = 17 after 1 January 2020, the 18th.
        database->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                           "\"In Use\") SELECT 'Brand ' || i, 'P', 'C', 5000, "
                           "date('2020-01-01', '+' || (i * 37 % 1500) || ' days') || ' 00:00:00', "
                           "i % 1000, i % 2 FROM n")
                .arg(stored));
        QList<qint64> expectedKeys;
        for (qint64 key = 1; key <= stored; ++key) {
            if (deletedEvery && key % deletedEvery == 0)
                database->execute(QStringLiteral("DELETE FROM Coupons WHERE ID = %1").arg(key));
            else
                expectedKeys.append(key);
        }
        // Each member calls field() while the object is built, which adds the name to the list
        // kept by the base and returns the handle to read it with. The handles belong to this list
        // of fields, so the scan has to be given the same object.
        struct Fields : ScanFields
        {
            const Field brand = field(QStringLiteral("Brand"));
            const Field quantity = field(QStringLiteral("Quantity"));
            const Field expiration = field(QStringLiteral("Expiration"));
            const Field inUse = field(inUseField);
        };
        const Fields fields;
        TableScan scan(database, couponsTable(), fields);
        QList<qint64> keys;
        int blocks = 0;
        // An empty block ends a scan without a filter. The counter is raised in the step of the
        // loop, so the empty block at the end is not counted.
        for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock(), ++blocks) {
            for (const TableScan::Record& record : block) {
                const qint64 key = record.key();
                keys.append(key);
                QCOMPARE(record.text(fields.brand), QStringLiteral("Brand %1").arg(key));
                QCOMPARE(record.value(fields.quantity).toInt(), key % 1000);
                QCOMPARE(record.value(fields.expiration).toDate(), firstDate.addDays(key * 37 % 1500));
                QCOMPARE(record.value(fields.inUse).toBool(), key % 2 == 1);
            }
        }
        QCOMPARE(blocks, 3);
        QCOMPARE(keys, expectedKeys);
    }

    // The filter numbers index the array of filters in the test, and the conditions that work out
    // the expected keys use the same numbers. A new row needs its case in both places.
    void filteredScanPassesWhatItCannotJudge_data()
    {
        QTest::addColumn<int>("filter"); // 0 before the day, 1 in use, 2 not in use, 3 either of 0 and 1
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("farApart"); // the later half of the keys moved far on
        QTest::newRow("before the day") << 0 << 2 * 4096 + 11 << false;
        QTest::newRow("in use") << 1 << 2 * 4096 + 11 << false;
        QTest::newRow("not in use") << 2 << 2 * 4096 + 11 << false;
        QTest::newRow("expired or in use") << 3 << 2 * 4096 + 11 << false;
        // The test deletes the keys ending in 4, from 4 to 4544, which is 455 of the 4551. Exactly
        // 4096 are left, one full block, the case in which the end is easily missed.
        QTest::newRow("one block exactly") << 3 << 4551 << false; // 4,096 left
        QTest::newRow("keys far apart") << 3 << 2 * 4096 + 11 << true;
    }

    // SQLite leaves out only records it can judge: a stored expiration that is not a date of the
    // engine's form (a wrong month or day, a word, a number) comes through whatever it holds, so a
    // command meets it as a walk over every record would. The blocks walk every record, with
    // gaps in the keys, and tell how many they walked.
    void filteredScanPassesWhatItCannotJudge()
    {
        QFETCH(int, filter);
        QFETCH(int, stored);
        QFETCH(bool, farApart);
        const QDate day(2026, 12, 20);
        // The values are written as SQL literals: most are quoted texts, while 20270101 is a
        // number. '2027-13-01 00:00:00' sorts after the day as text but is no date, so a filter
        // that compared texts alone would wrongly leave it out.
        const QStringList expirations{"'2026-12-19 00:00:00'",
                                      "'2026-12-20 00:00:00'",
                                      "'2026-12-20 23:59:59'",
                                      "'2026-12-21 00:00:00'",
                                      "'2026-12-19'",
                                      "'2026-12-20'",
                                      "'2026-12-19T12:00:00'",
                                      "'2026-12-20T00:00:01'",
                                      "'2027-13-01 00:00:00'",
                                      "'2999-02-30 00:00:00'",
                                      "'soon'",
                                      "20270101",
                                      "'1999-01-01 00:00:00'",
                                      "'2999-12-31 00:00:00'"};
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        // The expirations go round with i % 14, the size of the list. In Use goes round with i %
        // 3: NULL, then 0, then 1. A null there reads as false, so it counts as not in use in the
        // expected keys.
        database->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                           "\"In Use\") SELECT 'B', 'P', 'C', 5000, CASE i % %2 %3 END, 1, "
                           "CASE i % 3 WHEN 0 THEN NULL ELSE i % 3 - 1 END FROM n")
                .arg(stored)
                .arg(expirations.size())
                .arg([&] {
                    QString cases;
                    for (int i = 0; i < expirations.size(); ++i)
                        cases += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(expirations[i]);
                    return cases;
                }()));
        database->execute(QStringLiteral("DELETE FROM Coupons WHERE ID % 10 = 4"));
        // Moves the keys above the middle on by 1000000000000, which keeps their order but opens a
        // huge gap. A scan that stepped through ranges of keys would then meet a very long run of
        // empty ranges.
        if (farApart)
            database->execute(
                QStringLiteral("UPDATE Coupons SET ID = ID + 1000000000000 WHERE ID > %1").arg(stored / 2));
        struct Fields : ScanFields
        {
            const Field expiration = field(QStringLiteral("Expiration"));
            const Field inUse = field(inUseField);
        };
        const Fields fields;
        // What a walk over every record judges: before the day or no date at all, in use.
        QList<qint64> expected;
        qsizetype records = 0;
        // Reads every record without a filter and judges it here in C++, through the values the
        // engine delivers. The filtered scan further down must give the same keys in the same
        // order.
        TableScan all(database, couponsTable(), fields);
        for (auto block = all.nextBlock(); !block.empty(); block = all.nextBlock()) {
            for (const TableScan::Record& record : block) {
                ++records;
                const QVariant expiration = record.value(fields.expiration);
                // A stored value that is not a date comes back as another type. Such a record
                // counts as "before", so it is expected through the date filter whatever it holds.
                const bool date =
                    expiration.typeId() == QMetaType::QDate || expiration.typeId() == QMetaType::QDateTime;
                const bool before = !date || expiration.toDate() < day;
                const bool inUse = record.value(fields.inUse).toBool();
                if ((filter == 0 && before) || (filter == 1 && inUse) || (filter == 2 && !inUse) ||
                    (filter == 3 && (before || inUse)))
                    expected.append(record.key());
            }
        }
        const ScanFilter before = ScanFilter::dateBefore(QStringLiteral("Expiration"), day);
        const ScanFilter used = ScanFilter::holds(inUseField, true);
        // The order must match the filter numbers of the data rows. The last one joins the first
        // two with ||, so a record passes when either lets it through.
        const ScanFilter filters[] = {before, used, ScanFilter::holds(inUseField, false), before || used};
        TableScan scan(database, couponsTable(), fields, filters[filter]);
        QList<qint64> delivered;
        qsizetype walked = 0;
        int blocks = 0;
        // The loop asks atEnd() instead of stopping at an empty block, because a filter may leave
        // out every record of a block while more records follow.
        while (!scan.atEnd()) {
            const auto block = scan.nextBlock();
            QVERIFY(block.size() <= 4096);
            for (const TableScan::Record& record : block)
                delivered.append(record.key());
            // Counts the records walked, including those the filter left out. The sum must equal
            // the count of the unfiltered scan, so no record is passed over or walked twice.
            walked += scan.lastBlockWalked();
            ++blocks;
        }
        QCOMPARE(delivered, expected);
        // Makes sure the data is worth testing: a filter that passes everything or next to nothing
        // would let a wrong scan succeed.
        QVERIFY(expected.size() > 100 && expected.size() < records);
        QCOMPARE(walked, records);
        // A block that comes out full cannot tell that nothing follows, so one more is needed.
        // With 4096 records that is 4096 / 4096 + 1 = 2 blocks; with the 7383 left of 8203 it is 1
        // + 1 = 2 as well.
        QCOMPARE(blocks, static_cast<int>(records / 4096 + 1));
        QVERIFY(scan.nextBlock().empty());
    }

    // Grouped by value in the order of the values, each group in record order, over more than two
    // blocks; a record equal to two values (the same case fold) comes under the first; the filter
    // holds; nothing of the scan stays on the connection.
    void groupedScanSortsByValueThenRecord()
    {
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        // The categories go round in fours: tea, Crème, CRÈME and Soap. Every fifth record is in
        // use. After the deletions and the filter a little over 10,000 records remain in the
        // wanted categories, enough for more than two blocks.
        database->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "SELECT 'B' || i, 'P', CASE i % 4 WHEN 0 THEN 'tea' WHEN 1 THEN 'Crème' WHEN 2 THEN "
            "'CRÈME' ELSE 'Soap' END, 5000, '2027-01-01 00:00:00', 1, i % 5 = 0 FROM n"));
        database->execute(QStringLiteral("DELETE FROM Coupons WHERE ID % 7 = 3"));
        struct Fields : ScanFields
        {
            const Field brand = field(QStringLiteral("Brand"));
        };
        const Fields fields;
        // The position in this list is the group number. The two spellings of crème are equal
        // without regard to case, so their records belong to group 0 and group 2 stays empty. Milk
        // occurs in no record, so group 3 is empty too.
        const QStringList values{QStringLiteral("crème"), QStringLiteral("Tea"), QStringLiteral("CRÈME"),
                                 QStringLiteral("Milk")};
        QList<qint64> expected[4];
        for (qint64 key = 1; key <= 20000; ++key) {
            if (key % 7 == 3 || key % 5 == 0 || key % 4 == 3) // deleted, in use, Soap
                continue;
            expected[key % 4 == 0 ? 1 : 0].append(key); // both crèmes under the first; no Milk
        }
        QList<qint64> found[4];
        {
            // The scan lives in a block of its own, so it is destroyed before the check below
            // looks for what it may have left on the connection.
            GroupedScan scan(database, couponsTable(), fields, QStringLiteral("Category"), values,
                             ScanFilter::holds(inUseField, false));
            int blocks = 0;
            for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock(), ++blocks) {
                for (const ScanRecord& record : block) {
                    found[record.group()].append(record.key());
                    QCOMPARE(record.text(fields.brand), QStringLiteral("B%1").arg(record.key()));
                }
            }
            QVERIFY(blocks > 2);
        }
        for (int group = 0; group < 4; ++group)
            QCOMPARE(found[group], expected[group]);
        // sqlite_temp_master lists the temporary tables, indexes, views and triggers of this
        // connection. It has to be read through the same connection, as others, the shell
        // included, cannot see them.
        Statement left(database->connection(), QStringLiteral("SELECT count(*) FROM sqlite_temp_master"));
        QVERIFY(left.step());
        QCOMPARE(left.integer(0), 0);
    }

    // Each field a scan reads is read by its own handle, the handles declared in an order other
    // than the table's, over more than one block; a field the table lacks is refused.
    void scanReadsEachFieldByItsHandle()
    {
        struct Fields : ScanFields
        {
            const Field quantity = field(QStringLiteral("Quantity"));
            const Field location = field(QStringLiteral("Location"));
            const Field inUse = field(inUseField);
            const Field brand = field(QStringLiteral("brand")); // names match without regard to case
        };
        constexpr int count = 2 * 4096 + 3;
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        // The values repeat in cycles of 7, 5, 3 and 2, so a handle that read a neighbouring field
        // would soon differ. Record 7 has Brand 0, quantity 2, Shelf 2 and is in use; record 9 has
        // a null location, as 9 is divisible by 3.
        database->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                           "Location, \"In Use\") "
                           "SELECT 'Brand ' || (i % 7), 'P', 'C', 5000, '2027-01-01 00:00:00', i % 5, "
                           "CASE WHEN i % 3 = 0 THEN NULL ELSE 'Shelf ' || (i % 5) END, i % 2 FROM n")
                .arg(count));
        const Fields fields;
        TableScan scan(database, couponsTable(), fields);
        qint64 expectedKey = 0;
        for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
            for (const TableScan::Record& record : block) {
                const qint64 i = ++expectedKey;
                QCOMPARE(record.key(), i);
                QCOMPARE(record.value(fields.quantity), QVariant(int(i % 5)));
                // A null is delivered as a variant that holds nothing, not as an empty text, and
                // the comparison with QVariant() would tell the two apart.
                QCOMPARE(record.value(fields.location),
                         i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Shelf %1").arg(i % 5)));
                QCOMPARE(record.value(fields.inUse), QVariant(i % 2 == 1));
                QCOMPARE(record.text(fields.brand), QStringLiteral("Brand %1").arg(i % 7));
            }
        }
        QCOMPARE(expectedKey, count);

        struct Unknown : ScanFields
        {
            const Field brand = field(QStringLiteral("Brand"));
            const Field colour = field(QStringLiteral("Colour"));
        };
        // The list of fields knows nothing of a table while it is built, so Colour can be refused
        // only once the scan compares it with the table. Building the scan is enough for that; no
        // block is read.
        QCOMPARE(errorNumberOf([&] { TableScan(database, couponsTable(), Unknown()); }), 3265);
    }

    // A text typed into a search box is found within a value whatever the letter case and the
    // accents of either.
    void searchIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("found");
        // The row is named after both texts, so a failure tells which pair it was. The typed text
        // is read as UTF-8, as the literals in this source contain accented letters.
        const auto row = [](const char* typed, const QVariant& stored, bool found) {
            QTest::newRow(qPrintable(QString::fromUtf8(typed) + QStringLiteral(" in ") + stored.toString()))
                << QString::fromUtf8(typed) << stored << found;
        };
        row("creme", QStringLiteral("Crème Fraîche"), true);
        row("FRAICHE", QStringLiteral("Crème Fraîche"), true);
        row("CRÈME", QStringLiteral("creme brulee"), true);
        row("café", QStringLiteral("CAFE"), true);
        row("cafe", QStringLiteral("Café au lait"), true); // the accent as a mark of its own
        // The capital ẞ and the small ß are the same letter but for case, and the text is found in
        // the middle of the word. A match does not have to begin where the value begins.
        row("STRAẞE", QStringLiteral("Hauptstraße"), true);
        row("soap", QStringLiteral("Dish SOAP"), true);
        row("soap", QStringLiteral("Soaps & Crème"), true);
        row("é", QStringLiteral("Élan"), true);
        row("Øl", QStringLiteral("øl"), true);
        // In Unicode ø is a letter of its own and does not come apart into an o and an accent. It
        // matches its capital, as the row above shows, but not a plain o.
        row("ø", QStringLiteral("Olive"), false);
        row("crème", QStringLiteral("Crepe"), false);
        row("dish", QStringLiteral("Soap"), false);
        // The typed text has to lie within the stored one and not the other way round, so a longer
        // search text does not find a shorter value.
        row("soaps", QStringLiteral("soap"), false);
        row("soap", QVariant(), false);
    }

    void searchIgnoresCaseAndAccents()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, found);
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        // snip_contains is not a function of SQLite itself. It exists on connections the engine
        // has opened, so the statement uses the engine's connection and could not run in the
        // shell.
        Statement select(database->connection(), QStringLiteral("SELECT snip_contains(?1, ?2, ?3)"));
        // The first argument must already be folded with searchFold(), while the stored value is
        // passed as it is. The null in between stands for a field without a value: it must neither
        // match nor hide a match in the value after it.
        select.bind(1, textmatch::searchFold(typed)).bind(2, QVariant()).bind(3, stored);
        QVERIFY(select.step());
        QCOMPARE(select.integer(0) == 1, found);
        // A value of its own is found as well as among others.
        Statement alone(database->connection(), QStringLiteral("SELECT snip_contains(?1, ?2)"));
        alone.bind(1, textmatch::searchFold(typed)).bind(2, stored);
        QVERIFY(alone.step());
        QCOMPARE(alone.integer(0) == 1, found);
    }

    // "stored" includes the record added before the transaction, so 2 means that the one inside
    // was kept and 1 that it was taken back.
    void transactionEnds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("stored");
        QTest::newRow("commit") << "commit" << 2;
        QTest::newRow("rollback") << "rollback" << 1;
        QTest::newRow("left unended") << "scope" << 1;
    }

    // Ends a transaction in one of three ways and counts what is left, through the recordset and
    // through a connection of its own. In the third way the object goes out of scope without being
    // ended, which has to roll back.
    void transactionEnds()
    {
        QFETCH(QString, ending);
        QFETCH(int, stored);
        const QString path = newPath(QStringLiteral(".shl"));
        auto rs =
            createDataFile(path, DataFileKind::ShoppingList)->openRecordset(QStringLiteral("Shopping List"));
        addValue(*rs, QStringLiteral("Item"), QStringLiteral("Before"));
        {
            Transaction transaction(*rs->database());
            addValue(*rs, QStringLiteral("Item"), QStringLiteral("Inside"));
            // The recordset works on the same connection as the transaction, so it sees the record
            // before the commit.
            QCOMPARE(rs->value(QStringLiteral("Item")).toString(), QStringLiteral("Inside"));
            if (ending == QLatin1String("commit"))
                transaction.commit();
            else if (ending == QLatin1String("rollback"))
                transaction.rollback();
            // Once ended, a transaction accepts neither a commit nor a rollback. This is checked
            // before it goes out of scope, and its destructor then has nothing left to undo.
            if (ending != QLatin1String("scope")) {
                QCOMPARE(errorNumberOf([&] { transaction.commit(); }), 3034);
                QCOMPARE(errorNumberOf([&] { transaction.rollback(); }), 3034);
            }
        }
        // Reads the list of records anew, since after a rollback the recordset would still know of
        // the record added inside.
        rs->Requery();
        QCOMPARE(rs->RecordCount(), stored);
        rs->MoveLast();
        QCOMPARE(rs->value(QStringLiteral("Item")).toString(),
                 stored == 2 ? QStringLiteral("Inside") : QStringLiteral("Before"));
        QCOMPARE(Database::open(path)->openRecordset(QStringLiteral("Shopping List"))->RecordCount(), stored);
    }

    void marksForManyKeys_data()
    {
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<bool>("stored");
        QList<qint64> odd;
        // The odd keys from 1 to 1301, which is 651 of them. With the even ones left out, a mark
        // that lands on a neighbouring record is noticed.
        for (qint64 key = 1; key <= 1301; key += 2)
            odd.append(key); // more than one list of keys, the last one filled up
        QTest::newRow("one key") << QList<qint64>{7} << true;
        QTest::newRow("651 keys") << odd << true;
        // The file holds 1400 records, so 5000 is missing. It stands between stored keys, so the
        // ones before it must not stay marked and the one after it must not be marked either.
        QTest::newRow("a key not stored") << QList<qint64>{2, 4, 5000, 6} << false;
    }

    // Marks set for a list of keys land on those records alone, or on none when one is missing.
    void marksForManyKeys()
    {
        // Sets one value for a whole list of keys and then reads all the records to see which
        // carry the mark. They come in key order, so the keys of a row have to ascend to compare
        // equal.
        QFETCH(QList<qint64>, keys);
        QFETCH(bool, stored);
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        database->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1400) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "SELECT 'B', 'P' || i, 'C', 5000, '2027-01-01 00:00:00', 1, 0 FROM n"));
        {
            BatchedWrites marks(database, couponsTable(), inUseField);
            // A missing key is reported by the result and not thrown, so a caller must look at the
            // result. A write to that key alone does throw, as the next check shows, and the batch
            // can still be committed after both.
            QCOMPARE(marks.trySetValuesOfKeys(std::vector<qint64>(keys.begin(), keys.end()), {true}), stored);
            if (!stored)
                QCOMPARE(errorNumberOf([&] { marks.setValue(5000, true); }), 3167);
            marks.commit();
        }
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        QList<qint64> marked;
        for (rs->MoveFirst(); !rs->eof(); rs->MoveNext()) {
            if (rs->value(inUseField).toBool())
                marked.append(rs->currentKey());
        }
        QCOMPARE(marked, stored ? keys : QList<qint64>{});
    }

    void batchOnAFullDisk_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("noted"); // for Undo
        // A small cache spills changed pages into the log before the commit.
        for (const bool noted : {false, true}) {
            const char* suffix = noted ? ", noted for Undo" : "";
            QTest::addRow("marks of many keys spill%s", suffix) << "keys" << noted;
            QTest::addRow("marks one by one spill%s", suffix) << "one by one" << noted;
            QTest::addRow("the commit%s", suffix) << "commit" << noted;
        }
    }

    // The disk fills while a batch writes, and SQLite rolls the batch's transaction back on its
    // own: the failure is the full disk, from that write, from every later one and from the
    // commit, also once there is room again, since the changes since the last commit are lost.
    // What was committed before stays, and is all that Undo takes back.
    void batchOnAFullDisk()
    {
        QFETCH(QString, failing);
        QFETCH(bool, noted);
        fullDisk::install();
        const auto restore = qScopeGuard([] { fullDisk::setFull(false); });
        constexpr int stored = 3000;
        const QString path = newPath();
        // The 75 characters of comment make each record larger, so the 3000 records spread over
        // more pages than the small cache set below can hold.
        createDataFile(path, DataFileKind::Coupon)
            ->execute(QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                          "\"In Use\", Comments) SELECT 'B' || i, 'P', 'C', 5000, '2027-01-01 00:00:00', 1, "
                          "0, printf('%.75c', 'x') FROM n")
                          .arg(stored));
        auto database = Database::open(path); // the log begins empty
        database->execute(QStringLiteral("PRAGMA cache_size = 10"));
        ChangeLog log(couponsTable());
        std::optional<ChangeRecorder> recorder;
        if (noted)
            recorder.emplace(*database, log);
        BatchedWrites marks(database, couponsTable(), QStringLiteral("In Use"), std::chrono::hours(1));
        // Record 1 is marked and committed. Record 2 is marked with the disk not yet full but is
        // still pending, so it must be lost with the transaction. This is why the file shows
        // record 1 alone at the end.
        marks.setValue(1, true);
        marks.commitPending();
        marks.setValue(2, true);
        fullDisk::setFull(true, true);
        // Reaches the full disk in the way the row names: at the commit of a single pending mark,
        // within one write for 3000 keys, or during single writes from record 3 on, as 1 and 2 are
        // already marked.
        const int failure = errorNumberOf([&] {
            if (failing == QLatin1String("commit")) {
                marks.commitPending();
            } else if (failing == QLatin1String("keys")) {
                std::vector<qint64> keys(stored);
                std::iota(keys.begin(), keys.end(), 1);
                marks.trySetValuesOfKeys(keys, {true});
            } else {
                for (qint64 key = 3; key <= stored; ++key)
                    marks.setValue(key, true);
            }
        });
        QCOMPARE(failure, int(EngineError::DiskFull));
        // SQLite reports 1 here when no transaction is open. The batch has not ended its own, so
        // this shows that SQLite did.
        QCOMPARE(sqlite3_get_autocommit(database->connection()), 1); // rolled back by SQLite
        fullDisk::setFull(false);
        // There is room again, yet the batch keeps refusing. If it went on in a new transaction,
        // the caller would believe that the lost marks were stored along with the later ones.
        QCOMPARE(errorNumberOf([&] { marks.setValue(stored, true); }), int(EngineError::DiskFull));
        QCOMPARE(errorNumberOf([&] {
                     marks.trySetValuesOfKeys({4, 5}, {true});
                 }),
                 int(EngineError::DiskFull));
        QCOMPARE(errorNumberOf([&] { marks.commit(); }), int(EngineError::DiskFull));
        QCOMPARE(shell(path, QStringLiteral("SELECT group_concat(ID) FROM Coupons WHERE \"In Use\"")),
                 QStringLiteral("1"));
        if (!noted)
            return;
        // The recorder is detached before the log is sealed and undone, the order followed by the
        // other tests of the log. The log then holds the one committed mark, and undoing it leaves
        // no record in use.
        recorder.reset();
        log.seal();
        QCOMPARE(log.size(), 1);
        QVERIFY(log.undo(*database));
        QCOMPARE(shell(path, QStringLiteral("SELECT count(*) FROM Coupons WHERE \"In Use\"")),
                 QStringLiteral("0"));
    }

    // What a transaction wrote and then rolled back is not taken back by Undo; what a later write
    // stored is.
    void rolledBackWritesAreNotUndone()
    {
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        for (const char* brand : {"A", "B"})
            addCoupon(*rs, {QLatin1String(brand), QStringLiteral("P"), QStringLiteral("C")});
        // Lists key and brand, as in "1A 2B", so one comparison shows both which records exist and
        // whether they kept their keys.
        const QString all = QStringLiteral("SELECT group_concat(ID || Brand, ' ') FROM Coupons");
        ChangeLog log(couponsTable());
        {
            const ChangeRecorder recorder(*database, log);
            {
                Transaction transaction(*database);
                // Deletes A inside the transaction and takes it back. The recorder has seen this
                // deletion, so it has to drop the note again when the transaction is rolled back.
                rs->MoveFirst();
                rs->Delete();
                transaction.rollback();
            }
            // The recordset still has A as deleted, though the rollback brought it back. It is
            // read anew before MoveLast() goes to B, whose deletion is the one change the log may
            // hold.
            rs->Requery();
            rs->MoveLast();
            rs->Delete();
        }
        log.seal();
        QCOMPARE(log.size(), 1);
        QCOMPARE(shell(path, all), QStringLiteral("1A"));
        QVERIFY(log.undo(*database));
        // The deleted record returns under its old key 2, not under a new one.
        QCOMPARE(shell(path, all), QStringLiteral("1A 2B"));
    }

    // A record a command writes more than once comes back as it was before the first write; one
    // it changed and then deleted comes back whole, with the values it had first.
    void recordWrittenTwiceIsUndoneToWhatItWas()
    {
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        database->execute(
            QStringLiteral("INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                           "\"In Use\") VALUES ('A', 'P', 'C', 5000, '2027-01-01 00:00:00', 3, 1), "
                           "('B', 'P', 'C', 5000, '2027-01-01 00:00:00', 2, 0), "
                           "('C', 'P', 'C', 5000, '2027-01-01 00:00:00', 4, 0)"));
        const QString all =
            QStringLiteral("SELECT group_concat(ID || Brand || Quantity || \"In Use\", ' ') FROM "
                           "Coupons");
        const QString before = shell(path, all);
        ChangeLog log(couponsTable());
        {
            const ChangeRecorder recorder(*database, log);
            // The values in the calls below follow the order of this list: {2, false} means
            // quantity 2 and not in use.
            BatchedWrites writes(database, couponsTable(), {QStringLiteral("Quantity"), inUseField});
            writes.setValues(1, {2, false});
            writes.setValues(1, {1, false});
            writes.setValues(2, {1, false});
            writes.deleteRecord(2);
            writes.setValues(3, {5, false});
            writes.setValues(3, {4, false}); // back to its quantity
            writes.commit();
        }
        log.seal();
        // Three records were written, but record 3 went from 4 to 5 and back to 4, so it does not
        // count as changed. Record 1 ends as "1A10" and record 2 is gone; Undo brings back "1A31
        // 2B20 3C40".
        QCOMPARE(log.size(), 2);
        QCOMPARE(shell(path, all), QStringLiteral("1A10 3C40"));
        QVERIFY(log.undo(*database));
        QCOMPARE(shell(path, all), before);
    }

    // "setup" runs before the recorder is attached and "cleanup" after it is detached. "noted" is
    // the number of records in the log, and "complete" tells whether the log can be trusted to
    // undo everything. The enumeration is passed as an int and cast back in the test.
    void statementNotedAsSQLiteLeftIt_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("throughRecorder");
        QTest::addColumn<int>("onFailure");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("noted");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("cleanup");
        const int undone = int(ChangeRecorder::OnFailure::Undone);
        const int kept = int(ChangeRecorder::OnFailure::KeptWhenCheckFails);
        // Record 4500 of 5000 holds the largest quantity: one more breaks its check.
        const QString raise = QStringLiteral("UPDATE Coupons SET Quantity = Quantity + 1");
        const QString raiseOrFail = QStringLiteral("UPDATE OR FAIL Coupons SET Quantity = Quantity + 1");
        // The quantities are 1, 2 and 3 in turn, apart from record 4500. 4 - 2 is 2 again, so the
        // 1667 records with quantity 2 are written but not changed. That leaves 5000 - 1667 = 3333
        // to note.
        QTest::newRow("an update") << QString()
                                   << QStringLiteral("UPDATE Coupons SET Quantity = 4 - Quantity") << true
                                   << undone << false << false << 3333 << true << QString();
        for (const bool inTransaction : {false, true}) {
            const char* where = inTransaction ? "in a transaction" : "on its own";
            // A plain UPDATE that breaks a check is undone by SQLite as a whole, though a
            // transaction round it stays open. Nothing is changed, so nothing is noted, and the
            // log is still complete.
            QTest::addRow("an update stopped by a check, %s", where)
                << QString() << raise << true << undone << inTransaction << true << 0 << true << QString();
            // With OR FAIL, SQLite stops at the failing record but keeps what it changed before.
            // The update goes in key order and stops at 4500, so 4499 records are changed and have
            // to be noted although the statement failed.
            QTest::addRow("an OR FAIL update stopped by a check, %s", where)
                << QString() << raiseOrFail << true << kept << inTransaction << true << 4499 << true
                << QString();
        }
        // abs() of the lowest 64-bit integer fails, as its positive value does not exist. That is
        // no broken check, so the recorder cannot tell what SQLite kept. The log has to call
        // itself incomplete instead of guessing.
        QTest::newRow("a failure SQLite does not say it undoes")
            << QString()
            << QStringLiteral("UPDATE Coupons SET Quantity = CASE WHEN ID = 4500 THEN "
                              "abs(-9223372036854775807 - 1) ELSE Quantity + 1 END")
            << true << undone << true << true << 0 << false << QString();
        QTest::newRow("deletions, keys and all")
            << QString() << QStringLiteral("DELETE FROM Coupons WHERE Quantity = 2") << true << undone
            << false << false << 1667 << true << QString();
        // The temporary table has the same name as the one logged. Its deletions must not be
        // noted, so the recorder has to look at the schema as well as the table name.
        QTest::newRow("a table of another schema")
            << QStringLiteral("CREATE TEMP TABLE Coupons AS SELECT * FROM main.Coupons")
            << QStringLiteral("DELETE FROM temp.Coupons") << true << undone << false << false << 0 << true
            << QStringLiteral("DROP TABLE temp.Coupons");
        QTest::newRow("another table") << QStringLiteral("CREATE TABLE Kept AS SELECT * FROM Coupons")
                                       << QStringLiteral("DELETE FROM Kept") << true << undone << false
                                       << false << 0 << true << QStringLiteral("DROP TABLE Kept");
        // The statement changes Quantity, and the trigger then changes In Use of the same record.
        // The record is noted, but the log counts as incomplete because of the write the trigger
        // added.
        QTest::newRow("a write a trigger makes")
            << QStringLiteral("CREATE TEMP TRIGGER Marking AFTER UPDATE OF Quantity ON main.Coupons BEGIN "
                              "UPDATE Coupons SET \"In Use\" = 1 - \"In Use\" WHERE ID = new.ID; END")
            << QStringLiteral("UPDATE Coupons SET Quantity = 3 WHERE ID = 1") << true << undone << false
            << false << 1 << false << QStringLiteral("DROP TRIGGER Marking");
        // Notes belong to a record by its key, so a change of the key cannot be noted as a change
        // of values. The log is marked incomplete instead.
        QTest::newRow("a record given a new key")
            << QString() << QStringLiteral("UPDATE Coupons SET ID = 6000 WHERE ID = 1") << true << undone
            << false << false << 0 << false << QString();
        // The statement goes straight to the database while a recorder is attached. The recorder
        // notices that something was written but has no old values, so nothing is noted and the
        // log is incomplete.
        QTest::newRow("a write past the recorder")
            << QString() << QStringLiteral("UPDATE Coupons SET Quantity = 3 WHERE ID = 1") << false << undone
            << false << false << 0 << false << QString();
    }

    // The recorder notes what a statement changed as SQLite left it: a failed statement's changes
    // when SQLite kept them, none when it undid them, and an incomplete log where that is not
    // known. Undo then takes the file back to where it was.
    void statementNotedAsSQLiteLeftIt()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(bool, throughRecorder);
        QFETCH(int, onFailure);
        QFETCH(bool, inTransaction);
        QFETCH(bool, fails);
        QFETCH(int, noted);
        QFETCH(bool, complete);
        QFETCH(QString, cleanup);
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        // Record 4500 starts at 32767, and the others at 1 + i % 3. Quantity 2 belongs to the keys
        // with i % 3 = 1, which is 1667 of the 5000.
        database->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "SELECT 'B' || (i % 7), 'P', 'C', 5000, '2027-01-01 00:00:00', "
            "CASE WHEN i = 4500 THEN 32767 ELSE 1 + i % 3 END, i % 2 FROM n"));
        if (!setup.isEmpty())
            database->execute(setup);
        const QString contents = QStringLiteral(
            "SELECT group_concat(ID || ' ' || Brand || Quantity || \"In Use\", ',') FROM Coupons");
        const QString before = shell(path, contents);
        ChangeLog log(couponsTable());
        bool failed = false;
        {
            const ChangeRecorder recorder(*database, log);
            // An optional holds the transaction so that it is begun only for the rows that ask for
            // one and still lives beyond the if. It is declared after the recorder and therefore
            // ends before it.
            std::optional<Transaction> transaction;
            if (inTransaction)
                transaction.emplace(*database);
            try {
                if (throughRecorder)
                    runOnCoupons(*database, sql, ChangeRecorder::OnFailure(onFailure));
                else
                    database->execute(sql);
            } catch (const EngineError&) {
                failed = true;
            }
            // Commits even after a failed statement, since the failure left the transaction open.
            // For the OR FAIL row this is what stores the 4499 changes.
            if (transaction)
                transaction->commit();
        }
        QCOMPARE(failed, fails);
        if (!cleanup.isEmpty())
            database->execute(cleanup);
        log.seal();
        QCOMPARE(log.isComplete(), complete);
        QCOMPARE(log.size(), noted);
        // An incomplete log does not know everything that changed, so there is no earlier state it
        // could be expected to bring back.
        if (!complete)
            return;
        QVERIFY(log.undo(*database));
        QCOMPARE(shell(path, contents), before);
    }

    // A statement that SQLite answers by rolling the whole transaction back takes the notes of the
    // transaction with it, also when a write of its own follows before the transaction's end.
    void transactionRolledBackBySQLiteIsNotNoted()
    {
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        database->execute(QStringLiteral(
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "VALUES ('A', 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0), "
            "('B', 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0), "
            "('C', 'P', 'C', 5000, '2027-01-01 00:00:00', 32767, 0)"));
        const QString all = QStringLiteral("SELECT group_concat(ID || Brand || Quantity, ' ') FROM Coupons");
        const QString before = shell(path, all);
        // Runs a statement through the recorder with the promise that a failure leaves nothing of
        // it behind.
        const auto noted = [&](const char* sql) {
            runOnCoupons(*database, QLatin1String(sql), ChangeRecorder::OnFailure::Undone);
        };
        ChangeLog log(couponsTable());
        {
            const ChangeRecorder recorder(*database, log);
            Transaction transaction(*database);
            noted("UPDATE Coupons SET Quantity = 2 WHERE ID = 1");
            // Record 3 already holds 32767, so one more breaks its check. OR ROLLBACK makes SQLite
            // end the whole transaction, which also takes back the change to record 1 made just
            // before.
            QVERIFY(errorNumberOf([&] { noted("UPDATE OR ROLLBACK Coupons SET Quantity = Quantity + 1"); }) !=
                    0);
            QCOMPARE(sqlite3_get_autocommit(database->connection()), 1);
            // With no transaction open any more, this change is stored at once. The Transaction
            // object is still alive and must not take it back when it goes out of scope. The log
            // then holds record 2 alone.
            noted("UPDATE Coupons SET Quantity = 5 WHERE ID = 2");
        }
        log.seal();
        QCOMPARE(log.size(), 1);
        QCOMPARE(shell(path, all), QStringLiteral("1A1 2B5 3C32767"));
        QVERIFY(log.undo(*database));
        QCOMPARE(shell(path, all), before);
    }

    // One value for a list of keys fails at the second record when the field is unique: the first
    // stays set, and Undo takes it back.
    void failedListOfKeysIsUndoneAsFarAsItWrote()
    {
        const QString path = newPath(QStringLiteral(".shl"));
        auto list = numberedList(path, 1200);
        const std::shared_ptr<Database> database = list->database();
        const QString items =
            QStringLiteral("SELECT group_concat(\"Item#\" || Item, ',') FROM \"Shopping List\"");
        const QString before = shell(path, items);
        ChangeLog log(shoppingListTable());
        {
            const ChangeRecorder recorder(*database, log);
            BatchedWrites names(database, shoppingListTable(), QStringLiteral("Item"));
            std::vector<qint64> keys(1100);
            std::iota(keys.begin(), keys.end(), 1);
            // Record 1 takes the name Tea, and record 2 is refused because the name exists by
            // then. A result of false therefore does not mean that nothing was written: with a
            // missing key no mark stays, but here the first write does, and commit() stores it.
            QVERIFY(!names.trySetValuesOfKeys(keys, {QStringLiteral("Tea")}));
            names.commit();
        }
        QCOMPARE(shell(path, QStringLiteral(
                                 "SELECT group_concat(\"Item#\") FROM \"Shopping List\" WHERE Item = 'Tea'")),
                 QStringLiteral("1"));
        log.seal();
        QVERIFY(log.isComplete());
        QCOMPARE(log.size(), 1);
        QVERIFY(log.undo(*database));
        QCOMPARE(shell(path, items), before);
    }

    // A recorder attached over another sets it aside until it detaches; once the last has
    // detached, writes are noted by none.
    void recorderOverAnotherSetsItAside()
    {
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        database->execute(QStringLiteral(
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "VALUES ('A', 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0), "
            "('B', 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0)"));
        // Marks one record through a batch of its own, so each call is a finished write that the
        // recorder attached at that moment can note.
        const auto mark = [&](qint64 key) {
            BatchedWrites marks(database, couponsTable(), inUseField);
            marks.setValue(key, true);
            marks.commit();
        };
        ChangeLog outer(couponsTable());
        ChangeLog inner(couponsTable());
        {
            const ChangeRecorder outerRecorder(*database, outer);
            {
                const ChangeRecorder innerRecorder(*database, inner);
                mark(1);
            }
            mark(2);
        }
        mark(1); // no recorder is left to note it
        outer.seal();
        inner.seal();
        QCOMPARE(inner.size(), 1);
        // The inner log saw the one write made while it was attached and is complete. The outer
        // one noted record 2 but missed the write to record 1 made under the inner recorder, so it
        // must say that it is incomplete.
        QVERIFY(inner.isComplete());
        QCOMPARE(outer.size(), 1); // record 2's mark
        QVERIFY(!outer.isComplete());
    }

    // A write on the connection made past the recordset (a command's batched marks) shows in its
    // current record at the next read, and an edit of that record stores.
    void currentRecordFollowsOtherWritesOnTheConnection()
    {
        auto database = createDataFile(newPath(), DataFileKind::Coupon);
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        for (const char* product : {"Soap", "Tea"})
            addCoupon(*rs, {QStringLiteral("Acme"), QLatin1String(product), QStringLiteral("Bath")});
        // Makes the second coupon current and reads it, so that its values are in memory before
        // the batch changes the record behind the recordset's back.
        rs->moveTo(1);
        QCOMPARE(rs->value(inUseField), QVariant(false));
        {
            BatchedWrites marks(database, couponsTable(), inUseField);
            marks.setValue(rs->currentKey(), true);
            marks.commit();
        }
        QCOMPARE(rs->value(inUseField), QVariant(true));
        // Edit() has to start from the record as the batch left it. With the values read earlier,
        // Update() would take the new mark for a change by others and refuse with 3197, or set the
        // mark back.
        rs->Edit();
        rs->setValue(QStringLiteral("Product"), QStringLiteral("Green Tea"));
        rs->Update();
        QCOMPARE(rs->value(QStringLiteral("Product")).toString(), QStringLiteral("Green Tea"));
        QCOMPARE(rs->value(inUseField), QVariant(true));
    }

    // Other people's new records are invisible until Requery(), as the recordset works with the
    // keys it has read. A deletion shows sooner: the next read of that record fails with 3167,
    // without a Requery().
    void recordsOfOthersAppearAfterRequery()
    {
        const QString path = newPath(QStringLiteral(".shl"));
        auto mine =
            createDataFile(path, DataFileKind::ShoppingList)->openRecordset(QStringLiteral("Shopping List"));
        auto theirs = Database::open(path)->openRecordset(QStringLiteral("Shopping List"));
        addValue(*theirs, QStringLiteral("Item"), QStringLiteral("Milk"));
        QCOMPARE(mine->RecordCount(), 0);
        mine->Requery();
        QCOMPARE(mine->RecordCount(), 1);
        theirs->Delete();
        QCOMPARE(errorNumberOf([&] { mine->value(QStringLiteral("Item")); }), 3167);
    }

    // Two programs on one file: an edit stores only over the record as it was read, so a change
    // made meanwhile by the other is kept and reported (3197) instead of overwritten.
    void editOfARecordOthersChanged()
    {
        const QString path = newPath();
        auto mine = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        addCoupon(*mine, {QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap")});
        auto theirs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        // This read puts the record as it stands now into memory, before the other connection
        // changes it. The refusal below depends on that order.
        QCOMPARE(mine->value(QStringLiteral("Product")).toString(), QStringLiteral("Soap"));
        theirs->Edit();
        // Comparing without regard to letter case would take this for no change, and the edit
        // would overwrite it. The comparison of the old values has to be exact.
        theirs->setValue(QStringLiteral("Product"), QStringLiteral("SOAP")); // a change of letter case only
        theirs->Update();

        mine->Edit();
        mine->setValue(QStringLiteral("Comments"), QStringLiteral("mine"));
        QCOMPARE(errorNumberOf([&] { mine->Update(); }), 3197);
        // After the refusal the edit is still open and has to be cancelled. Reading then shows the
        // other program's SOAP, and the comment that was refused is gone.
        mine->CancelUpdate();
        QCOMPARE(mine->value(QStringLiteral("Product")).toString(), QStringLiteral("SOAP"));
        QVERIFY(mine->value(QStringLiteral("Comments")).toString().isEmpty());

        mine->Edit(); // read anew: now the edit stores
        mine->setValue(QStringLiteral("Comments"), QStringLiteral("mine"));
        mine->Update();
        theirs->Requery();
        QCOMPARE(theirs->value(QStringLiteral("Product")).toString(), QStringLiteral("SOAP"));
        QCOMPARE(theirs->value(QStringLiteral("Comments")).toString(), QStringLiteral("mine"));

        mine->Edit();
        mine->setValue(QStringLiteral("Comments"), QStringLiteral("again"));
        // Here the record is deleted while the edit is open. That gives 3167, as there is nothing
        // left to store over, and not the 3197 of a changed record.
        theirs->Delete();
        QCOMPARE(errorNumberOf([&] { mine->Update(); }), 3167);
    }

    // After an edit refused as changed by others, reading the records anew keeps that record
    // current, as it now stands, so the user sees what was kept; one deleted since gives way to
    // the record now in its place. Among coupons of one brand, past a block of the keyset.
    void requeryAfterARefusedEdit_data()
    {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("since");
        QTest::addColumn<qint64>("currentKey");
        // "edited" is a position counted from 0 and "currentKey" a key counted from 1, so position
        // 4500 holds key 4501. When that record is deleted, key 4502 takes its place.
        QTest::newRow("changed by others") << 4500 << "" << qint64(4501);
        QTest::newRow("deleted since") << 4500 << "deleted" << qint64(4502);
        // Position 4999 holds key 5000, the last one. Nothing follows it, so the record before it,
        // key 4999, becomes current.
        QTest::newRow("the last, deleted since") << 4999 << "deleted" << qint64(4999);
        // Moving to another record ends the memory of the refused edit, so Requery() begins at the
        // first record, as usual. A new Edit() does the same in the row below, even when it is
        // cancelled.
        QTest::newRow("moved on since") << 4500 << "moved" << qint64(1);
        QTest::newRow("edited again since") << 4500 << "edited" << qint64(1);
    }

    // Has an edit refused, does what the row names, and checks which record is current after
    // Requery(). The coupons are identical but for their keys and comments, so the key is what
    // tells them apart.
    void requeryAfterARefusedEdit()
    {
        QFETCH(int, edited);
        QFETCH(QString, since);
        QFETCH(qint64, currentKey);
        const QString path = newPath();
        auto mine = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        for (int i = 0; i < 5000; ++i)
            addCoupon(*mine, {QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap")});
        auto theirs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        mine->moveTo(edited);
        // Besides checking the comment, this read fixes the values that the later Update()
        // compares with. It has to come before the change made through the other connection.
        QVERIFY(mine->value(QStringLiteral("Comments")).toString().isEmpty()); // read before their change
        theirs->moveTo(edited);
        theirs->Edit();
        theirs->setValue(QStringLiteral("Comments"), QStringLiteral("theirs"));
        theirs->Update();
        mine->Edit();
        mine->setValue(QStringLiteral("Comments"), QStringLiteral("mine"));
        QCOMPARE(errorNumberOf([&] { mine->Update(); }), 3197);

        // The other recordset is still on the record it has just changed, so this deletes the very
        // record whose edit was refused.
        if (since == QLatin1String("deleted"))
            theirs->Delete();
        if (since == QLatin1String("moved"))
            mine->MoveNext();
        if (since == QLatin1String("edited")) {
            mine->Edit();
            mine->CancelUpdate();
        }
        mine->Requery();
        QCOMPARE(mine->currentKey(), currentKey);
        QCOMPARE(mine->RecordCount(), since == QLatin1String("deleted") ? 4999 : 5000);
        if (since.isEmpty())
            QCOMPARE(mine->value(QStringLiteral("Comments")).toString(), QStringLiteral("theirs"));
    }

    // The log is taken into the file every few saves, so the data file itself stays nearly
    // complete while it is open (should the disk fill before it is closed).
    void logIsCheckpointedWhileOpen()
    {
        const QString path = newPath();
        auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
        // In this mode SQLite writes changes to the log first, and the data file grows only when
        // the log is taken in. The size before the saves is therefore enough to tell whether that
        // happened while the file was open.
        const qint64 emptySize = QFileInfo(path).size();
        for (int i = 0; i < 40; ++i)
            addCoupon(*rs,
                      {QStringLiteral("Brand %1").arg(i), QStringLiteral("Soap"), QStringLiteral("Soap")});
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).exists());
        QVERIFY2(QFileInfo(path).size() > emptySize, "the data file took in none of the 40 saves");
    }

    // Closing the file takes the log in and removes the side files: the data file alone is
    // complete and may be copied.
    void closingLeavesTheDataFileAlone()
    {
        // The inner block closes every connection to the file at its end. Within it the log must
        // exist, even after one of the two recordsets has been closed.
        const QString path = newPath();
        {
            auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
            addCoupon(*rs, {QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap")});
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
            auto other = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
            other->Close(); // another of our connections closing leaves the log to the last one
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        }
        // SQLite takes in the log and deletes both side files when the last connection closes
        // properly. The shell opens the file after these checks, since it could create or remove
        // such files itself.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
        QCOMPARE(shell(path, QStringLiteral("SELECT Brand FROM Coupons")), QStringLiteral("Acme"));
    }

    // Closing says whether the file took the log in: on a full disk the last records stay in the
    // log beside it, which the next opening takes in.
    void closeTellsWhetherTheLogStays()
    {
        fullDisk::install();
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        // The records can still be added, as the five found after reopening show. What fails is
        // taking them into the data file when it is closed.
        fullDisk::setFull(true);
        for (int i = 0; i < 5; ++i)
            addCoupon(*rs,
                      {QStringLiteral("Brand %1").arg(i), QStringLiteral("Soap"), QStringLiteral("Soap")});
        // The recordset shares the connection, so it is closed first. Closing the database can
        // then really end the connection and report what became of the log.
        rs->Close();
        const Database::Closed full = database->close();
        // There is room again before the results are compared. QCOMPARE leaves the test on a
        // failure, and the tests after it would otherwise run on a full disk.
        fullDisk::setFull(false);
        QCOMPARE(full, Database::Closed::LogKept);
        QVERIFY(QFileInfo::exists(Database::logFileName(path)));

        database = Database::open(path);
        QCOMPARE(database->openRecordset(QStringLiteral("Coupons"))->RecordCount(), 5);
        // With room on the disk, the same close takes in the log that the first one had to leave,
        // and the file is complete with its five records.
        QCOMPARE(database->close(), Database::Closed::Complete);
        QVERIFY(!QFileInfo::exists(Database::logFileName(path)));
        QCOMPARE(shell(path, QStringLiteral("SELECT count(*) FROM Coupons")), QStringLiteral("5"));
    }

    void filesNotOurs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("error");
        QTest::newRow("random bytes")
            << QByteArray::fromHex("8f3ac2d19e77b0014c5de2aa90fe1234").repeated(512) << 3343;
        // SQLite itself accepts a file of no bytes as a new, empty database. The engine has to
        // refuse it by a check of its own.
        QTest::newRow("empty file") << QByteArray() << 3343;
        QTest::newRow("text file") << QByteArray("Milk\nBread\nEggs\n") << 3343;
        // "sqlite" and "damaged" are not written to the file as they stand. They tell the test to
        // make a file in another way; the other rows hold the very bytes to write.
        QTest::newRow("another program's database") << QByteArray("sqlite") << 3343;
        QTest::newRow("damaged database") << QByteArray("damaged") << 3343;
    }

    void filesNotOurs()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        const QString path = newPath();
        if (content == "sqlite") {
            // This is a sound SQLite file and even has a table named Coupons, so neither the
            // format nor the table name is enough for the engine to accept a file as its own.
            QVERIFY(shell(path, QStringLiteral("CREATE TABLE Coupons (x)")).isEmpty());
        } else if (content == "damaged") {
            // The result is not kept, so the connection is closed again before the bytes of the
            // file are overwritten below.
            createDataFile(path, DataFileKind::Coupon);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Leaves the first 40 bytes as they are, among them the text by which SQLite knows its
            // files, and spoils the 4000 after them. The file still looks like a database at its
            // beginning, so the damage has to be found further in.
            file.seek(40);
            file.write(QByteArray(4000, '\x5a'));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(errorNumberOf([&] { Database::open(path); }), error);
    }

    // A folder in place of a file and a file locked by someone else give different numbers, and
    // once the lock is gone the same call succeeds.
    void folderAndLockedFile()
    {
        QCOMPARE(errorNumberOf([&] { Database::open(m_dir.path()); }), 3051);
        const QString path = newPath();
        createDataFile(path, DataFileKind::Coupon);
        sqlite3* other = nullptr;
        // Opened through SQLite directly, so that the lock is held by a connection the engine
        // knows nothing of, as that of another program would be.
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM Coupons;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(errorNumberOf([&] { Database::open(path)->openRecordset(QStringLiteral("Coupons")); }),
                 3260);
        // The rollback brings the deleted records back. It does not free the file, since in the
        // exclusive locking mode the lock is held until the connection is closed, so the close is
        // needed before the last check.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(errorNumberOf([&] { Database::open(path)->openRecordset(QStringLiteral("Coupons")); }), 0);
    }

    // A coupon file is valid but has no Brands table. Opening the file succeeds, and the error
    // comes from asking for the table.
    void missingTable()
    {
        const QString path = newPath();
        createDataFile(path, DataFileKind::Coupon);
        QCOMPARE(errorNumberOf([&] { Database::open(path)->openRecordset(QStringLiteral("Brands")); }), 3078);
    }

    // The sqlite3 shell, a process of its own, holds the file open with a record stored and one
    // inserted in a transaction it has not committed; here an edit is begun and not stored. The copy
    // holds what was stored, and neither of the others.
    void copyWhileAnotherProgramWrites()
    {
        const QString path = newPath();
        auto database = createDataFile(path, DataFileKind::Coupon);
        database->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "SELECT 'Brand ' || i, 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0 FROM n"));
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        rs->MoveFirst();
        rs->Edit();
        // Changes the record in the recordset's memory only, as Update() is not called. The copy
        // must therefore still hold "Brand 1", which is checked below.
        rs->setValue(QStringLiteral("Brand"), QStringLiteral("Edited, not stored"));

        const QString insert = QStringLiteral(
            "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
            "VALUES ('%1', 'P', 'C', 5000, '2027-01-01 00:00:00', 1, 0);\n");
        QProcess other;
        other.start(QStringLiteral("sqlite3"), {path});
        QVERIFY(other.waitForStarted());
        // The shell commits the first record at once, as no transaction is open, and holds the
        // second in one. It answers "ready" after it has run both inserts, so waiting for that
        // word makes sure the copy is made in exactly this state.
        other.write((insert.arg(QStringLiteral("Shell stored")) + QStringLiteral("BEGIN;\n") +
                     insert.arg(QStringLiteral("Shell pending")) + QStringLiteral("SELECT 'ready';\n"))
                        .toUtf8());
        QVERIFY(other.waitForReadyRead());
        QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));

        const QString copy = m_dir.filePath(QStringLiteral("copy.cpn"));
        saveCopy(*database, copy);
        // The commit comes after the copy is finished. The original then counts 5002 records and
        // the copy 5001, so the pending record was missing for the right reason and not because
        // its insert had failed.
        other.write("COMMIT;\n.quit\n");
        QVERIFY(other.waitForFinished());
        rs->CancelUpdate();

        verifyCopy(copy, DataFileKind::Coupon);
        QCOMPARE(shell(copy, QStringLiteral("SELECT count(*), count(DISTINCT Brand) FROM Coupons")),
                 QStringLiteral("5001|5001"));
        QCOMPARE(shell(copy, QStringLiteral("SELECT Brand FROM Coupons WHERE ID IN (1, 5001)")),
                 QStringLiteral("Brand 1\nShell stored"));
        QCOMPARE(shell(path, QStringLiteral("SELECT count(*) FROM Coupons")), QStringLiteral("5002"));
        // The copy is written under another name first; no such partial file may be left in the
        // folder.
        QVERIFY(partFiles(m_dir.path()).isEmpty());
    }

    // A folder no one may create files in, even the superuser, and a disk that fills up during the
    // copy: an earlier file of the name stays as it was, and no part of the copy is left.
    void failedCopyLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("folder"); // empty for the test's own folder
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<int>("error");
        QTest::newRow("folder that cannot be written") << QStringLiteral("/proc") << false << 3051;
        QTest::newRow("disk full") << QString() << true << 3026;
    }

    void failedCopyLeavesTheTargetAsItWas()
    {
        QFETCH(QString, folder);
        QFETCH(bool, diskFull);
        QFETCH(int, error);
        // The list gives its database away and is gone after this line. The connection stays open
        // because the returned pointer shares it.
        auto database = numberedList(newPath(QStringLiteral(".shl")), 5000)->database();
        if (folder.isEmpty())
            folder = m_dir.path();
        const QString target = QDir(folder).filePath(QStringLiteral("earlier copy.shl"));
        const QByteArray earlier("an earlier copy");
        // In the folder that cannot be written, the earlier file could not be created, so the test
        // makes sure the target does not exist. For the full disk it writes one, with the disk
        // still free, to see whether it survives.
        if (!diskFull) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        fullDisk::install();
        fullDisk::setFull(diskFull);
        // Several checks follow that may leave the test early, and the guard frees the disk in
        // each case.
        const auto notFull = qScopeGuard([] { fullDisk::setFull(false); });
        QCOMPARE(errorNumberOf([&] { saveCopy(*database, target); }), error);
        QVERIFY(partFiles(folder).isEmpty());
        if (!diskFull) {
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        // The old bytes must still be there, which rules out a copy that writes straight over the
        // target and fails halfway.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }
};

// Builds a main() with a QCoreApplication, so the tests run without a display. The class is
// declared in a source file, so the code moc generates for it has to be included here, after the
// declaration.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
