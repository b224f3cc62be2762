/*
 * Tests reading and writing CSV at two levels. The lower tests hand bytes, records or cells
 * straight to the reader, the writer and the cell conversions and compare what comes back. The
 * others drive the main window: they put a CSV file into the fixture's folder, queue the dialogs
 * they expect with the answers to give, trigger a menu item by its name, and then compare the
 * table in the data file. That order matters, since the dialogs appear while the menu item runs.
 * The table is read over a separate SQLite connection, so what counts is what was committed and
 * not what the window believes.
 */
#include "../data/engine_fixture.h"
#include "csv/csv_fields.h"
#include "csv/csv_reader.h"
#include "csv/csv_writer.h"
#include "platform/date_text.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>
#include <sqlite3.h>

namespace {

using Records = QList<QStringList>;

// The column order is also the order of the stored fields that storedRecords returns, so an
// expected record can be read against this line. The line end is part of the text: an import file
// is made by appending rows directly, and the export test compares the start of the exported bytes
// with it.
const QString header = QStringLiteral(
    "Brand,Product,Category,Sub-Category,Value,Expiration,Quantity,Location,Comments,In Use\r\n");
const QString importTitle = QStringLiteral("Import Coupons");

// Opening with WriteOnly empties an existing file, so a test may write the same name again with
// new content. The bytes go out unchanged, which matters because the tests choose their line ends
// and encodings byte by byte. The destructor closes the file, so the content is complete before a
// menu item reads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// the file to exist has to check for content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every record of a table as the file stores it, each field as text ("<null>" for null), the
// automatic number left out.
Records storedRecords(const QString& path, const QString& table)
{
    // A second, read-only connection sees only committed data, so records of a store still under
    // way or rolled back do not appear here. That is what lets the tests claim that a cancelled or
    // failed import stored nothing.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // The table name stands in double quotes because "Shopping List" contains a space. Ordering by
    // rowid gives the records in the order they were added, so a comparison also checks that an
    // import keeps the order of the file.
    sqlite3_prepare_v2(db,
                       QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8().constData(),
                       -1, &s, nullptr);
    Records records;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList fields;
        // Starting at column 1 leaves out the number in column 0, so the records of two files
        // compare equal even if their numbering differs. The type is asked before the text,
        // because sqlite3_column_text may convert the value and the type is not reliable after
        // that.
        for (int c = 1; c < sqlite3_column_count(s); ++c) {
            fields.append(sqlite3_column_type(s, c) == SQLITE_NULL
                              ? QStringLiteral("<null>")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
        }
        records.append(fields);
    }
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has an open statement, and the file would stay open for the rest of the test.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return records;
}

// Coupons with what trips CSV files up: quotes, separators, line breaks, blanks at the ends,
// accents, amounts of three and four decimals, a time of day, the largest quantity, marks in use;
// every field set, as the coupon form stores them.
void addAwkwardCoupons(Recordset& rs)
{
    // The values stand in the order of CouponRow, which is not the column order of the CSV file.
    // The first coupon shows it: after the amount and the date come the location "Drawer", the
    // mark in use, the quantity 2, the sub-category "Dark" and the comment. The separators, quotes
    // and line break in it force quoting, and the third coupon needs all four decimals and a time
    // of day.
    QList<CouponRow> coupons{
        {"Café \"Noir\"", "Beans, whole; roasted", "Coffee", 0.125, QDate(2027, 6, 30), "Drawer", true, 2,
         "Dark", "two lines\nof comment, with \"quotes\""},
        {"  Über  ", "Milch", "Dairy", 1234.5, QDate(2999, 12, 31), "Kühlschrank", false, 32767, "", ""},
        {"日本ブランド", "お茶", "Tea", 0.0001, QDateTime(QDate(2027, 1, 2), QTime(14, 30)), "Wallet", false,
         1, "緑茶", "x=1+2"}};
    // Five plain coupons follow the three awkward ones, with even numbers marked in use and
    // quantities from 1 to 5. Together that makes 8, the count that the export and import messages
    // in the round-trip tests expect, so a coupon added here changes those numbers too.
    for (int i = 0; i < 5; ++i)
        coupons.append({"Acme", QStringLiteral("Soap %1").arg(i), "Soap", 0.5, QDate(2027, 3, 1 + i), "",
                        i % 2 == 0, 1 + i, "", ""});
    for (const CouponRow& coupon : coupons)
        addCoupon(rs, coupon);
}

// A data row for each of the locales, in a column "locale".
void localeRows(std::initializer_list<const char*> locales)
{
    // The column must exist before the first row is added. Each row is named after its locale, so
    // a failure report shows which locale it happened in.
    QTest::addColumn<QString>("locale");
    for (const char* locale : locales)
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// The coupons of the spreadsheet files in data/ (made by data/make_files.py), as stored.
const Records spreadsheetCoupons{
    {"Acme", "Soap", "Soap", "Bar", "2500", "2027-01-31 00:00:00", "1", "Drawer", "", "0"},
    {"Über", "Milch", "Dairy", "", "12345000", "2026-12-24 00:00:00", "2", "Kühlschrank",
     "two, parts; \"quoted\"", "1"},
    {"Acme", "Soap 2", "Soap", "", "5000", "2027-03-04 00:00:00", "3", "", "", "1"},
    {"日本ブランド", "お茶 🍵", "Tea", "", "1250", "2027-06-30 00:00:00", "12", "", "", "0"},
    {"Acme", "Soap 3", "Soap", "", "20000", "2027-04-03 00:00:00", "32767", "", "", "0"}};

// The brand, product and category columns of a coupon file, filled in, and a value of 0.5.
QByteArray couponLine(const QString& expiration, char separator = ',')
{
    // The amount follows the usual partner of the separator: a decimal comma with semicolons, a
    // decimal point otherwise. Both forms are stored as 5000, because the table keeps amounts in
    // ten-thousandths. Nothing is quoted here, so `expiration` must not contain the separator
    // itself.
    const QString value = separator == ';' ? QStringLiteral("0,5") : QStringLiteral("0.5");
    return QStringList{QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap"), value,
                       expiration}
               .join(QLatin1Char(separator))
               .toUtf8() +
           "\r\n";
}

// Gives an empty string when the program is not on the search path, which spreadsheetRoundTrip
// takes as its reason to skip.
QString sofficeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Opens `csvFile` in the spreadsheet program and saves it again as a German copy of it would:
// values separated by semicolons, amounts with a decimal comma.
bool saveAsGermanSpreadsheet(const QString& csvFile, const QString& outputDir)
{
    // The program gets a profile of its own below `outputDir`, so the locale set here applies
    // whatever the user has configured, and the user's own settings are left alone. The mkpath
    // call creates `outputDir` as well, since the profile lies inside it.
    const QString profile = outputDir + QStringLiteral("/profile");
    QDir().mkpath(profile + QStringLiteral("/user"));
    QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>de-DE</value></prop></item>
</oor:items>
)");
    // Closing writes the buffered settings to disk. The program reads them as it starts, so this
    // has to come before the process is launched.
    settings.close();
    QProcess soffice;
    // The arguments are passed as a list and not through a shell, so the blanks and brackets in
    // the filter name need no quoting, nor do blanks in the paths. Both filters state separator,
    // encoding and language outright, so the conversion does not rest on the program's defaults.
    soffice.start(sofficeProgram(),
                  {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + profile,
                   // Comma-separated UTF-8 read with English numbers and ISO dates ...
                   QStringLiteral("--infilter=CSV:44,34,76,1,,1033,false,true"),
                   // ... written separated by semicolons, in UTF-8, as the German locale shows them.
                   QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,1031"),
                   QStringLiteral("--outdir"), outputDir + QStringLiteral("/converted"), csvFile});
    // Waits up to 120,000 milliseconds, two minutes, since a first start with an empty profile can
    // be slow. The exit code is looked at only once the process has finished; a start that fails
    // or a wait that runs out gives false.
    return soffice.waitForFinished(120000) && soffice.exitCode() == 0;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a partner ending
// in "_data" runs once for each row that partner adds. The methods above the slots are helpers and
// are not run as tests. The window tests each make a fixture of their own, so no open file or
// queued dialog passes from one test or data row to the next.
class TestCsv : public QObject
{
    Q_OBJECT

    TestEnvironment env;

    // File > Import > Coupons from CSV... up to the summary, which is answered with `choice`.
    void importCoupons(MainWindowFixture& f, const QString& csvName, const QString& summary,
                       std::optional<int> choice, qsizetype good, const QString& details = QString())
    {
        // The dialogs are queued in the order the import shows them: file choice, reading
        // progress, summary, and then, if the import goes ahead, storing progress and closing
        // message. A `choice` of 0 is the index of the first button, the one that imports; no
        // value stands for Cancel. `good` is the number of rows that pass, and it also decides
        // between "coupon" and "coupons" in the texts.
        f.dialogs.expectOpenFile(f.filePath(csvName));
        f.dialogs.expectProgress(QStringLiteral("Reading %1...").arg(csvName), importTitle);
        f.dialogs.expectChoice(summary, importTitle,
                               {QStringLiteral("Import %1 coupon%2").arg(good).arg(good == 1 ? "" : "s")},
                               choice, details);
        if (choice == 0) {
            f.dialogs.expectProgress(
                QStringLiteral("Storing %1 coupon%2...").arg(good).arg(good == 1 ? "" : "s"), importTitle);
            f.dialogs.expectMessage(
                QStringLiteral("%1 coupon%2 imported from %3.").arg(good).arg(good == 1 ? "" : "s", csvName));
        }
        // The list of progress windows grows over the life of the fixture, and some tests import
        // twice with the same one. Counting before the menu item runs lets the check below ask for
        // two new windows, one for reading and one for storing.
        const qsizetype windowsBefore = f.dialogs.progressSeen().size();
        f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));
        if (choice == 0) {
            // The storing bar is full once the records are in the file, their commit included.
            const auto progress = f.dialogs.progressSeen();
            QCOMPARE(progress.size(), windowsBefore + 2);
            // The maximum is only required to be at least the number of coupons, since the bar may
            // count more steps than there are records. What must hold is that it ends exactly at
            // its maximum.
            QVERIFY(progress.last().maximum >= good);
            QCOMPARE(progress.last().last, progress.last().maximum);
        }
    }

