#include "../data/copy_checks.h"
#include "../data/engine_fixture.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "jet/jet_reader.h"
#include "jet_files.h"
#include "support/file_modes.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QtEndian>
#include <sqlite3.h>

namespace {

const QString title = QStringLiteral("Convert File");
constexpr int bulkCoupons = 20000; // past a scan's block of 4,096, and past Jet 4's inline page map

// A row of a Jet file and the reason the conversion leaves it out, empty for one it converts.
struct JetRow
{
    QVariantList values;
    QString refusal;
};

// Coupons as files other tools edited may hold them, and the last ones the checks let through.
QList<JetRow> awkwardCoupons()
{
    return {
        {{1, "Ålpenhof", "Nut Bar", "Snacks", "Candy", "0.35", QDate(1998, 6, 12), 2, QVariant(),
          "accented: Grünwald café crème, euro € sign", true},
         {}},
        {{2, "O'Malley's", "Oat Flakes", "Breakfast", "Cereal", "1.00",
          QDateTime({2001, 12, 31}, {23, 59, 59}), 1, "Binder 1", "quote \" comma , semicolon ; tab\tend",
          false},
         {}},
        {{3, "Generic", "Soap", "Household", QVariant(), "-12.3456", QVariant(), -5, "Drawer", QVariant(),
          false},
         "Please enter the coupon's value!"},
        {{4, "", "Empty-string brand", "X", "", "922337203685477.5807", QDateTime({1899, 12, 30}, {12, 0}),
          32767, "", "", true},
         "The Brand Name must be entered!"},
        // Longer than 256 bytes, which Jet 3 finds its fields in with a jump table.
        {{5, "Long row " + QString(31, 'B'), QString(40, 'P'), QString(30, 'C'), QString(20, 'S'), "99.99",
          QDateTime({1997, 1, 1}, {6, 30}), 12, QString(20, 'L'), QString(75, u'Ç'), true},
         {}},
        {{6, "Acme", "Bath Soap", "Household", "", "0.50", QVariant(), 1, "", "", false},
         "Please enter a valid expiration date!"},
        {{7, "Acme", "Shampoo", "Household", "", "0.75", QDate(2027, 6, 30), 0, "", "", false},
         "You must have at least one coupon!"},
        {{8, QString(45, 'W'), "Wide brand", "Snacks", "", "0.10", QDate(2027, 6, 30), 1, "", "", false},
         "The text is too long for the field 'Brand', which holds at most 40 characters."},
        {{9, "Costly", "Yacht", "Snacks", "", "900000000000.0003", QDate(2027, 6, 30), 1, "", "", false},
         "The amount 900000000000.0003 cannot be stored exactly in the field 'Value'."},
        // Before Jet's day 0 the whole days count back and the time of day forward.
        {{10, "Before day 0", "Antique", "Breakfast", "", "0.0001", QDateTime({1899, 12, 29}, {6, 0}), 1, "",
          "", false},
         {}},
        // A fraction of a second is cut off and never moves the date, on either side of day 0.
        {{11, "Last second", "Night Owl Tea", "Household", "", "0.25",
          QDateTime({2030, 1, 1}, {23, 59, 59, 600}), 1, "", "", false},
         {}},
        {{12, "Late before day 0", "Antique Clock", "Household", "", "0.25",
          QDateTime({1899, 12, 29}, {23, 59, 59, 600}), 1, "", "", false},
         {}},
        {{13, "Long before day 0", "Heirloom", "Household", "", "0.25",
          QDateTime({1850, 3, 1}, {18, 45, 30, 750}), 1, "", "", false},
         {}},
        {{14, "Just past midnight", "Early Bird", "Household", "", "0.25",
          QDateTime({2030, 1, 1}, {0, 0, 0, 600}), 1, "", "", false},
         {}},
        // Amounts past what the file holds, or than a double holds to the ten-thousandth, told with
        // every digit the Jet file holds.
        {{15, "Priceless", "Crown", "Household", "", "922337203685477.5807", QDate(2027, 6, 30), 1, "", "",
          false},
         "The value \"922337203685477.5807\" cannot be stored in the field 'Value', which holds an amount "
         "between -922,337,203,685,477 and 922,337,203,685,477."},
        {{16, "At the limit", "Orb", "Household", "", "922337203685477.0000", QDate(2027, 6, 30), 1, "", "",
          false},
         "The value \"922337203685477.0000\" cannot be stored in the field 'Value', which holds an amount "
         "between -922,337,203,685,477 and 922,337,203,685,477."},
        {{17, "Below the limit", "Sceptre", "Household", "", "922337203685476.9999", QDate(2027, 6, 30), 1,
          "", "", false},
         "The amount 922337203685476.9999 cannot be stored exactly in the field 'Value'."},
    };
}

// The coupon file's table: the awkward coupons, then `bulk` that pass; a brand column wider than
// ours, as another tool may have made it.
JetTestTable couponTable(int bulk)
{
    JetTestTable table{"Coupons", jetCouponColumns(50), {}};
    for (const JetRow& row : awkwardCoupons())
        table.rows.append(row.values);
    table.rows += jetBulkCoupons(bulk, static_cast<int>(table.rows.size()) + 1);
    return table;
}

// Shopping list items and pick-list values, with the reason each refused one is left out.
const QList<std::pair<QString, QString>> shoppingItems{
    {"Milk", {}},      {"Crème fraîche", {}},
    {"Snacks", {}},    {"SNACKS", "Duplicate Entry!"},
    {"breakfast", {}}, {"CRÈME FRAÎCHE", "Duplicate Entry!"}};

struct PickList
{
    QString table;
    QString field;
    int length; // in the Jet file
    QList<std::pair<QVariant, QString>> values;
};

QList<PickList> pickLists()
{
    return {{"Brands", "Brand", 50, {{"Ålpenhof", {}}, {"O'Malley's", {}}, {"ålpenhof", "Duplicate Entry!"}}},
            {"Products",
             "Product",
             60,
             {{"Nut Bar", {}},
              {QString(55, 'P'),
               "The text is too long for the field 'Product', which holds at most 50 characters."}}},
            {"Categories", "Category", 30, {{"Snacks", {}}, {"Breakfast", {}}, {"Household", {}}}},
            {"SubCategories",
             "SubCategory",
             20,
             {{"Candy", {}}, {"", "The field 'SubCategory' cannot be left empty."}}},
            {"Locations",
             "Location",
             20,
             {{"Binder 1", {}}, {QVariant(), "The field 'Location' must have a value."}}}};
}

JetTestTable shoppingTable()
{
    QVariantList items;
    for (const auto& [item, refusal] : shoppingItems)
        items.append(item);
    return jetListTable("Shopping List", "Item#", "Item", 50, items);
}

QList<JetTestTable> jetPickListTables()
{
    QList<JetTestTable> tables;
    for (const PickList& list : pickLists()) {
        QVariantList values;
        for (const auto& [value, refusal] : list.values)
            values.append(value);
        tables.append(jetListTable(list.table, "ID", list.field, list.length, values));
    }
    return tables;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void cutFile(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(size));
}

void writeAt(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives a Jet 3 file of jetwrite.py another sort order and code page. The header keeps them under
// a mask of RC4 output, which stays as it is: each byte is changed by what it is to change by.
void setJet3Header(const QString& path, quint16 sortOrder, quint16 codePage)
{
    constexpr qint64 at = 0x3a;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    QByteArray bytes = file.read(4);
    const quint16 written[] = {0x409, 1252};
    const quint16 wanted[] = {sortOrder, codePage};
    for (int i = 0; i < 2; ++i) {
        bytes[2 * i] = static_cast<char>(bytes[2 * i] ^ ((written[i] ^ wanted[i]) & 0xff));
        bytes[2 * i + 1] = static_cast<char>(bytes[2 * i + 1] ^ ((written[i] ^ wanted[i]) >> 8));
    }
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), qint64(4));
}

qint64 pageSize(int version)
{
    return version == 3 ? 2048 : 4096;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A value as our file stores it: texts, whole numbers (ten-thousandths for an amount, 0 or 1 for a
// Yes/No value) and dates as "2027-06-30 14:30:00".
QVariant fileValue(const JetTestColumn& column, const QVariant& value)
{
    const QVariant read = jetReadValue(column, value);
    if (read.isNull())
        return {};
    if (column.type == QLatin1String("datetime"))
        return read.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (column.type == QLatin1String("text"))
        return read;
    return read.toLongLong();
}

// Every record of a table of one of our files, its automatic number left out.
QList<QVariantList> storedRecords(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8().constData(),
                       -1, &s, nullptr);
    QList<QVariantList> records;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QVariantList values;
        for (int c = 1; c < sqlite3_column_count(s); ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                values.append(QVariant());
                break;
            case SQLITE_INTEGER:
                values.append(qlonglong(sqlite3_column_int64(s, c)));
                break;
            default:
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
            }
        }
        records.append(values);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return records;
}

// The records of a Jet table our file is to hold, as it stores them, in their order.
QList<QVariantList> expectedRecords(const JetTestTable& table, const QStringList& refusals)
{
    QList<QVariantList> records;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        if (r < refusals.size() && !refusals[r].isEmpty())
            continue;
        QVariantList values;
        for (qsizetype c = 1; c < table.columns.size(); ++c)
            values.append(fileValue(table.columns[c], table.rows[r][c]));
        records.append(values);
    }
    return records;
}

// "Coupons, record 3: reason" for each refused row.
QStringList refusalLines(const JetTestTable& table, const QStringList& refusals, bool withValue)
{
    QStringList lines;
    for (qsizetype r = 0; r < refusals.size(); ++r) {
        if (refusals[r].isEmpty())
            continue;
        const QString value =
            withValue ? QStringLiteral(" (\"%1\")").arg(table.rows[r][1].toString()) : QString();
        lines.append(
            QStringLiteral("%1, record %2%3: %4").arg(table.name).arg(r + 1).arg(value, refusals[r]));
    }
    return lines;
}

// What the reader says of the coupons' table of the awkward coupons when it finds `read` of them.
QString couponsRead(qsizetype read)
{
    return QStringLiteral("The file is damaged: the table Coupons holds %1 of its %2 records.")
        .arg(read)
        .arg(awkwardCoupons().size());
}

QString formatName(int version)
{
    return QStringLiteral("Jet %1").arg(version);
}

} // namespace