    static void startWithNewCouponFile(MainWindowFixture& f)
    {
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
    }

    static Records storedCoupons(MainWindowFixture& f)
    {
        // The name is fixed to the one startWithNewCouponFile uses, so this suits tests whose
        // coupons go into coupons.cpn.
        return storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons"));
    }

    void exportCoupons(MainWindowFixture& f, const QString& csvName, int count)
    {
        // Unlike an import, an export is expected to show no progress window, only the file choice
        // and the closing message. The message is built with the plural, which fits the 8 and 8209
        // coupons of the callers.
        f.dialogs.expectSaveFile(f.filePath(csvName));
        f.dialogs.expectMessage(QStringLiteral("%1 coupons written to %2.").arg(count).arg(csvName));
        f.trigger(QStringLiteral("mnuFileExportCsvCoupons"));
    }

    // The original coupons in a file the window opens, exported into `csvName`.
    void openAndExportAwkwardCoupons(MainWindowFixture& f, const QString& csvName)
    {
        {
            // The inner block ends the life of the data file object and its recordset before the
            // window opens the same path, so the window finds the finished file and nobody else at
            // work in it.
            auto file = createDataFile(f.filePath(QStringLiteral("original.cpn")), DataFileKind::Coupon);
            addAwkwardCoupons(*file->openRecordset(QStringLiteral("Coupons")));
        }
        f.openFile(QStringLiteral("original.cpn"), QStringLiteral("Coupon Database opened"));
        exportCoupons(f, csvName, 8);
    }

private Q_SLOTS:
    // Each row gives the raw bytes and all that the reader should tell of them. `lines` holds the
    // line on which each record begins, which is not its number once a field contains line breaks.
    // The two flags describe the last record only; the test demands that they are false for the
    // records before it.
    void readerTakesAwkwardRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QList<qsizetype>>("lines");
        QTest::addColumn<bool>("lastUnclosed");
        QTest::addColumn<bool>("lastInvalid");
        QTest::newRow("plain") << QByteArray("a,b,c\r\nd,e,f\r\n") << ","
                               << Records{{"a", "b", "c"}, {"d", "e", "f"}} << QList<qsizetype>{1, 2} << false
                               << false;
        QTest::newRow("separator in quotes") << QByteArray("\"a,b\",c\r\n") << "," << Records{{"a,b", "c"}}
                                             << QList<qsizetype>{1} << false << false;
        // Inside quotes a doubled quote stands for one quote. The second field is the tightest
        // case: of its four quotes the outer two enclose the field and the inner two make the
        // single quote that is its value.
        QTest::newRow("doubled quotes")
            << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\r\n") << "," << Records{{"say \"hi\"", "\""}}
            << QList<qsizetype>{1} << false << false;
        QTest::newRow("line breaks in quotes")
            << QByteArray("\"one\r\ntwo\",x\r\n\"three\nfour\rfive\",y\r\nz,w") << ","
            << Records{{"one\r\ntwo", "x"}, {"three\nfour\rfive", "y"}, {"z", "w"}}
            << QList<qsizetype>{1, 3, 6} << false << false;
        // A line feed, a carriage return and the pair of them each end a record, and the pair
        // counts as one line end. Were it counted as two, files with the usual line ends would
        // show a blank record after each line.
        QTest::newRow("line feeds and carriage returns alone")
            << QByteArray("a\nb\rc\r\n") << "," << Records{{"a"}, {"b"}, {"c"}} << QList<qsizetype>{1, 2, 3}
            << false << false;
        QTest::newRow("accents") << QByteArray("Café,Über,日本\r\n") << ","
                                 << Records{{QStringLiteral("Café"), QStringLiteral("Über"),
                                             QStringLiteral("日本")}}
                                 << QList<qsizetype>{1} << false << false;
        // The literal is split after the mark because a hex escape takes as many hex digits as
        // follow it, and the B of "Brand" is one. The expected first field is plain "Brand": with
        // the mark left on it, the column name would not be recognised.
        QTest::newRow("byte-order mark, semicolons") << QByteArray("\xEF\xBB\xBF"
                                                                   "Brand;Value\r\nAcme;0,25\r\n")
                                                     << ";" << Records{{"Brand", "Value"}, {"Acme", "0,25"}}
                                                     << QList<qsizetype>{1, 2} << false << false;
        // The first line has two commas inside quotes and two semicolons outside. If the quoted
        // commas counted, the result would be a tie, which the comma wins, so this row fails
        // unless separators in quotes are ignored when the separator is chosen.
        QTest::newRow("semicolons beside commas in quotes")
            << QByteArray("\"a,b,c\";d;e\r\n1,5;2;3\r\n") << ";"
            << Records{{"a,b,c", "d", "e"}, {"1,5", "2", "3"}} << QList<qsizetype>{1, 2} << false << false;
        QTest::newRow("tabs") << QByteArray("a\tb,c\td\r\n") << "\t" << Records{{"a", "b,c", "d"}}
                              << QList<qsizetype>{1} << false << false;
        QTest::newRow("a comma wins a tie") << QByteArray("a;b,c\r\n") << "," << Records{{"a;b", "c"}}
                                            << QList<qsizetype>{1} << false << false;
        QTest::newRow("empty fields") << QByteArray("a,,\r\n,\r\n") << "," << Records{{"a", "", ""}, {"", ""}}
                                      << QList<qsizetype>{1, 2} << false << false;
        // For the reader a blank line is a record with one empty field, and it keeps its place in
        // the line numbers. Passing it over is left to the import, as importChecksEveryRow shows.
        QTest::newRow("blank line") << QByteArray("a\r\n\r\nb") << "," << Records{{"a"}, {""}, {"b"}}
                                    << QList<qsizetype>{1, 2, 3} << false << false;
        // A quote opens a quoted field only as its first character. Further in it is ordinary
        // text, so the comma after it still separates.
        QTest::newRow("quote inside an unquoted field")
            << QByteArray("ab\"c,d\r\n") << "," << Records{{"ab\"c", "d"}} << QList<qsizetype>{1} << false
            << false;
        // Text between the closing quote and the next separator is joined to the quoted part,
        // giving "abc", and the record is not flagged.
        QTest::newRow("text after the closing quote")
            << QByteArray("\"ab\"c,d\r\n") << "," << Records{{"abc", "d"}} << QList<qsizetype>{1} << false
            << false;
        QTest::newRow("quote left open")
            << QByteArray("a,b\r\nc,\"d\r\ne,f\r\n") << "," << Records{{"a", "b"}, {"c", "d\r\ne,f\r\n"}}
            << QList<qsizetype>{1, 2} << true << false;
        // A lone byte E9 is not valid UTF-8. It is read as the replacement character U+FFFD and
        // the record is flagged, so reading can go on and the caller decides what to do with the
        // file.
        QTest::newRow("not UTF-8") << QByteArray("a\r\nCaf\xE9,b\r\n") << ","
                                   << Records{{"a"}, {"Caf\uFFFD", "b"}} << QList<qsizetype>{1, 2} << false
                                   << true;
        // Only the byte-order mark before the first line is no part of the text.
        QTest::newRow("fields beginning with a zero-width no-break space")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a,b\r\n\"\xEF\xBB\xBF"
                          "c\",\xEF\xBB\xBF\r\n")
            << ","
            << Records{{QStringLiteral("\uFEFFa"), "b"},
                       {QStringLiteral("\uFEFFc"), QStringLiteral("\uFEFF")}}
            << QList<qsizetype>{1, 2} << false << false;
        // Empty input gives no record at all, not one with an empty field, and the separator is
        // then the comma.
        QTest::newRow("empty text") << QByteArray() << "," << Records{} << QList<qsizetype>{} << false
                                    << false;
    }

    void readerTakesAwkwardRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, separator);
        QFETCH(Records, records);
        QFETCH(QList<qsizetype>, lines);
        QFETCH(bool, lastUnclosed);
        QFETCH(bool, lastInvalid);
        CsvReader reader(text);
        QCOMPARE(QString(QLatin1Char(reader.separator())), separator);
        Records read;
        QList<qsizetype> readLines;
        CsvReader::Record record;
        while (reader.readRecord(record)) {
            read.append(record.fields);
            readLines.append(record.line);
            // The record has just been appended, so the two sizes are equal only at the last
            // expected record. That is how one flag in the data row covers "false before, as given
            // at the end".
            QCOMPARE(record.unclosedQuote, lastUnclosed && read.size() == records.size());
            QCOMPARE(record.invalidText, lastInvalid && read.size() == records.size());
        }
        QCOMPARE(read, records);
        QCOMPARE(readLines, lines);
        // The position is in bytes and includes a byte-order mark, so once the last record is read
        // it equals the size of the input.
        QCOMPARE(reader.position(), text.size());
    }

    // Records of random fields made of the characters CSV files stumble on read back as written,
    // with each separator; the writer quotes only where it must.
    void writtenRecordsReadBack()
    {
        // The alphabet holds all three separators, the quote, both line-end characters, blanks and
        // characters of two and three bytes in UTF-8. With fields this short, awkward characters
        // often land at the edges of a field, where quoting is decided.
        const QString alphabet = QStringLiteral("ab ,;\t\"\r\nÉü日'=-.0");
        // A fixed seed gives the same records in each run, so a failure can be repeated.
        QRandomGenerator random(17);
        for (const char separator : {',', ';', '\t'}) {
            Records records;
            QByteArray text;
            for (int r = 0; r < 300; ++r) {
                QStringList fields;
                // The first record is the header: a field of its own on each line, so the
                // separator is found in it.
                const int count = r == 0 ? 4 : 1 + random.bounded(6);
                for (int i = 0; i < count; ++i) {
                    QString field;
                    // For the header `bounded(1)` can only give 0, so its fields are h0, h1, h2
                    // and h3, with three separators between them and no rival character for the
                    // reader to choose. The other records have 1 to 6 fields of 0 to 7 characters
                    // each.
                    for (int c = random.bounded(r == 0 ? 1 : 8); c > 0; --c)
                        field += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
                    fields.append(r == 0 ? QStringLiteral("h%1").arg(i) +
                                               field.remove(QRegularExpression("[,;\t\"]"))
                                         : field);
                }
                if (fields == QStringList{QString()})
                    fields = {QStringLiteral("x")}; // a blank line is no record of one empty field
                records.append(fields);
                appendCsvRecord(text, fields, separator);
            }
            CsvReader reader(text);
            QCOMPARE(reader.separator(), separator);
            Records read;
            CsvReader::Record record;
            while (reader.readRecord(record))
                read.append(record.fields);
            QCOMPARE(read, records);
        }
        QByteArray quoted;
        // Shows the writer's rule with its default separator, the comma. Quotes are put around a
        // field holding a comma, a quote or a line break, and around one with a blank at its
        // start. A semicolon needs none here, an empty field is written as nothing, and the record
        // ends with a carriage return and a line feed.
        appendCsvRecord(quoted, {"plain", "a,b", "say \"hi\"", " lead", "two\nlines", "a;b", ""});
        QCOMPARE(quoted, QByteArray("plain,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"two\nlines\",a;b,\r\n"));
    }

    void cellsReadInEveryLocale_data() { localeRows({"en_US", "en_GB", "de_DE", "ja_JP"}); }

    // What the file's separator tells of its numbers holds in every locale; the user's own forms
    // are read as well.
    void cellsReadInEveryLocale()
    {
        QFETCH(QString, locale);
        const LocaleScope scope(locale);
        const csv::CellReader commas(',');
        const csv::CellReader semicolons(';');
        // The separator tells which mark is the decimal one: "1,234.50" in a file with commas and
        // "1.234,50" in one with semicolons are both 1234.5, and "1,125" with semicolons is 1.125,
        // not a grouped 1125. Currency signs are passed over. Text that is no number gives no
        // value, which keeps it apart from a real 0.
        const QList<std::tuple<const csv::CellReader*, QString, std::optional<double>>> numbers{
            {&commas, "0.25", 0.25},           {&commas, "1.125", 1.125},
            {&commas, "1,234.50", 1234.5},     {&commas, "-3", -3.0},
            {&commas, "$0.25", 0.25},          {&commas, "0", 0.0},
            {&semicolons, "0,25", 0.25},       {&semicolons, "1,125", 1.125},
            {&semicolons, "1.234,50", 1234.5}, {&semicolons, "0,25 €", 0.25},
            {&semicolons, "0.25", 0.25},       {&commas, "abc", std::nullopt},
            {&semicolons, "", std::nullopt},   {&commas, "1.2.3", std::nullopt}};
        // The expected amounts can all be held exactly in binary, so a plain comparison needs no
        // tolerance. The QVERIFY2 message names the cell, since one test run goes through the
        // whole list.
        for (const auto& [reader, cell, expected] : numbers)
            QVERIFY2(reader->number(cell) == expected, qPrintable(cell));
        const QLocale user;
        // Here the number is written as the user's locale writes it, whatever the separator
        // suggests. In the German row the reader for commas is given "1.234,50" and still has to
        // find 1234.5.
        QCOMPARE(commas.number(user.toString(1234.5, 'f', 2)), 1234.5);
        QCOMPARE(semicolons.number(user.toString(0.75, 'f', 2)), 0.75);

        const QDate day(2027, 6, 30);
        for (const csv::CellReader* reader : {&commas, &semicolons}) {
            // A cell without a time gives a QDate and one with a time a QDateTime, so the time of
            // day survives a round trip and plain dates do not gain one. A day that does not
            // exist, such as 30 February, gives a null value and is not moved to the next month.
            QCOMPARE(reader->date(QStringLiteral("2027-06-30")), QVariant(day));
            QCOMPARE(reader->date(QStringLiteral("2027-06-30 14:30:00")),
                     QVariant(QDateTime(day, QTime(14, 30))));
            QCOMPARE(reader->date(text::numericDate(day)), QVariant(day));
            QVERIFY(reader->date(QStringLiteral("2027-02-30")).isNull());
            QVERIFY(reader->date(QStringLiteral("soon")).isNull());
        }
        // A German spreadsheet's dates, also where the user's locale puts the month first.
        QCOMPARE(semicolons.date(QStringLiteral("30.06.2027")), QVariant(day));

        const FieldDef value = *couponsTable().field(QStringLiteral("Value"));
        // Amounts are written with a decimal point and no grouping in each of the locales, with at
        // least two decimals and more where the value needs them: 1234.5 becomes "1234.50", and
        // 0.0001 keeps its four.
        QCOMPARE(csv::fieldText(value, 1234.5), QStringLiteral("1234.50"));
        QCOMPARE(csv::fieldText(value, 0.0001), QStringLiteral("0.0001"));
        QCOMPARE(csv::fieldText(*couponsTable().field(QStringLiteral("Expiration")), QDate(2999, 12, 31)),
                 QStringLiteral("2999-12-31"));
    }

    // A mark is told only when the cell can be read in one way. The doubtful case is a single mark
    // with exactly three digits after it, which may be a decimal mark or a thousands separator;
    // the expected text is then empty and the cell has no say for the file.
    void decimalMarkOfACell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("mark"); // empty: the cell tells none
        QTest::newRow("decimal comma") << "0,25"
                                       << ",";
        QTest::newRow("decimal comma, one decimal") << "1234,5"
                                                    << ",";
        // Three digits follow the comma, as in "1,250", but no grouped number begins with a lone
        // 0, so the comma has to be the decimal mark.
        QTest::newRow("three decimals after 0") << "0,125"
                                                << ",";
        QTest::newRow("a comma that may group") << "1,250"
                                                << "";
        QTest::newRow("a point that may group") << "1.250"
                                                << "";
        QTest::newRow("decimal point") << "1234.5"
                                       << ".";
        // With two different marks the last one is the decimal mark and the other groups the
        // digits.
        QTest::newRow("grouped, decimal comma") << "1.234,50"
                                                << ",";
        QTest::newRow("grouped, decimal point") << "1,234.50"
                                                << ".";
        // A mark that appears more than once can only be grouping, and the cell holds nothing that
        // shows the decimal mark.
        QTest::newRow("grouped twice") << "1,234,567"
                                       << "";
        QTest::newRow("two decimal marks") << "1,2,5"
                                           << "";
        QTest::newRow("currency signs") << QStringLiteral("0,25 €") << ",";
        QTest::newRow("dollars") << "$0.25"
                                 << ".";
        QTest::newRow("whole") << "25"
                               << "";
        QTest::newRow("nothing before") << ",5"
                                        << "";
        QTest::newRow("nothing after") << "5,"
                                       << "";
    }

    void decimalMarkOfACell()
    {
        QFETCH(QString, cell);
        QFETCH(QString, mark);
        // A zero character means that the cell tells no mark. It is turned into an empty string so
        // that it can be compared with the empty `mark` of the data rows.
        const char told = csv::decimalMarkOf(cell);
        QCOMPARE(told == '\0' ? QString() : QString(QLatin1Char(told)), mark);
    }

    // Amounts that disagree on their decimal mark tell none: a file separated by commas then has
    // a decimal point, as it would without them.
    void amountsThatDisagreeOnTheirDecimalMark()
    {
        const LocaleScope scope(QStringLiteral("en_GB"));
        MainWindowFixture f;
        startWithNewCouponFile(f);
        writeFile(f.filePath(QStringLiteral("marks.csv")), "Brand,Product,Category,Value,Expiration\r\n"
                                                           "Acme,Soap,Soap,\"0,25\",2027-06-30\r\n"
                                                           "Acme,Soap,Soap,\"1,234.50\",2027-06-30\r\n");
        importCoupons(
            f, QStringLiteral("marks.csv"),
            QStringLiteral("1 coupon of marks.csv can be imported. 1 row is refused and will not be "
                           "imported:\rLine 2: Please enter the coupon's value!"),
            0, 1);
        QCOMPARE(storedCoupons(f), Records({{"Acme", "Soap", "Soap", "", "12345000", "2027-06-30 00:00:00",
                                             "1", "", "", "0"}}));
    }

    void importChecksEveryRow_data()
    {
        QTest::addColumn<QByteArray>("text");
        // One character more than the 40 that the field Brand holds, the smallest length that must
        // be refused.
        const QString brand41 = QString(41, QLatin1Char('B'));
        const QString commas = QStringLiteral("\uFEFF") + header +
                               "\"Café \"\"Noir\"\"\",\"Beans, whole\",Coffee,,0.75,2027-06-30,2,Drawer,"
                               "\"two lines\r\nof comment\",0\r\n"
                               "Über,Milk,Dairy,Fresh,1.125,12/31/2027,1,,,1\r\n"
                               "Acme,Soap,Soap,,0.50,2027-02-30,1,,,\r\n"
                               "Acme,Soap,Soap,,0,2027-06-30,1,,,\r\n" +
                               brand41 +
                               ",Soap,Soap,,0.50,2027-06-30,1,,,\r\n"
                               ",Soap,Soap,,0.50,2027-06-30,1,,,\r\n"
                               "Acme,Soap,Soap,,0.50,2027-06-30,40000,,,\r\n"
                               "\r\n"
                               "Acme,Soap,Soap,,\"1,234.50\",2027-06-30,1,,,\r\n"
                               "Acme,Soap,Soap,,$0.25,Jun 30 2027,3,,,yes\r\n"
                               "\"Acme,Soap,Soap,,0.50,2027-06-30,1\r\n";
        QTest::newRow("commas, decimal points") << commas.toUtf8();
        QString semicolons = commas;
        // The commas have to go first, or the decimal commas put in afterwards would become
        // semicolons too. This step also catches the commas inside "Beans, whole" and "1,234.50",
        // which is why the later replacements look for "Beans; whole" and "1;234.50".
        semicolons.replace(QLatin1Char(','), QLatin1Char(';'))
            .replace(QStringLiteral("Beans; whole"), QStringLiteral("Beans, whole"))
            .replace(QStringLiteral("0.75"), QStringLiteral("0,75"))
            .replace(QStringLiteral("1.125"), QStringLiteral("1,125"))
            .replace(QStringLiteral("1;234.50"), QStringLiteral("1.234,50"))
            .replace(QStringLiteral("$0.25"), QStringLiteral("0,25 €"))
            .replace(QStringLiteral("0.50"), QStringLiteral("0,50"));
        QTest::newRow("semicolons, decimal commas") << semicolons.toUtf8();
    }

    // Each row passes the coupon form's checks and the file's own rules, or is refused with its
    // line and reason; the good ones are stored field for field.
    void importChecksEveryRow()
    {
        QFETCH(QByteArray, text);
        MainWindowFixture f;
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        writeFile(f.filePath(QStringLiteral("awkward.csv")), text);
        // Both data rows must lead to this same summary, so the line numbers and reasons cannot
        // depend on the separator or the decimal mark. The refusals come in the order of the file,
        // each with the line its record begins on.
        importCoupons(
            f, QStringLiteral("awkward.csv"),
            QStringLiteral(
                "4 coupons of awkward.csv can be imported. 6 rows are refused and will not be imported:\r"
                "Line 5: Please enter a valid expiration date!\r"
                "Line 6: Please enter the coupon's value!\r"
                "Line 7: The text is too long for the field 'Brand', which holds at most 40 characters.\r"
                "Line 8: The Brand Name must be entered!\r"
                "Line 9: The value \"40000\" cannot be stored in the field 'Quantity', which holds a whole "
                "number from -32,768 to 32,767.\r"
                "Line 13: A value in quotes has no closing quote."),
            0, 4);
        const Records expected{
            {"Café \"Noir\"", "Beans, whole", "Coffee", "", "7500", "2027-06-30 00:00:00", "2", "Drawer",
             "two lines\r\nof comment", "0"},
            {"Über", "Milk", "Dairy", "Fresh", "11250", "2027-12-31 00:00:00", "1", "", "", "1"},
            {"Acme", "Soap", "Soap", "", "12345000", "2027-06-30 00:00:00", "1", "", "", "0"},
            {"Acme", "Soap", "Soap", "", "2500", "2027-06-30 00:00:00", "3", "", "", "1"}};
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")),
                 expected);
        // The window's own count and the text of the status bar must follow the import without the
        // file being opened again.
        QCOMPARE(f.window().state().numcoupons, 4);
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: 4"));
    }

    void spreadsheetFilesImportExactly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        const QStringList files =
            QDir(QFINDTESTDATA("data")).entryList({QStringLiteral("*.csv")}, QDir::Files);
        // Guards against a folder found only in part: a missing file would otherwise just mean
        // fewer rows and a test that still passes. A file added to data/ needs this number raised.
        // Each file is tried in four locales, 72 rows in all.
        QCOMPARE(files.size(), 18);
        for (const QString& file : files) {
            for (const char* locale : {"C", "en_GB", "de_DE", "ja_JP"})
                QTest::addRow("%s in %s", qPrintable(file), locale) << file << QString::fromLatin1(locale);
        }
    }

    // What LibreOffice Calc and Gnumeric write in C/en_US, en_GB and de_DE, with the dates shown
    // month first and day first, with commas, semicolons or tabs, in UTF-8 and in UTF-16 (their
    // "Unicode Text"), imports as the coupons of the sheet they saved, in every locale.
    void spreadsheetFilesImportExactly()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        const LocaleScope scope(locale);
        MainWindowFixture f;
        startWithNewCouponFile(f);
        // The import works on a copy in the fixture's folder, under the same name, since
        // importCoupons builds the path and the expected messages from that name.
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("data/") + file), f.filePath(file)));
        importCoupons(f, file, QStringLiteral("5 coupons of %1 can be imported.").arg(file), 0, 5);
        QCOMPARE(storedCoupons(f), spreadsheetCoupons);
    }

    void dayAndMonthOrderOfTheWholeFile_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("read"); // the date stored, or the reason the row is refused
        // The %1 is filled in later with the cell in question. The text begins with "The ", and
        // the test takes an entry of `read` with that beginning for a refusal and any other for a
        // date.
        const QString both = QStringLiteral(
            "The date \"%1\" may have its day or its month first, and the file holds dates of both orders.");
        for (const char* locale : {"C", "en_US", "en_GB", "de_DE", "ja_JP"}) {
            const QString l = QString::fromLatin1(locale);
            // One date that reads one way only, even the last, tells how the others read.
            QTest::addRow("month first, told by the last date, %s", locale)
                << l << ',' << QStringList{"03/04/2027", "04/03/27", "12/24/2026"}
                << QStringList{"2027-03-04", "2027-04-03", "2026-12-24"};
            // 24 can only be a day, so the file has its days first, although that date comes last.
            // The earlier cells follow it: "03/04/2027" is 3 April and "04/03/27" is 4 March. The
            // row before has 24 in second place, and the same two cells read the other way round.
            QTest::addRow("day first, told by the last date, %s", locale)
                << l << ',' << QStringList{"03/04/2027", "04/03/27", "24/12/2026"}
                << QStringList{"2027-04-03", "2027-03-04", "2026-12-24"};
            // Dots say nothing of the order; the separator of the file neither.
            for (const char separator : {',', ';'}) {
                QTest::addRow("dots, day first, %s, separator %c", locale, separator)
                    << l << separator << QStringList{"04.03.2027", "30.06.2027"}
                    << QStringList{"2027-03-04", "2027-06-30"};
                // Dots are often taken for a sign of the day coming first, but 30 cannot be a
                // month, so "06.30.2027" makes the whole file month first and "04.03.2027" becomes
                // 3 April.
                QTest::addRow("dots, month first, %s, separator %c", locale, separator)
                    << l << separator << QStringList{"04.03.2027", "06.30.2027"}
                    << QStringList{"2027-04-03", "2027-06-30"};
            }
            // Dates of both orders: each that reads one way only is read that way, one that reads
            // both ways is refused; one whose day is its month reads the same either way.
            QTest::addRow("both orders, %s", locale)
                << l << ','
                << QStringList{"31/01/2027", "03/04/2027", "01/31/2027", "05/05/2027", "2027-03-04"}
                << QStringList{"2027-01-31", both.arg("03/04/2027"), "2027-01-31", "2027-05-05",
                               "2027-03-04"};
            // A year first, or a month by its name, tells nothing of the order.
            QTest::addRow("year first and month names, %s", locale)
                << l << ',' << QStringList{"2027/04/03", "Mar 4 2027", "4 March 2027", "12/24/2026"}
                << QStringList{"2027-04-03", "2027-03-04", "2027-03-04", "2026-12-24"};
            // Two-digit years fall between 80 years before today (20 December 2026) and 19 after;
            // a date without a year is in this year.
            QTest::addRow("two-digit years and no year, %s", locale)
                << l << ',' << QStringList{"12/24/26", "1/31/45", "1/31/46", "12/31/99", "12/24"}
                << QStringList{"2026-12-24", "2045-01-31", "1946-01-31", "1999-12-31", "2026-12-24"};
        }
        // With no date that tells, the user's locale decides.
        for (const auto& [locale, read] :
             {std::pair{"en_US", "2027-03-04"}, std::pair{"en_GB", "2027-04-03"},
              std::pair{"de_DE", "2027-04-03"}, std::pair{"ja_JP", "2027-03-04"}})
            QTest::addRow("no date tells, %s", locale)
                << QString::fromLatin1(locale) << ',' << QStringList{"03/04/2027", "3.4.2027", "2027-06-30"}
                << QStringList{read, read, "2027-06-30"};
    }

    // The order of day and month is decided once for a file, from all its dates, then from the
    // locale; a date that can be read only one way is read that way whatever the locale.
    void dayAndMonthOrderOfTheWholeFile()
    {
        QFETCH(QString, locale);
        QFETCH(char, separator);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, read);
        const LocaleScope scope(locale);
        MainWindowFixture f;
        startWithNewCouponFile(f);
        // The header gets the separator of the data row, as couponLine does for the rows, so the
        // file is consistent and the reader finds the separator in its first line.
        QByteArray text = QByteArray("Brand,Product,Category,Value,Expiration\r\n").replace(',', separator);
        Records expected;
        QStringList refusals;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            text += couponLine(cells[i], separator);
            if (read[i].startsWith(QLatin1String("The ")))
                refusals.append(QStringLiteral("Line %1: %2").arg(i + 2).arg(read[i]));
            else
                expected.append(
                    {"Acme", "Soap", "Soap", "", "5000", read[i] + " 00:00:00", "1", "", "", "0"});
        }
        writeFile(f.filePath(QStringLiteral("dates.csv")), text);
        // The wording is fixed for two or more coupons and exactly one refusal. A new data row has
        // to keep to that, or the text must be built with singular and plural forms.
        QString summary = QStringLiteral("%1 coupons of dates.csv can be imported.").arg(expected.size());
        if (!refusals.isEmpty())
            summary += QStringLiteral(" 1 row is refused and will not be imported:\r") + refusals.join('\r');
        importCoupons(f, QStringLiteral("dates.csv"), summary, 0, expected.size());
        QCOMPARE(storedCoupons(f), expected);
    }

    // UTF-16 with its byte-order mark, big-endian too, and UTF-8 with or without one read alike.
    void importReadsUnicodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The cup is a character outside the basic plane, so in UTF-16 it takes two units that
        // have to be joined. The date can only be read with the month first, which keeps the
        // locale out of the result.
        const QString text = QStringLiteral("Brand\tProduct\tCategory\tValue\tExpiration\r\n"
                                            "Café\tお茶 🍵\tTea\t0.5\t12/24/2026\r\n");
        // The mark has to be asked for by its flag; `withoutMark` in the test of refused files
        // leaves the flag out and gets bare text.
        QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        QStringEncoder littleEndian(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16, big-endian") << QByteArray(bigEndian.encode(text));
        QTest::newRow("UTF-16, little-endian") << QByteArray(littleEndian.encode(text));
        QTest::newRow("UTF-8 with its mark") << QByteArray(csvByteOrderMark) + text.toUtf8();
        QTest::newRow("UTF-8") << text.toUtf8();
    }

    void importReadsUnicodeText()
    {
        QFETCH(QByteArray, bytes);
        MainWindowFixture f;
        startWithNewCouponFile(f);
        writeFile(f.filePath(QStringLiteral("unicode.csv")), bytes);
        importCoupons(f, QStringLiteral("unicode.csv"),
                      QStringLiteral("1 coupon of unicode.csv can be imported."), 0, 1);
        QCOMPARE(storedCoupons(f),
                 Records({{"Café", "お茶 🍵", "Tea", "", "5000", "2026-12-24 00:00:00", "1", "", "", "0"}}));
    }

    // A row is refused, with its reason, when its values do not stand under the header's names or
    // a whole number or a Yes/No value is something else; blanks around the header's names do not
    // count.
    void importRefusesValuesThatDoNotFit()
    {
        MainWindowFixture f;
        startWithNewCouponFile(f);
        writeFile(f.filePath(QStringLiteral("fit.csv")),
                  " Brand ,Product,  Category\t,Value , Expiration,Quantity,In Use,\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,2.0,1,\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1.5,1\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,2\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,0.5\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,-1\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,yes,,\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,0,extra\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1,0,,extra\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1\r\n"
                  "Acme\r\n"
                  "Acme,Soap,Soap,0.5,2027-06-30,1e2,FALSE\r\n");
        importCoupons(
            f, QStringLiteral("fit.csv"),
            QStringLiteral(
                "4 coupons of fit.csv can be imported. 7 rows are refused and will not be imported:\r"
                "Line 3: The value \"1.5\" cannot be stored in the field 'Quantity', which holds a whole "
                "number from -32,768 to 32,767.\r"
                "Line 4: The value \"2\" cannot be stored in the field 'In Use', which holds a Yes/No "
                "value.\r"
                "Line 5: The value \"0.5\" cannot be stored in the field 'In Use', which holds a Yes/No "
                "value.\r"
                "Line 8: The line holds a value in a column that the header does not name.\r"
                "Line 9: The line holds a value in a column that the header does not name.\r"
                "Line 10: The line holds 6 of the 7 values the header names.\r"
                "Line 11: The line holds 1 of the 7 values the header names."),
            0, 4);
        // Shows which spellings are accepted: "2.0" and "1e2" are whole numbers and give 2 and
        // 100, while "1.5" is refused. For the Yes/No field 1, -1 and "yes" are stored as 1 and
        // "FALSE" as 0, while 2 and 0.5 are refused and not simply taken for yes.
        QCOMPARE(storedCoupons(f),
                 Records({{"Acme", "Soap", "Soap", "", "5000", "2027-06-30 00:00:00", "2", "", "", "1"},
                          {"Acme", "Soap", "Soap", "", "5000", "2027-06-30 00:00:00", "1", "", "", "1"},
                          {"Acme", "Soap", "Soap", "", "5000", "2027-06-30 00:00:00", "1", "", "", "1"},
                          {"Acme", "Soap", "Soap", "", "5000", "2027-06-30 00:00:00", "100", "", "", "0"}}));
    }

    void importStoresNothingWhenRefusedOrCancelled_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("summary answered Cancel") << "summary";
        QTest::newRow("Cancel while reading") << "reading";
        QTest::newRow("Cancel while storing") << "storing";
    }

    void importStoresNothingWhenRefusedOrCancelled()
    {
        QFETCH(QString, stage);
        MainWindowFixture f;
        f.start();
        {
            // The file holds one coupon before the import, so the test can tell "nothing was
            // added" from "the table was emptied".
            auto file = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon);
            addCoupon(*file->openRecordset(QStringLiteral("Coupons")),
                      {QStringLiteral("Kept"), QStringLiteral("Kept"), QStringLiteral("Kept")});
        }
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        const Records before =
            storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons"));
        // More rows than several progress steps, one of them refused.
        QByteArray text = header.toUtf8();
        const int rows = 5000;
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("Brand %1,Product,Category,,0.%2,2027-06-30,1,,,\r\n")
                        .arg(i % 7)
                        .arg(i % 90 + 10)
                        .toUtf8();
        text += "Acme,Soap,Soap,,0,2027-06-30,1,,,\r\n";
        writeFile(f.filePath(QStringLiteral("many.csv")), text);

        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("many.csv")));
        // The last argument is the point at which the progress window is cancelled. While reading
        // it is half the size of the text, since the bar runs in bytes; while storing it is a
        // number of records. No value lets the bar run to its end.
        f.dialogs.expectProgress(QStringLiteral("Reading many.csv..."), importTitle,
                                 stage == QLatin1String("reading") ? std::optional<qint64>(text.size() / 2)
                                                                   : std::nullopt);
        // Queues just the dialogs that the stage should reach. Cancelling while reading must not
        // lead to a summary, and a cancelled summary must not start the storing, so a dialog that
        // comes too early or too late is one the test has not prepared.
        if (stage != QLatin1String("reading"))
            f.dialogs.expectChoice(
                QStringLiteral("5000 coupons of many.csv can be imported. 1 row is refused and will "
                               "not be imported:\rLine 5002: Please enter the coupon's value!"),
                importTitle, {QStringLiteral("Import 5000 coupons")},
                stage == QLatin1String("summary") ? std::nullopt : std::optional<int>(0));
        if (stage == QLatin1String("storing"))
            f.dialogs.expectProgress(QStringLiteral("Storing 5000 coupons..."), importTitle, 2048);
        f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));

        QCOMPARE(storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")), before);
        QCOMPARE(f.window().state().numcoupons, 1);
        const auto progress = f.dialogs.progressSeen();
        // Entry 0 is the reading window. It stops short of its maximum only when it was the one
        // cancelled; in the other two stages the file had been read to its end.
        if (stage == QLatin1String("reading"))
            QVERIFY(progress[0].last < progress[0].maximum);
        else
            QCOMPARE(progress[0].last, progress[0].maximum);
        // The bar has to stop exactly at 2048. By then records had been handed over for storing,
        // so the unchanged table shows that they were taken back.
        if (stage == QLatin1String("storing"))
            QCOMPARE(progress[1].last, 2048);
        // The file takes the next import whole: nothing of the cancelled one stands in its way.
        f.dialogs.verifyAllUsed();
        writeFile(f.filePath(QStringLiteral("one.csv")),
                  header.toUtf8() + "Acme,Soap,Soap,,0.5,2027-06-30,1,,,\r\n");
        importCoupons(f, QStringLiteral("one.csv"), QStringLiteral("1 coupon of one.csv can be imported."), 0,
                      1);
        // The coupon from before and the one just imported. Any leftover of the cancelled import
        // would make this number larger.
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")).size(),
                 2);
    }

    // These faults concern the file as a whole, so it is refused with a single reason and no list
    // of rows.
    void importRefusesAFileItCannotTake_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "The file has no header line of field names.";
        QTest::newRow("no Expiration column")
            << QByteArray("Brand,Product,Category,Value\r\nAcme,Soap,Soap,0.5\r\n")
            << "The file has no column \"Expiration\".";
        QTest::newRow("unknown column") << QByteArray("Brand,Product,Category,Value,Expiry\r\n")
                                        << "The column \"Expiry\" is not a field of the table Coupons.";
        // Column names are compared without regard to letter case, so "brand" repeats "Brand". The
        // message quotes the name as the header spells it the second time.
        QTest::newRow("a column twice") << QByteArray("Brand,Product,Category,Value,Expiration,brand\r\n")
                                        << "The column \"brand\" stands twice in the header.";
        const QByteArray latin1 =
            "Brand,Product,Category,Value,Expiration\r\nAcme,Soap,Soap,0.5,2027-06-30\r\n"
            "Caf\xE9,Cr\xE8me,Dairy,0.5,2027-06-30\r\n";
        QTest::newRow("Latin-1")
            << latin1
            << "The file is not UTF-8 or UTF-16 text: line 3 holds characters of another "
               "encoding.";
        // The column name is unknown as well, but the encoding has to be named as the reason,
        // since a message about an unreadable column name would lead the user astray.
        QTest::newRow("Latin-1 in the header")
            << QByteArray("Brand,Product,Category,Value,Expiration,Men\xFC\r\n")
            << "The file is not UTF-8 or UTF-16 text: line 1 holds characters of another encoding.";
        QStringEncoder withoutMark(QStringEncoder::Utf16LE);
        QTest::newRow("UTF-16 without its mark")
            << QByteArray(withoutMark.encode(QString::fromLatin1(latin1)))
            << "The file is not UTF-8 or UTF-16 text: line 1 holds characters of another encoding.";
        // Half of a character: a high surrogate with no low one after it; an odd last byte.
        QStringEncoder littleEndian(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        const QString good =
            QStringLiteral("Brand,Product,Category,Value,Expiration\r\na,b,c,1,2027-06-30\r\n");
        QTest::newRow("UTF-16 with half a character")
            << QByteArray(littleEndian.encode(good)) + QByteArray("a\0,\0\x3D\xD8,\0\r\0\n\0", 10)
            << "The file is not UTF-8 or UTF-16 text: line 3 holds characters of another encoding.";
        QTest::newRow("UTF-16, an odd last byte")
            << QByteArray(bigEndian.encode(good)) + QByteArray("\0a", 2) + QByteArray("\0", 1)
            << "The file is not UTF-8 or UTF-16 text: line 3 holds characters of another encoding.";
    }

    void importRefusesAFileItCannotTake()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        MainWindowFixture f;
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        writeFile(f.filePath(QStringLiteral("bad.csv")), text);
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("bad.csv")));
        f.dialogs.expectProgress(QStringLiteral("Reading bad.csv..."), importTitle);
        // The warning follows the reading window directly. There is no summary to answer, as there
        // is nothing to choose once the file is refused.
        f.dialogs.expectMessage(QStringLiteral("bad.csv cannot be imported.\r") + reason,
                                Dialogs::defaultTitle, Dialogs::Icon::Warning);
        f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));
        QVERIFY(
            storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")).isEmpty());
    }

    // Optional columns may be left out (their defaults apply), an ID column is passed over, and a
    // file of refused rows only stores nothing; more than ten refusals are all listed in the
    // details.
    void importTakesDefaultsAndListsEveryRefusal()
    {
        MainWindowFixture f;
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        // The 77 must not become the number of the new record or shift the other values. The
        // columns left out take their defaults: quantity 1, not in use, and empty text rather than
        // null for the others.
        writeFile(f.filePath(QStringLiteral("short.csv")),
                  "ID,Brand,Product,Category,Value,Expiration\r\n77,Acme,Soap,Soap,0.5,2027-06-30\r\n");
        importCoupons(f, QStringLiteral("short.csv"),
                      QStringLiteral("1 coupon of short.csv can be imported."), 0, 1);
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")),
                 Records({{"Acme", "Soap", "Soap", "", "5000", "2027-06-30 00:00:00", "1", "", "", "0"}}));

        QByteArray zeros = "Brand,Product,Category,Value,Expiration\r\n";
        QStringList refusals;
        for (int line = 2; line <= 13; ++line) {
            zeros += "Acme,Soap,Soap,0,2027-06-30\r\n";
            refusals.append(QStringLiteral("Line %1: Please enter the coupon's value!").arg(line));
        }
        writeFile(f.filePath(QStringLiteral("zeros.csv")), zeros);
        // With no good row there is nothing to confirm, so a warning takes the place of the
        // summary with its import button, and no storing follows.
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("zeros.csv")));
        f.dialogs.expectProgress(QStringLiteral("Reading zeros.csv..."), importTitle);
        f.dialogs.expectMessage(
            QStringLiteral("No row of zeros.csv can be imported; 12 rows are refused:\r") +
                refusals.mid(0, 10).join(QLatin1Char('\r')) + QStringLiteral("\r... and 2 more."),
            importTitle, Dialogs::Icon::Warning);
        f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));

        zeros += "Acme,Soap,Soap,0.5,2027-06-30\r\n";
        writeFile(f.filePath(QStringLiteral("zeros.csv")), zeros);
        importCoupons(
            f, QStringLiteral("zeros.csv"),
            QStringLiteral("1 coupon of zeros.csv can be imported. 12 rows are refused and will not be "
                           "imported:\r") +
                refusals.mid(0, 10).join(QLatin1Char('\r')) + QStringLiteral("\r... and 2 more."),
            0, 1, refusals.join(QLatin1Char('\n')));
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")).size(),
                 2);
    }

    // A file of many coupons goes out a block of records at a time: each record once, in order,
    // across the blocks' edges, and the file it replaces is kept when it cannot be written.
    void largeExportHoldsEveryRecordOnce()
    {
        MainWindowFixture f;
        f.start();
        // This is 8209, two full blocks of 4096 records and a rest of 17, so the export crosses
        // two block edges and ends with a block that is not full.
        const int count = 2 * 4096 + 17;
        {
            auto file = createDataFile(f.filePath(QStringLiteral("many.cpn")), DataFileKind::Coupon);
            // One SQL statement fills the table, much faster than thousands of separate additions.
            // It writes the columns directly, so the amount is given in its stored form: 5000 for
            // 0.5.
            file->execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                               "< %1) INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, "
                               "Quantity, \"In Use\") SELECT 'Brand ' || (i % 7), 'Product ' || i, "
                               "'Soap', 5000, '2027-06-30 00:00:00', 1, 0 FROM n")
                    .arg(count));
        }
        f.openFile(QStringLiteral("many.cpn"), QStringLiteral("Coupon Database opened"));
        exportCoupons(f, QStringLiteral("many.csv"), count);
        const QList<QByteArray> lines = readFile(f.filePath(QStringLiteral("many.csv"))).split('\n');
        // Splitting at line feeds gives 8211 pieces: the header, 8209 coupons and an empty piece
        // after the last line end.
        QCOMPARE(lines.size(), count + 2); // the header, and nothing after the last line's end
        // The header is piece 0, so piece i has to be coupon i. The product carries its number, so
        // a record left out, written twice or out of order at a block edge shows up at once with
        // its line.
        for (int i = 1; i <= count; ++i) {
            if (!lines[i].startsWith(QStringLiteral("Brand %1,Product %2,").arg(i % 7).arg(i).toUtf8()))
                QFAIL(qPrintable(QStringLiteral("line %1: %2").arg(i).arg(QString::fromUtf8(lines[i]))));
        }

        // Into a folder that is gone: said, and nothing written.
        const QString gone = f.filePath(QStringLiteral("gone/many.csv"));
        f.dialogs.expectSaveFile(gone);
        // The reason in the message comes from the system and differs between platforms. A probe
        // that fails on the same path gives the very text to expect.
        QSaveFile probe(gone);
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        f.dialogs.expectMessage(QStringLiteral("%1 could not be written.\r%2")
                                    .arg(QDir::toNativeSeparators(gone), probe.errorString()),
                                Dialogs::defaultTitle, Dialogs::Icon::Warning);
        f.trigger(QStringLiteral("mnuFileExportCsvCoupons"));
        QVERIFY(!QFile::exists(gone));
    }

    void exportThenImportGivesTheSameRecords_data() { localeRows({"en_US", "en_GB", "de_DE", "ja_JP"}); }

    void exportThenImportGivesTheSameRecords()
    {
        QFETCH(QString, locale);
        // The scope surrounds both export and import, so the byte checks below show that the
        // exported text does not change with the locale.
        const LocaleScope scope(locale);
        MainWindowFixture f;
        f.start();
        openAndExportAwkwardCoupons(f, QStringLiteral("coupons.csv"));
        const QByteArray text = readFile(f.filePath(QStringLiteral("coupons.csv")));
        QVERIFY(text.startsWith(QByteArray(csvByteOrderMark) + header.toUtf8()));
        // The file uses one fixed form: decimal point, year first, 1 or 0 for the mark in use, and
        // a time only where the coupon has one. The quotes inside the comment are doubled and its
        // line break stays a single line feed.
        QVERIFY(
            text.contains(",0.125,2027-06-30,2,Drawer,\"two lines\nof comment, with \"\"quotes\"\"\",1\r\n"));
        QVERIFY(text.contains(",1234.50,2999-12-31,32767,"));
        QVERIFY(text.contains(",0.0001,2027-01-02 14:30:00,1,"));

        f.createFile(QStringLiteral("copy.cpn"), QStringLiteral("Coupon Database Created"));
        importCoupons(f, QStringLiteral("coupons.csv"),
                      QStringLiteral("8 coupons of coupons.csv can be imported."), 0, 8);
        const Records original =
            storedRecords(f.filePath(QStringLiteral("original.cpn")), QStringLiteral("Coupons"));
        QCOMPARE(original.size(), 8);
        // Compares all the stored fields of the two files, in order. The automatic numbers are no
        // part of the records, so the copy need not repeat them.
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("copy.cpn")), QStringLiteral("Coupons")), original);

        // The shopping list too.
        {
            auto list = createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList);
            auto items = list->openRecordset(QStringLiteral("Shopping List"));
            // The items cover a comma, which needs quoting, quotes around the whole text, which
            // have to be doubled, and letters outside ASCII. addValue sets just the one column of
            // each new record.
            for (const QString& item : {QStringLiteral("Crème, fraîche"), QStringLiteral("\"Tea\""),
                                        QStringLiteral("日本茶"), QStringLiteral("Soap")})
                addValue(*items, QStringLiteral("Item"), item);
        }
        f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
        f.dialogs.expectSaveFile(f.filePath(QStringLiteral("list.csv")));
        f.dialogs.expectMessage(QStringLiteral("4 list items written to list.csv."));
        f.trigger(QStringLiteral("mnuFileExportCsvShopping"));
        f.createFile(QStringLiteral("copy.shl"), QStringLiteral("Shopping List Database Created"));
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("list.csv")));
        f.dialogs.expectProgress(QStringLiteral("Reading list.csv..."),
                                 QStringLiteral("Import Shopping List"));
        f.dialogs.expectChoice(QStringLiteral("4 list items of list.csv can be imported."),
                               QStringLiteral("Import Shopping List"),
                               {QStringLiteral("Import 4 list items")}, 0);
        f.dialogs.expectProgress(QStringLiteral("Storing 4 list items..."),
                                 QStringLiteral("Import Shopping List"));
        f.dialogs.expectMessage(QStringLiteral("4 list items imported from list.csv."));
        f.trigger(QStringLiteral("mnuFileImportCsvShopping"));
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("copy.shl")), QStringLiteral("Shopping List")),
                 storedRecords(f.filePath(QStringLiteral("list.shl")), QStringLiteral("Shopping List")));
    }

    void spreadsheetRoundTrip_data() { localeRows({"en_US", "de_DE", "ja_JP"}); }

    // Our export, opened and saved again by a German spreadsheet (semicolons, decimal commas, no
    // byte-order mark, line feeds), imports as the records it came from.
    void spreadsheetRoundTrip()
    {
        QFETCH(QString, locale);
        // The program is an optional tool on the test machine, so its absence skips the test and
        // does not fail it.
        if (sofficeProgram().isEmpty())
            QSKIP("The spreadsheet program (soffice) is not installed");
        MainWindowFixture f;
        f.start();
        openAndExportAwkwardCoupons(f, QStringLiteral("coupons.csv"));
        QVERIFY(saveAsGermanSpreadsheet(f.filePath(QStringLiteral("coupons.csv")),
                                        f.filePath(QStringLiteral("lo"))));
        const QString converted = f.filePath(QStringLiteral("lo/converted/coupons.csv"));
        const QByteArray text = readFile(converted);
        // Replacing the separators, cutting off the two characters of the line end and adding a
        // line feed gives the first line the converted file should have. As this must be the very
        // start of the file, it also shows that there is no byte-order mark.
        QVERIFY2(text.startsWith(header.toUtf8().replace(',', ';').chopped(2) + "\n"),
                 text.left(200).constData());
        QVERIFY(text.contains(";0,125;"));
        // The copy needs a new name because coupons.csv is already taken in this folder by the
        // export, and QFile::copy does not overwrite a file.
        QVERIFY(QFile::copy(converted, f.filePath(QStringLiteral("from-spreadsheet.csv"))));

        // The locale is set only now, after export and conversion, so it bears on the import
        // alone: the same kind of German file has to give the same records for users of each
        // locale.
        const LocaleScope scope(locale);
        f.createFile(QStringLiteral("copy.cpn"), QStringLiteral("Coupon Database Created"));
        importCoupons(f, QStringLiteral("from-spreadsheet.csv"),
                      QStringLiteral("8 coupons of from-spreadsheet.csv can be imported."), 0, 8);
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("copy.cpn")), QStringLiteral("Coupons")),
                 storedRecords(f.filePath(QStringLiteral("original.cpn")), QStringLiteral("Coupons")));
    }

    // Imported coupons add their new brands, products, categories, sub-categories and locations to
    // the open field list, each once in any letter case, as saved coupons do.
    void importGrowsThePickLists()
    {
        MainWindowFixture f;
        f.start();
        {
            auto fields = createDataFile(f.filePath(QStringLiteral("fields.fld")), DataFileKind::FieldList);
            // The brand is stored in capitals beforehand. The file then brings "Acme", which must
            // count as the same brand and leave the stored spelling alone.
            addValue(*fields->openRecordset(QStringLiteral("Brands")), QStringLiteral("Brand"),
                     QStringLiteral("ACME"));
        }
        f.openFile(QStringLiteral("fields.fld"), QStringLiteral("Fields List Database Opened"));
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        // The rows repeat names in other letter cases: "soap" after "Soap", "CRÈME" after "Crème",
        // "drawer" after "Drawer". The first spelling is the one kept, accented letters included.
        // The last row has no amount and is refused, so none of its names may reach the lists, and
        // the empty sub-categories and locations add no blank entries.
        writeFile(f.filePath(QStringLiteral("pick.csv")),
                  header.toUtf8() + "Acme,Soap,Soap,,0.5,2027-06-30,1,Drawer,,0\r\n"
                                    "Crème,Soap,soap,Bar,0.5,2027-06-30,1,,,0\r\n"
                                    "CRÈME,Cream,Dairy,,0.5,2027-06-30,1,drawer,,0\r\n"
                                    "Refused,Refused,Refused,Refused,0,2027-06-30,1,Refused,,0\r\n");
        importCoupons(
            f, QStringLiteral("pick.csv"),
            QStringLiteral("3 coupons of pick.csv can be imported. 1 row is refused and will not be "
                           "imported:\rLine 5: Please enter the coupon's value!"),
            0, 3);
        const QString fields = f.filePath(QStringLiteral("fields.fld"));
        QCOMPARE(storedRecords(fields, QStringLiteral("Brands")), Records({{"ACME"}, {"Crème"}}));
        QCOMPARE(storedRecords(fields, QStringLiteral("Products")), Records({{"Soap"}, {"Cream"}}));
        QCOMPARE(storedRecords(fields, QStringLiteral("Categories")), Records({{"Soap"}, {"Dairy"}}));
        QCOMPARE(storedRecords(fields, QStringLiteral("SubCategories")), Records({{"Bar"}}));
        QCOMPARE(storedRecords(fields, QStringLiteral("Locations")), Records({{"Drawer"}}));
    }

    void shoppingListImportRefusesDuplicates()
    {
        MainWindowFixture f;
        f.start();
        {
            auto list = createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList);
            addValue(*list->openRecordset(QStringLiteral("Shopping List")), QStringLiteral("Item"),
                     QStringLiteral("Crème"));
        }
        f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
        writeFile(f.filePath(QStringLiteral("items.csv")),
                  "Item#,Item\r\n1,CRÈME\r\n2,Soap\r\n3,soap\r\n4,\r\n5,Tea\r\n");
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("items.csv")));
        f.dialogs.expectProgress(QStringLiteral("Reading items.csv..."),
                                 QStringLiteral("Import Shopping List"));
        f.dialogs.expectChoice(
            QStringLiteral("2 list items of items.csv can be imported. 3 rows are refused and will "
                           "not be imported:\rLine 2: Duplicate Entry!\rLine 4: Duplicate Entry!\r"
                           "Line 5: The field 'Item' cannot be left empty."),
            QStringLiteral("Import Shopping List"), {QStringLiteral("Import 2 list items")}, 0);
        f.dialogs.expectProgress(QStringLiteral("Storing 2 list items..."),
                                 QStringLiteral("Import Shopping List"));
        f.dialogs.expectMessage(QStringLiteral("2 list items imported from items.csv."));
        f.trigger(QStringLiteral("mnuFileImportCsvShopping"));
        // The item from before comes first, then the two new ones in the order of the file, which
        // makes the count of 3 that the window must show.
        QCOMPARE(storedRecords(f.filePath(QStringLiteral("list.shl")), QStringLiteral("Shopping List")),
                 Records({{"Crème"}, {"Soap"}, {"Tea"}}));
        QCOMPARE(f.window().state().numshopping, 3);
    }

    // A store that fails stores nothing and is reported as the coupon form reports a failure.
    void importThatFailsStoresNothing()
    {
        MainWindowFixture f;
        f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        writeFile(f.filePath(QStringLiteral("one.csv")),
                  header.toUtf8() + "Acme,Soap,Soap,,0.5,2027-06-30,1,,,\r\n");
        sqlite3* other = nullptr;
        sqlite3_open(f.filePath(QStringLiteral("coupons.cpn")).toUtf8().constData(), &other);
        // The guard closes the second connection however the test ends, also when a failed check
        // returns early, so the file does not stay locked.
        const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
        // BEGIN IMMEDIATE takes the write lock at once while others may still read. The import can
        // therefore read the CSV file, check its rows and show the summary, and it fails only when
        // it starts to write.
        sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("one.csv")));
        f.dialogs.expectProgress(QStringLiteral("Reading one.csv..."), importTitle);
        f.dialogs.expectChoice(QStringLiteral("1 coupon of one.csv can be imported."), importTitle,
                               {QStringLiteral("Import 1 coupon")}, 0);
        // This message comes where the storing window would otherwise appear; no storing window is
        // queued. The menu item has to return after it, and only then is the lock given up.
        f.dialogs.expectMessage(
            QStringLiteral("Error Processing Coupon File:\r\n3260\r\nThe file is in use by another "
                           "program; try again later."));
        f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        QVERIFY(
            storedRecords(f.filePath(QStringLiteral("coupons.cpn")), QStringLiteral("Coupons")).isEmpty());
    }

    // The CSV items work on the open file of their kind; a CSV file never takes the place of an
    // open data file, nor is an open data file read as one.
    void csvItemsNeedTheirFile()
    {
        MainWindowFixture f;
        f.start();
        const QStringList couponItems{"mnuFileExportCsvCoupons", "mnuFileImportCsvCoupons"};
        const QStringList listItems{"mnuFileExportCsvShopping", "mnuFileImportCsvShopping"};
        // With no file open, all four items are disabled. Opening a coupon file enables only the
        // coupon pair, and the list pair waits for a shopping list, so each pair depends on the
        // file of its own kind.
        for (const QString& name : couponItems + listItems)
            QVERIFY2(!f.action(name)->isEnabled(), qPrintable(name));
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        for (const QString& name : couponItems)
            QVERIFY2(f.action(name)->isEnabled(), qPrintable(name));
        for (const QString& name : listItems)
            QVERIFY2(!f.action(name)->isEnabled(), qPrintable(name));
        f.createFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database Created"));
        for (const QString& name : listItems)
            QVERIFY2(f.action(name)->isEnabled(), qPrintable(name));

        const QString listFile = QDir::toNativeSeparators(f.filePath(QStringLiteral("list.shl")));
        const QByteArray before = readFile(f.filePath(QStringLiteral("list.shl")));
        // The coupon export is pointed at the open shopping list. It must be turned down before
        // anything is written, which the comparison of the file's bytes before and after confirms.
        f.dialogs.expectSaveFile(f.filePath(QStringLiteral("list.shl")));
        f.dialogs.expectMessage(
            listFile + QStringLiteral(" is an open data file.\rChoose another name for the CSV file."));
        f.trigger(QStringLiteral("mnuFileExportCsvCoupons"));
        QCOMPARE(readFile(f.filePath(QStringLiteral("list.shl"))), before);
        // Turned down as soon as the file is chosen: no reading window is queued. The text differs
        // from that of the export only in what it asks the user to do.
        f.dialogs.expectOpenFile(f.filePath(QStringLiteral("list.shl")));
        f.dialogs.expectMessage(listFile +
                                QStringLiteral(" is an open data file.\rChoose a CSV file to import."));
        f.trigger(QStringLiteral("mnuFileImportCsvShopping"));
    }
};

// Provides the main function that runs the slots of TestCsv. The moc file below has to be included
// here because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestCsv)
#include "tst_csv.moc"