class TestJetConversion : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

    // File > Open of the Jet file `name`, a `kind` ("coupon file" ...), converted into
    // "<name> (converted)": the refused records listed, the new file opened with `opened`.
    void convertOnOpen(MainWindowFixture& f, const QString& name, const QString& kind, int version,
                       const QString& counted, const QStringList& refused, const QString& opened)
    {
        const QFileInfo file(name);
        const QString newName =
            QStringLiteral("%1 (converted).%2").arg(file.completeBaseName(), file.suffix());
        f.dialogs.expectOpenFile(f.filePath(name));
        f.dialogs.expectQuestion(
            QStringLiteral("%1 is a %2 in the %3 format of earlier versions.\rConvert it into a "
                           "new file? The file itself stays as it is.")
                .arg(name, kind, formatName(version)),
            title, true);
        f.dialogs.expectSaveFile(f.filePath(newName));
        f.dialogs.expectProgress(QStringLiteral("Converting %1...").arg(name), title);
        if (!refused.isEmpty()) {
            f.dialogs.expectChoice(
                QStringLiteral("%1 of %2 can be converted. %3 records are refused and will not "
                               "be in the new file:\r")
                        .arg(counted, name)
                        .arg(refused.size()) +
                    refused.join(QLatin1Char('\r')),
                title, {QStringLiteral("Convert ") + counted}, 0);
        }
        f.dialogs.expectMessage(QStringLiteral("%1 converted into %2: %3.").arg(name, newName, counted),
                                title);
        f.dialogs.expectMessage(opened);
        f.trigger(QStringLiteral("mnuFileOpen"));
        QString offered; // by the last save form
        for (const ScriptedDialogs::Prompt& prompt : f.dialogs.prompts()) {
            if (prompt.kind == ScriptedDialogs::Kind::SaveFile)
                offered = prompt.title;
        }
        QCOMPARE(offered, f.filePath(newName));
    }

    // The folder holds the files it held, the Jet file `name` its bytes, and nothing is bound.
    static void checkUntouched(MainWindowFixture& f, const QStringList& files, const QString& name,
                               const QByteArray& bytes)
    {
        QCOMPARE(filesIn(f.filePath(QString())), files);
        QCOMPARE(fileBytes(f.filePath(name)), bytes);
        QVERIFY(!f.window().state().GotCFile);
        QVERIFY(!f.window().state().GotSFile);
        QVERIFY(!f.window().state().GotFields);
    }

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void readsEveryValueExactly_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("Jet 3") << 3;
        QTest::newRow("Jet 4") << 4;
    }

    // Text in code page 1252 (Jet 3) and UTF-16 (Jet 4), amounts to four decimals, dates with
    // their time of day, whole numbers, Yes/No values, and null apart from empty text: value
    // for value as written, in every table.
    void readsEveryValueExactly()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.mdb"));
        const QList<JetTestTable> tables =
            QList<JetTestTable>{couponTable(bulkCoupons), shoppingTable()} + jetPickListTables();
        QVERIFY(writeJetFile(path, version, tables));
        const QByteArray written = fileBytes(path);
        QCOMPARE(jetFormatOf(written), version == 3 ? JetFormat::Jet3 : JetFormat::Jet4);

        const JetReader reader(path);
        QCOMPARE(reader.format(), version == 3 ? JetFormat::Jet3 : JetFormat::Jet4);
        QStringList names;
        for (const JetTestTable& table : tables)
            names.append(table.name);
        QCOMPARE(reader.tableNames(), names);
        const QHash<QString, int> typeCodes{{"bool", 1},  {"int", 3},      {"long", 4},
                                            {"money", 5}, {"datetime", 8}, {"text", 10}};
        for (const JetTestTable& table : tables) {
            QStringList columns;
            const std::vector<JetColumn> read = reader.columns(table.name);
            QCOMPARE(read.size(), static_cast<size_t>(table.columns.size()));
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                QCOMPARE(read[static_cast<size_t>(c)].name, table.columns[c].name);
                QCOMPARE(read[static_cast<size_t>(c)].type, typeCodes.value(table.columns[c].type));
                columns.append(table.columns[c].name);
            }
            QCOMPARE(reader.recordCount(table.name), qint64(table.rows.size()));
            qsizetype r = 0;
            reader.readRecords(table.name, columns, [&](const QVariantList& values) {
                for (qsizetype c = 0; c < values.size(); ++c) {
                    const QVariant expected = jetReadValue(table.columns[c], table.rows[r][c]);
                    if (values[c].typeId() != expected.typeId() || values[c] != expected) {
                        qWarning() << table.name << "record" << r + 1 << table.columns[c].name << values[c]
                                   << "expected" << expected;
                        return false;
                    }
                }
                ++r;
                return true;
            });
            QCOMPARE(r, table.rows.size());
        }
        QCOMPARE(fileBytes(path), written);
    }

    void refusesDamagedOrForeignFiles_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("cut"); // bytes left; -1 for a file of another kind
        QTest::addColumn<int>("at");  // where `written` goes over the file's bytes, -1 for nowhere
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        for (const int version : {3, 4}) {
            const int page = static_cast<int>(pageSize(version));
            const QByteArray name = formatName(version).toLatin1();
            QTest::newRow(name + ", cut within a page") << version << 7 * page + 100 << -1 << QByteArray()
                                                        << 3049 << "The file is damaged: it is cut short.";
            QTest::newRow(name + ", first page only")
                << version << page << -1 << QByteArray() << 3049 << "The file is damaged: it is cut short.";
            // Header, page map, the catalog's and the coupons' definitions, the catalog's records.
            QTest::newRow(name + ", records cut off")
                << version << 5 * page << -1 << QByteArray() << 3049 << couponsRead(0);
            // The page of page maps lists where its records begin after a header of 10 or 14 bytes;
            // a record ends where the one before it begins. The first three made to begin at 0 leave
            // the second, the catalog's map, empty, which libmdb read from a null pointer.
            QTest::newRow(name + ", the catalog's page map empty")
                << version << 6 * page << page + (version == 3 ? 10 : 14) << QByteArray(6, '\0') << 3049
                << "The file is damaged: its list of tables cannot be read.";
            // The page maps are records of 5 bytes and a bitmap of 128 (Jet 3) or 64 bytes; the second
            // one, the catalog's, made to begin 1 to 4 bytes before the first: a map of bits too short
            // to hold even the number of its first page, its bitmap's last bytes.
            const int firstMap = page - (version == 3 ? 133 : 69);
            for (int bytes = 1; bytes <= 4; ++bytes) {
                QByteArray start(2, '\0');
                qToLittleEndian<quint16>(firstMap - bytes, start.data());
                QTest::newRow(name + ", the catalog's page map of " + QByteArray::number(bytes) +
                              (bytes == 1 ? " byte" : " bytes"))
                    << version << 6 * page << page + (version == 3 ? 12 : 16) << start << 3049
                    << "The file is damaged: its list of tables cannot be read.";
            }
        }
        // The first coupon ends the coupons' page: the offsets of its texts, their count and its null
        // flags. The high byte of its first text's offset, five bytes from the end, made to point
        // past the page, where the reader took the value's address from before it looked.
        QTest::newRow("Jet 4, a text that begins past its page")
            << 4 << 6 * 4096 << 6 * 4096 - 5 << QByteArray("\xce") << 3049
            << "The file is damaged: a record of the table Coupons is cut short.";
        // The offset where the first coupon's brand ends is the one before the first text's: a byte
        // before it in Jet 3, two in Jet 4. Made larger, the brand begins on the page and ends past
        // it; libmdb passes over such a record, which leaves the table a record short.
        QTest::newRow("Jet 3, a text that runs past its page")
            << 3 << 6 * 2048 << 6 * 2048 - 5 << QByteArray("\xff") << 3049
            << couponsRead(awkwardCoupons().size() - 1);
        QTest::newRow("Jet 4, a text that runs past its page")
            << 4 << 6 * 4096 << 6 * 4096 - 7 << QByteArray("\x0f") << 3049
            << couponsRead(awkwardCoupons().size() - 1);
        QTest::newRow("an SQLite file") << 4 << -1 << -1 << QByteArray() << 3343
                                        << "The file is not a database of the Jet 3 or Jet 4 format.";
    }

    // A damaged file is refused, however far it reads, and so is a file of another kind.
    void refusesDamagedOrForeignFiles()
    {
        QFETCH(int, version);
        QFETCH(int, cut);
        QFETCH(int, at);
        QFETCH(QByteArray, written);
        QFETCH(int, number);
        QFETCH(QString, description);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("coupons.mdb"));
        if (cut < 0) {
            Database::create(path)->createTable(couponsTable());
        } else {
            QVERIFY(writeJetFile(path, version, {couponTable(0)}));
            QCOMPARE(QFileInfo(path).size(), qint64(6 * pageSize(version)));
            cutFile(path, cut);
            if (at >= 0)
                writeAt(path, at, written);
        }
        try {
            const JetReader reader(path);
            const QStringList columns{"Brand", "Value", "Expiration"};
            for (const QString& table : reader.tableNames())
                reader.readRecords(table, columns, [](const QVariantList&) { return true; });
            QFAIL("The file was read");
        } catch (const EngineError& error) {
            QCOMPARE(error.number(), number);
            QCOMPARE(error.description(), description);
        }
    }

    void convertsOnOpen_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("version");
        // Each locale once, the formats taking turns.
        int version = 3;
        for (const char* locale : {"en_US", "en_GB", "de_DE", "ja_JP"}) {
            QTest::newRow(QStringLiteral("%1, Jet %2").arg(QLatin1String(locale)).arg(version).toLatin1())
                << QString::fromLatin1(locale) << version;
            version = 7 - version;
        }
    }

    // A field list, a coupon file and a shopping list of the Jet format, opened from the File menu
    // in any locale: each converted into a new file holding every record the checks let through,
    // value for value, the others listed; the Jet files stay as they were. The search then finds
    // the converted coupons.
    void convertsOnOpen()
    {
        QFETCH(QString, locale);
        QFETCH(int, version);
        const LocaleScope scope(locale);
        MainWindowFixture f;
        const JetTestTable coupons = couponTable(bulkCoupons);
        const JetTestTable items = shoppingTable();
        const QList<JetTestTable> lists = jetPickListTables();
        // Beside a temporary table Access left, which the conversion passes over.
        QVERIFY(writeJetFile(f.filePath("coupons.cpn"), version,
                             {coupons, jetListTable("~TMPCLP42", "ID", "Note", 20, {"scratch"})}));
        QVERIFY(writeJetFile(f.filePath("list.lst"), version, {items}));
        QVERIFY(writeJetFile(f.filePath("fields.fld"), version, lists));
        QHash<QString, QByteArray> written;
        for (const char* name : {"coupons.cpn", "list.lst", "fields.fld"}) {
            written.insert(name, fileBytes(f.filePath(name)));
            QVERIFY(QFile::setPermissions(f.filePath(name), QFile::ReadOwner | QFile::ReadGroup));
        }
        f.start();

        QStringList couponRefusals;
        for (const JetRow& row : awkwardCoupons())
            couponRefusals.append(row.refusal);
        QStringList itemRefusals;
        for (const auto& [item, refusal] : shoppingItems)
            itemRefusals.append(refusal);
        QStringList listRefusals;
        QList<QStringList> refusalsByList;
        qsizetype values = 0;
        const QList<PickList> picks = pickLists();
        for (qsizetype i = 0; i < lists.size(); ++i) {
            QStringList refusals;
            for (const auto& [value, refusal] : picks[i].values)
                refusals.append(refusal);
            refusalsByList.append(refusals);
            listRefusals += refusalLines(lists[i], refusals, true);
            values += refusals.count(QString());
        }

        convertOnOpen(f, "fields.fld", "field list", version,
                      QStringLiteral("%1 pick-list values").arg(values), listRefusals,
                      "Fields List Database Opened");
        const qsizetype couponsConverted = couponRefusals.count(QString()) + bulkCoupons;
        convertOnOpen(f, "coupons.cpn", "coupon file", version,
                      QStringLiteral("%1 coupons").arg(couponsConverted),
                      refusalLines(coupons, couponRefusals, false), "Coupon Database opened");
        convertOnOpen(f, "list.lst", "shopping list", version, "4 list items",
                      refusalLines(items, itemRefusals, true), "Shopping List Database opened");

        QCOMPARE(storedRecords(f.filePath("coupons (converted).cpn"), "Coupons"),
                 expectedRecords(coupons, couponRefusals));
        QCOMPARE(storedRecords(f.filePath("list (converted).lst"), "Shopping List"),
                 expectedRecords(items, itemRefusals));
        for (qsizetype i = 0; i < lists.size(); ++i)
            QCOMPARE(storedRecords(f.filePath("fields (converted).fld"), lists[i].name),
                     expectedRecords(lists[i], refusalsByList[i]));
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(fileBytes(f.filePath(it.key())), it.value());
        QCOMPARE(f.window().state().numcoupons, couponsConverted);
        QCOMPARE(f.widget<QLineEdit>("txtAutoload")->text(), f.filePath("fields (converted).fld"));

        f.dialogs.expectMessage("Coupon search completed", "Search", Dialogs::Icon::Information);
        f.trigger("mnuFileGoShopping");
        QStringList lines;
        for (const QString& line : f.queryLines())
            lines.append(line.section(QLatin1Char('$'), 0, 0)); // amounts and dates by locale
        // The coupons of the list's categories, the marked Ålpenhof left out, the list's letter case
        // and accents kept.
        QCOMPARE(lines.mid(2),
                 (QStringList{"[ ]MILK", "[ ]CRÈME FRAÎCHE", "[ ]SNACKS", "[ ]BREAKFAST",
                              "  O'MALLEY'S..OAT FLAKES.........", "  BEFORE DAY .ANTIQUE............", "",
                              "Total coupons located: 2", "Total Savings: "}));
    }

    void convertedFileTakesTheModeOfTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 077") << 077 << 0600;
    }

    // The converted file is a new file of the user's, with the mode the umask gives, whatever the
    // mode of the Jet file it came from; the logs the window makes beside it take the same.
    void convertedFileTakesTheModeOfTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        MainWindowFixture f;
        QVERIFY(writeJetFile(f.filePath("list.shl"), 4,
                             {jetListTable("Shopping List", "Item#", "Item", 50, {"Milk", "Tea", "Crème"})}));
        QVERIFY(QFile::setPermissions(f.filePath("list.shl"), QFile::ReadOwner | QFile::ReadGroup));
        const UmaskScope umask(static_cast<mode_t>(mask));
        f.start();
        convertOnOpen(f, "list.shl", "shopping list", 4, "3 list items", {}, "Shopping List Database opened");
        QCOMPARE(fileMode(f.filePath("list (converted).shl")), mode);
        QCOMPARE(fileMode(f.filePath("list (converted).shl-wal")), mode);
        QCOMPARE(fileMode(f.filePath("list.shl")), 0440);
        QCOMPARE(partFiles(f.filePath(QString())), QStringList());
    }

    void refusedFileWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("Jet 3, cut within a page") << "coupons.cpn" << 3 << "cut"
                                                  << "coupons.cpn is a database of the Jet 3 format, but it "
                                                     "cannot be converted.\rThe file is damaged: "
                                                     "it is cut short.";
        QTest::newRow("Jet 4, cut within a page") << "coupons.cpn" << 4 << "cut"
                                                  << "coupons.cpn is a database of the Jet 4 format, but it "
                                                     "cannot be converted.\rThe file is damaged: "
                                                     "it is cut short.";
        QTest::newRow("Jet 4, records cut off") << "coupons.cpn" << 4 << "records"
                                                << "coupons.cpn could not be converted; no file was "
                                                   "written.\r" +
                                                       couponsRead(0);
        QTest::newRow("Jet 3, a coupon table in a field list")
            << "fields.fld" << 3 << "foreign"
            << "fields.fld is a database of the Jet 3 format, but it cannot be converted.\rIt holds the "
               "table "
               "'Coupons', which a field list has not.";
        // A header whose sort order or code page no Windows has: its code page is not to be trusted.
        const QString damagedHeader = QStringLiteral("coupons.cpn is a database of the Jet 3 format, but it "
                                                     "cannot be converted.\rThe file is damaged: its first "
                                                     "page cannot be read.");
        QTest::newRow("Jet 3, header of no code page and no sort order")
            << "coupons.cpn" << 3 << "header" << damagedHeader;
        QTest::newRow("Jet 3, header of no code page") << "coupons.cpn" << 3 << "code page" << damagedHeader;
        QTest::newRow("Jet 3, header of no sort order")
            << "coupons.cpn" << 3 << "sort order" << damagedHeader;
    }

    // A damaged Jet file, or one of another kind, is refused with a message that says why, and
    // nothing is written or bound.
    void refusedFileWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(int, version);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        MainWindowFixture f;
        QVERIFY(writeJetFile(f.filePath(name), version, {couponTable(0)}));
        if (damage == QLatin1String("cut"))
            cutFile(f.filePath(name), 7 * pageSize(version) + 100);
        else if (damage == QLatin1String("records"))
            cutFile(f.filePath(name), 5 * pageSize(version));
        else if (damage == QLatin1String("header"))
            setJet3Header(f.filePath(name), 0xffff, 25694);
        else if (damage == QLatin1String("code page"))
            setJet3Header(f.filePath(name), 0x409, 25694);
        else if (damage == QLatin1String("sort order"))
            setJet3Header(f.filePath(name), 0xffff, 1252);
        const QByteArray bytes = fileBytes(f.filePath(name));
        const QStringList files = filesIn(f.filePath(QString()));
        f.start();
        f.dialogs.expectOpenFile(f.filePath(name));
        if (damage == QLatin1String("records")) {
            f.dialogs.expectQuestion(
                QStringLiteral("%1 is a coupon file in the Jet 4 format of earlier "
                               "versions.\rConvert it into a new file? The file itself stays "
                               "as it is.")
                    .arg(name),
                title, true);
            f.dialogs.expectSaveFile(f.filePath("coupons (converted).cpn"));
            f.dialogs.expectProgress("Converting coupons.cpn...", title);
        }
        f.dialogs.expectMessage(message, title, Dialogs::Icon::Warning);
        f.trigger("mnuFileOpen");
        checkUntouched(f, files, name, bytes);
    }

    void readsTextInTheCodePageOfItsHeader_data()
    {
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("brand");
        QTest::newRow("General, 1252") << 0x409 << 1252 << "Café crème";
        QTest::newRow("General, none named") << 0x409 << 0 << "Café crème";
        QTest::newRow("Russian, 1251") << 0x419 << 1251 << "Cafй crиme";
        QTest::newRow("Czech, 1250") << 0x405 << 1250 << "Café crčme";
    }

    // A Jet 3 file's text is read in the code page its header names, whatever its sort order.
    void readsTextInTheCodePageOfItsHeader()
    {
        QFETCH(int, sortOrder);
        QFETCH(int, codePage);
        QFETCH(QString, brand);
        MainWindowFixture f;
        JetTestTable coupons{"Coupons", jetCouponColumns(), jetBulkCoupons(2, 1)};
        coupons.rows[1][1] = "Café crème";
        QVERIFY(writeJetFile(f.filePath("coupons.cpn"), 3, {coupons}));
        setJet3Header(f.filePath("coupons.cpn"), static_cast<quint16>(sortOrder),
                      static_cast<quint16>(codePage));
        f.start();
        convertOnOpen(f, "coupons.cpn", "coupon file", 3, "2 coupons", {}, "Coupon Database opened");
        const QList<QVariantList> stored = storedRecords(f.filePath("coupons (converted).cpn"), "Coupons");
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][0], QVariant("Acme"));
        QCOMPARE(stored[1][0], QVariant(brand));
    }

    void tellsJetFileOfCapitalEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("tables"); // coupons, shopping or fields; cut: coupons cut short
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("renamed"); // as the message tells, empty for none
        QTest::addColumn<QString>("kind");
        QTest::newRow("coupon file") << "COUPONS.CPN" << 4 << "coupons"
                                     << "COUPONS.CPN is a coupon file in the Jet 4 format of earlier "
                                        "versions.\rA coupon file's name ends in .cpn, in lower case: "
                                        "rename it COUPONS.cpn and open it again to convert it."
                                     << "COUPONS.cpn"
                                     << "coupon file";
        QTest::newRow("shopping list") << "Trip.Shl" << 3 << "shopping"
                                       << "Trip.Shl is a shopping list in the Jet 3 format of earlier "
                                          "versions.\rA shopping list's name ends in .shl, in lower case: "
                                          "rename it Trip.shl and open it again to convert it."
                                       << "Trip.shl"
                                       << "shopping list";
        QTest::newRow("shopping list of the other ending")
            << "TRIP.LST" << 4 << "shopping"
            << "TRIP.LST is a shopping list in the Jet 4 format of earlier versions.\rA shopping list's "
               "name ends in .lst, in lower case: rename it TRIP.lst and open it again to convert it."
            << "TRIP.lst"
            << "shopping list";
        QTest::newRow("field list") << "FIELDS.FLD" << 3 << "fields"
                                    << "FIELDS.FLD is a field list in the Jet 3 format of earlier "
                                       "versions.\rA field list's name ends in .fld, in lower case: "
                                       "rename it FIELDS.fld and open it again to convert it."
                                    << "FIELDS.fld"
                                    << "field list";
        QTest::newRow("damaged") << "COUPONS.CPN" << 3 << "cut"
                                 << "COUPONS.CPN is a database of the Jet 3 format, but it cannot be "
                                    "converted.\rThe file is damaged: it is cut short."
                                 << QString() << QString();
        QTest::newRow("of another kind") << "COUPONS.CPN" << 4 << "shopping"
                                         << "COUPONS.CPN is a database of the Jet 4 format, but it cannot "
                                            "be converted.\rIt holds the table 'Shopping List', which a "
                                            "coupon file has not."
                                         << QString() << QString();
    }

    // A Jet file whose name ends as a kind's in capitals is of no kind, so nothing is bound or
    // converted, but it is told as what it is, with the way to convert it; renamed as told, it is
    // offered for conversion.
    void tellsJetFileOfCapitalEnding()
    {
        QFETCH(QString, name);
        QFETCH(int, version);
        QFETCH(QString, tables);
        QFETCH(QString, message);
        QFETCH(QString, renamed);
        QFETCH(QString, kind);
        MainWindowFixture f;
        const QList<JetTestTable> written = tables == QLatin1String("shopping") ? QList{shoppingTable()}
                                            : tables == QLatin1String("fields") ? jetPickListTables()
                                                                                : QList{couponTable(0)};
        QVERIFY(writeJetFile(f.filePath(name), version, written));
        if (tables == QLatin1String("cut"))
            cutFile(f.filePath(name), 7 * pageSize(version) + 100);
        const QByteArray bytes = fileBytes(f.filePath(name));
        const QStringList files = filesIn(f.filePath(QString()));
        f.start();
        f.dialogs.expectOpenFile(f.filePath(name));
        f.dialogs.expectMessage(message, title, Dialogs::Icon::Warning);
        f.trigger("mnuFileOpen");
        checkUntouched(f, files, name, bytes);
        if (renamed.isEmpty())
            return;
        QVERIFY(QFile::rename(f.filePath(name), f.filePath(renamed)));
        f.dialogs.expectOpenFile(f.filePath(renamed));
        f.dialogs.expectQuestion(
            QStringLiteral("%1 is a %2 in the Jet %3 format of earlier versions.\rConvert "
                           "it into a new file? The file itself stays as it is.")
                .arg(renamed, kind)
                .arg(version),
            title, false);
        f.trigger("mnuFileOpen");
        QCOMPARE(fileBytes(f.filePath(renamed)), bytes);
    }

    // A Jet file of no kind's ending is no data file of ours, as before.
    void refusesJetFileOfOtherEnding()
    {
        MainWindowFixture f;
        QVERIFY(writeJetFile(f.filePath("coupons.mdb"), 4, {couponTable(0)}));
        const QStringList files = filesIn(f.filePath(QString()));
        f.start();
        f.dialogs.expectOpenFile(f.filePath("coupons.mdb"));
        f.dialogs.expectMessage(
            "Unable to open file.\rThe file is not a Snipkeeper data file, or it is damaged.");
        f.trigger("mnuFileOpen");
        QCOMPARE(filesIn(f.filePath(QString())), files);
        QVERIFY(!f.window().state().GotCFile);
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("question") << "question";
        QTest::newRow("save form") << "save";
        QTest::newRow("progress") << "progress";
        QTest::newRow("refused records") << "refused";
        QTest::newRow("every record refused") << "all refused";
    }

    // Leaving the conversion at any step, or finding nothing to convert, leaves the folder as it was.
    void cancelWritesNothing()
    {
        QFETCH(QString, step);
        MainWindowFixture f;
        JetTestTable coupons = couponTable(1000);
        QStringList refusals;
        for (const JetRow& row : awkwardCoupons())
            refusals.append(row.refusal);
        if (step == QLatin1String("all refused")) {
            coupons.rows.clear();
            for (const JetRow& row : awkwardCoupons()) {
                if (!row.refusal.isEmpty())
                    coupons.rows.append(row.values);
            }
            refusals.removeAll(QString());
        }
        QVERIFY(writeJetFile(f.filePath("coupons.cpn"), 4, {coupons}));
        const QStringList files = filesIn(f.filePath(QString()));
        f.start();
        f.dialogs.expectOpenFile(f.filePath("coupons.cpn"));
        f.dialogs.expectQuestion(
            "coupons.cpn is a coupon file in the Jet 4 format of earlier versions.\rConvert it "
            "into a new file? The file itself stays as it is.",
            title, step != QLatin1String("question"));
        if (step != QLatin1String("question"))
            f.dialogs.expectSaveFile(step == QLatin1String("save") ? std::nullopt
                                                                   : std::optional(f.filePath("new.cpn")));
        if (step != QLatin1String("question") && step != QLatin1String("save"))
            f.dialogs.expectProgress("Converting coupons.cpn...", title,
                                     step == QLatin1String("progress") ? std::optional<qint64>(1)
                                                                       : std::nullopt);
        const QStringList lines = refusalLines(coupons, refusals, false);
        const QString convertible = QStringLiteral("%1 coupons").arg(coupons.rows.size() - lines.size());
        if (step == QLatin1String("refused"))
            f.dialogs.expectChoice(QStringLiteral("%1 of coupons.cpn can be converted. %2 records are "
                                                  "refused and will not be in the new file:\r")
                                           .arg(convertible)
                                           .arg(lines.size()) +
                                       lines.join(QLatin1Char('\r')),
                                   title, {"Convert " + convertible}, std::nullopt);
        if (step == QLatin1String("all refused"))
            f.dialogs.expectMessage(
                QStringLiteral("No record of coupons.cpn can be converted; %1 records are refused:\r")
                        .arg(lines.size()) +
                    lines.join(QLatin1Char('\r')),
                title, Dialogs::Icon::Warning);
        f.trigger("mnuFileOpen");
        QCOMPARE(filesIn(f.filePath(QString())), files);
        QVERIFY(!f.window().state().GotCFile);
    }

    void listsTheRefusedRecords_data()
    {
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("converted");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("records");
        QTest::newRow("one of each") << 1 << 1 << "1 coupon"
                                     << "1 record is";
        QTest::newRow("ten") << 10 << 2 << "2 coupons"
                             << "10 records are";
        QTest::newRow("eleven") << 11 << 1 << "1 coupon"
                                << "11 records are";
        QTest::newRow("past a block") << 600 << 3 << "3 coupons"
                                      << "600 records are";
    }

    // The records left out are listed as the CSV import lists its rows: ten of them in the
    // message, then how many more, and all of them under Show Details when there are more.
    void listsTheRefusedRecords()
    {
        QFETCH(int, refused);
        QFETCH(int, converted);
        QFETCH(QString, counted);
        QFETCH(QString, records);
        MainWindowFixture f;
        JetTestTable coupons{"Coupons", jetCouponColumns(50), {}};
        QStringList refusals;
        for (int i = 1; i <= refused + converted; ++i) {
            const bool refuse = i > converted / 2 && i <= converted / 2 + refused; // between the others
            coupons.rows.append(QVariantList{i, "Acme", "Shampoo", "Household", "", "0.75",
                                             QDate(2027, 6, 30), refuse ? 0 : 1, "", "", false});
            refusals.append(refuse ? QStringLiteral("You must have at least one coupon!") : QString());
        }
        QVERIFY(writeJetFile(f.filePath("coupons.cpn"), 4, {coupons}));
        f.start();
        const QStringList lines = refusalLines(coupons, refusals, false);
        QString listed = lines.mid(0, 10).join(QLatin1Char('\r'));
        if (refused > 10)
            listed += QStringLiteral("\r... and %1 more.").arg(refused - 10);
        f.dialogs.expectOpenFile(f.filePath("coupons.cpn"));
        f.dialogs.expectQuestion(
            "coupons.cpn is a coupon file in the Jet 4 format of earlier versions.\rConvert it "
            "into a new file? The file itself stays as it is.",
            title, true);
        f.dialogs.expectSaveFile(f.filePath("coupons (converted).cpn"));
        f.dialogs.expectProgress("Converting coupons.cpn...", title);
        f.dialogs.expectChoice(
            QStringLiteral("%1 of coupons.cpn can be converted. %2 refused and will not be in "
                           "the new file:\r%3")
                .arg(counted, records, listed),
            title, {"Convert " + counted}, 0, refused > 10 ? lines.join(QLatin1Char('\n')) : QString());
        f.dialogs.expectMessage(
            QStringLiteral("coupons.cpn converted into coupons (converted).cpn: %1.").arg(counted), title);
        f.dialogs.expectMessage("Coupon Database opened");
        f.trigger("mnuFileOpen");
        QCOMPARE(storedRecords(f.filePath("coupons (converted).cpn"), "Coupons").size(), converted);
    }

    void refusesNamesForTheNewFile_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("message");
        QTest::newRow("the Jet file")
            << "coupons.cpn"
            << "coupons.cpn could not be converted; no file was written.\r%1 is the file "
               "being read or belongs to it.";
        QTest::newRow("an open data file")
            << "open.cpn"
            << "%1 is an open data file.\rChoose another name for the new file.";
        QTest::newRow("another ending") << "coupons.txt"
                                        << "coupons.txt is no name of a coupon file: it must end in .cpn.";
    }

    // The new file never takes the place of the Jet file or of an open file, and is of the same kind.
    void refusesNamesForTheNewFile()
    {
        QFETCH(QString, newName);
        QFETCH(QString, message);
        MainWindowFixture f;
        QVERIFY(writeJetFile(f.filePath("coupons.cpn"), 3, {couponTable(0)}));
        createDataFile(f.filePath("open.cpn"), DataFileKind::Coupon);
        const QByteArray bytes = fileBytes(f.filePath("coupons.cpn"));
        f.start();
        f.openFile("open.cpn", "Coupon Database opened");
        const QStringList files = filesIn(f.filePath(QString()));
        f.dialogs.expectOpenFile(f.filePath("coupons.cpn"));
        f.dialogs.expectQuestion(
            "coupons.cpn is a coupon file in the Jet 3 format of earlier versions.\rConvert it "
            "into a new file? The file itself stays as it is.",
            title, true);
        f.dialogs.expectSaveFile(f.filePath(newName));
        f.dialogs.expectMessage(message.contains(QLatin1String("%1")) ? message.arg(f.filePath(newName))
                                                                      : message,
                                title, Dialogs::Icon::Warning);
        f.trigger("mnuFileOpen");
        QCOMPARE(filesIn(f.filePath(QString())), files);
        QCOMPARE(fileBytes(f.filePath("coupons.cpn")), bytes);
        QCOMPARE(f.window().data().datcoupons.records().database()->fileName(), f.filePath("open.cpn"));
    }
};

QTEST_MAIN(TestJetConversion)
#include "tst_jet_conversion.moc"
