/*
 * Drives the main window's Print, Preview and Export menu items with scripted dialogs and checks
 * what arrives at the printer, the preview or the PDF file. A test writes its data files, opens
 * them in the window, queues the dialogs it expects, triggers a menu action and then compares the
 * outcome. Expectations have to be queued before the trigger, because the dialogs come up while
 * the action runs. By default the jobs land in a recording output that keeps font, lines and
 * destination; tests that set the window's print output to null read the finished PDF from disk
 * instead. Functions ending in _data supply the rows for the test of the same name.
 */
#include "../data/engine_fixture.h"
#include "reports/report_lines.h"
#include "support/colliding_coupons.h"
#include "support/file_modes.h"
#include "support/main_window_fixture.h"
#include "support/part_holder.h"
#include "support/pdf_text.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Destination = RecordingPrintOutput::Destination;

// A coupon file past one block of lines.
constexpr int manyCoupons = 5000;

// Used both as the answer to the font dialog and for reading PDF pages back, so the page size in
// lines computed by a test matches the file only while both use this one value.
const Dialogs::FontChoice courier{QStringLiteral("Courier New"), 10};
// Compared with the text the window shows, so the carriage return between the two sentences is
// part of the expectation.
const QString noPrinter = QStringLiteral("No printer is installed on this computer.\r"
                                         "The report can be shown in a preview or saved as a PDF file.");
// The order matters: tests answer this prompt by index, 0 for Preview and 1 for Export to PDF.
const QStringList noPrinterChoices{QStringLiteral("Preview"), QStringLiteral("Export to PDF...")};

// Counts from 1 so that the text of an item matches its number in the ITEM# column: the third line
// reads 3 and Item 3.
QStringList numberedItems(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(QStringLiteral("Item %1").arg(i));
    return items;
}

// The lines of a document as pdftotext shows its pages: a page starting with empty lines shows
// from its first text.
QList<QStringList> expectedPages(const QStringList& lines, int perPage)
{
    QList<QStringList> pages;
    // Steps by whole pages, and mid() cuts the last one short: 131 lines at 50 a page start pages
    // at 0, 50 and 100, the last holding 31 lines.
    for (qsizetype first = 0; first < lines.size(); first += perPage) {
        QStringList page = lines.mid(first, perPage);
        // Only leading empty lines go; those inside or at the end of a page stay. The first page
        // of a report loses its opening empty line here. A page of nothing but empty lines stays
        // in the list as an empty page, so the page count is kept.
        while (!page.isEmpty() && page.first().isEmpty())
            page.removeFirst();
        pages.append(page);
    }
    return pages;
}

} // namespace

// The test environment is the only state the tests share. Each test builds its own
// MainWindowFixture and data files, so none depends on what another left behind.
class TestPrintReports : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

    // Opens a coupon file of Acme Dish Soap and Meadow Milk and a shopping list of `items`.
    void openFiles(MainWindowFixture& f, const QStringList& items, double milkValue = 12.5)
    {
        {
            // The recordsets live in an inner block so that they are gone before the window opens
            // the same files further down.
            auto coupons = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                               ->openRecordset(QStringLiteral("Coupons"));
            // Chosen for the formatting: the year 1998 is printed as 98, the quantity 2 as 02, and
            // the value 0.5 as $0.50.
            addCoupon(*coupons, {QStringLiteral("Acme"), QStringLiteral("Dish Soap"), QStringLiteral("Soap"),
                                 0.5, QStringLiteral("06/12/1998"), QStringLiteral("Kitchen"), false, 2});
            // The null location is printed as n/a, and the three-digit quantity passes the
            // two-digit padding unchanged. Raising milkValue to 1000000 makes this the coupon that
            // no longer fits the value column.
            addCoupon(*coupons, {QStringLiteral("Meadow"), QStringLiteral("Milk"), QStringLiteral("Dairy"),
                                 milkValue, QStringLiteral("01/05/2027"), QVariant(), false, 100});
            auto list = createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList)
                            ->openRecordset(QStringLiteral("Shopping List"));
            for (const QString& item : items)
                addValue(*list, QStringLiteral("Item"), item);
        }
        // The coupon file is opened first and the shopping list second; both stay open for the
        // rest of the test, which the search and the reports rely on.
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
    }

    // File > Export > List Items to PDF... into `pdf`, in Courier.
    void exportList(MainWindowFixture& f, const QString& pdf)
    {
        // Queues the dialogs and triggers the action in one call, so a caller has to put its print
        // output, umask and folder contents in place beforehand.
        f.exportToPdf(QStringLiteral("mnuFileExportShopping"), QStringLiteral("the list items"), pdf,
                      courier);
    }

private Q_SLOTS:
    // Qt Test runs this before the first test and cleanupTestCase after the last, so the
    // environment outlives every fixture.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    // The rows hold whole reports, so a change in padding, in upper case or in the empty lines
    // shows up as a difference. The first line of each is empty and the title comes second.
    void printsEachReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("lines");
        // Brand and product are printed in upper case while the location keeps its case. The dots
        // before the value shrink as it grows, so $0.50 and $12.50 end in the same column.
        QTest::newRow("coupons") << "mnuFilePrintCoupons" << 0 << "the coupons"
                                 << QStringList{
                                        "",
                                        "COUPON FILE CONTENTS - coupons.cpn 12/20/2026",
                                        "",
                                        "BRAND................PRODUCT.....................VALUE..QNTY..."
                                        "EXPIRATION....LOCATION",
                                        "ACME.................DISH SOAP...................$0.50...02....."
                                        "06/12/98.....Kitchen",
                                        "MEADOW...............MILK.......................$12.50...100....."
                                        "01/05/27.....n/a",
                                        "",
                                        "Total number of coupons:  2"};
        QTest::newRow("list items") << "mnuFilePrintShopping" << 1 << "the list items"
                                    << QStringList{"",
                                                   "SHOPPING LIST FILE CONTENTS - list.shl 12/20/2026",
                                                   "",
                                                   "ITEM#......ITEM",
                                                   "1..........Milk",
                                                   "2..........Paper Towels",
                                                   "",
                                                   "Total number of list items:  2"};
    }

    void printsEachReport()
    {
        QFETCH(QString, action);
        QFETCH(int, tab);
        QFETCH(QString, report);
        QFETCH(QStringList, lines);
        MainWindowFixture f;
        frmMain& w = f.start();
        openFiles(f, {QStringLiteral("Milk"), QStringLiteral("Paper Towels")});
        // Tab 3 belongs to none of the rows, which expect 0 or 1, so the later check on the
        // current tab proves that the action switched it.
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        f.printOutput.installed = true;
        // Differs from the usual font in family, size and weight, so a job that ignored the
        // dialog's answer would not compare equal.
        const Dialogs::FontChoice bold{QStringLiteral("Liberation Mono"), 12, true};
        f.dialogs.expectFont(bold);
        f.expectReportProgress(Destination::Printer, report);
        const qsizetype couponAt = w.data().datcoupons.records().position();
        const qsizetype itemAt = w.data().datShopping.records().position();
        // Guards the position checks at the end: with the coupons not yet at 2 and the list not
        // yet at 0, arriving there can only come from the report.
        QVERIFY(couponAt < 2 && itemAt > 0);
        f.trigger(action);

        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), tab);
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        const auto& delivered = f.printOutput.deliveries().first();
        QCOMPARE(delivered.destination, Destination::Printer);
        QCOMPARE(delivered.job.font, bold);
        QCOMPARE(delivered.job.lines.toStringList(), lines);
        // The coupon walk leaves its recordset past the last record; the list goes back to its first.
        QCOMPARE(w.data().datcoupons.records().position(), tab == 0 ? 2 : couponAt);
        // The data control that was not printed must stay where it was. In the coupon row the list
        // keeps itemAt; in the list row the coupons keep couponAt, and the list moves to 0.
        QCOMPARE(w.data().datShopping.records().position(), tab == 1 ? 0 : itemAt);
    }

    // Nine rows: three reports, each sent to three destinations. The title tells the reports
    // apart, and the tab index goes with the report, not with the destination.
    void eachItemSendsItsOwnReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("report");
        const QString coupons = QStringLiteral("COUPON FILE CONTENTS - coupons.cpn 12/20/2026");
        const QString items = QStringLiteral("SHOPPING LIST FILE CONTENTS - list.shl 12/20/2026");
        const QString query = QStringLiteral("SHOPPING LIST - 12/20/2026");
        QTest::newRow("print coupons")
            << "mnuFilePrintCoupons" << 0 << Destination::Printer << coupons << "the coupons";
        QTest::newRow("print list items")
            << "mnuFilePrintShopping" << 1 << Destination::Printer << items << "the list items";
        QTest::newRow("print query") << "mnuFilePrintQuery" << 2 << Destination::Printer << query
                                     << "the query output";
        QTest::newRow("preview coupons")
            << "mnuFilePreviewCoupons" << 0 << Destination::Preview << coupons << "the coupons";
        QTest::newRow("preview list items")
            << "mnuFilePreviewShopping" << 1 << Destination::Preview << items << "the list items";
        QTest::newRow("preview query")
            << "mnuFilePreviewQuery" << 2 << Destination::Preview << query << "the query output";
        QTest::newRow("export coupons")
            << "mnuFileExportCoupons" << 0 << Destination::Pdf << coupons << "the coupons";
        QTest::newRow("export list items")
            << "mnuFileExportShopping" << 1 << Destination::Pdf << items << "the list items";
        QTest::newRow("export query")
            << "mnuFileExportQuery" << 2 << Destination::Pdf << query << "the query output";
    }

    // Every Print, Preview and Export item sends its own report, and only that one, where it says.
    void eachItemSendsItsOwnReport()
    {
        QFETCH(QString, action);
        QFETCH(int, tab);
        QFETCH(Destination, destination);
        QFETCH(QString, title);
        QFETCH(QString, report);
        MainWindowFixture f;
        f.start();
        // The item is named Dairy because that is the category of the milk coupon, so the search
        // has a coupon to find.
        openFiles(f, {QStringLiteral("Dairy")});
        f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                Dialogs::Icon::Information);
        // The search has to run before the query rows are triggered, as they print its output. It
        // runs for the other rows too, so that a wrong action would have a report to send.
        f.trigger(QStringLiteral("mnuFileGoShopping"));
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        f.printOutput.installed = true;
        const QString pdf = f.filePath(QStringLiteral("report.pdf"));
        // Only an export asks for a file name, and it does so before the font dialog, so this
        // expectation has to be queued first.
        if (destination == Destination::Pdf)
            f.dialogs.expectSaveFile(pdf);
        f.dialogs.expectFont(courier);
        f.expectReportProgress(destination, report, pdf);
        f.trigger(action);

        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), tab);
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        const auto& delivered = f.printOutput.deliveries().first();
        QCOMPARE(delivered.destination, destination);
        // Printer and preview jobs must carry no file name at all.
        QCOMPARE(delivered.fileName, destination == Destination::Pdf ? pdf : QString());
        QCOMPARE(delivered.job.lines.toStringList().value(1), title);
    }

    void couponReportOfCollidingCoupons_data() { addLocaleRows(); }

    // Read from the file, each line shows its own coupon's value, quantity and date.
    void couponReportOfCollidingCoupons()
    {
        QFETCH(QString, locale);
        // Declared before the fixture, so the window is built, used and destroyed while the locale
        // is in force.
        const LocaleScope inLocale(locale);
        MainWindowFixture f;
        f.start();
        {
            auto coupons = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                               ->openRecordset(QStringLiteral("Coupons"));
            // A coupon without a location is stored with a null one. The category is the same for
            // all, since the report does not print it.
            for (const CouponColumns& c : collidingCoupons)
                addCoupon(*coupons, {c.brand, c.product, QStringLiteral("Tea"), c.value, c.expiration,
                                     c.location ? *c.location : QVariant(), false, c.quantity});
        }
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        f.printOutput.installed = true;
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Printer, QStringLiteral("the coupons"));
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        // The expected lines come from couponReport() over the same array that filled the file,
        // preceded by the empty line that opens a printed report. A value, quantity or date taken
        // from a neighbouring coupon makes a line differ.
        QCOMPARE(f.printOutput.deliveries().first().job.lines.toStringList(),
                 QStringList{QString()} +
                     couponReport(QStringLiteral("coupons.cpn"), QDate(2026, 12, 20), collidingCoupons));
    }

    void printsTheQueryOutputUnchanged()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        openFiles(f, {QStringLiteral("Dairy")});
        f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                Dialogs::Icon::Information);
        f.trigger(QStringLiteral("mnuFileGoShopping"));
        auto* lstQuery = f.widget<QListView>(QStringLiteral("lstQuery"));
        // Taken before printing, so the comparison is with what the list showed when the action
        // was triggered.
        const QStringList listed = f.queryLines();
        // Keeps the test from passing on an empty or nearly empty search result.
        QVERIFY(listed.size() > 3);
        // Tab and focus are both moved away from the query list, so that the checks after the
        // trigger see them come back.
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(0);
        w.widgets().coupons.dbcBrand->setFocus();
        f.printOutput.installed = true;
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Printer, QStringLiteral("the query output"));
        f.trigger(QStringLiteral("mnuFilePrintQuery"));
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), lstQuery);
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        // Printing adds three lines in front, an empty one, the title and another empty one; the
        // listed lines follow untouched, with no total added.
        QCOMPARE(f.printOutput.deliveries().first().job.lines.toStringList(),
                 QStringList({QString(), QStringLiteral("SHOPPING LIST - 12/20/2026"), QString()}) + listed);
    }

    void fontDialogCancelPrintsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("print") << "mnuFilePrintCoupons";
        QTest::newRow("preview") << "mnuFilePreviewShopping";
    }

    void fontDialogCancelPrintsNothing()
    {
        QFETCH(QString, action);
        MainWindowFixture f;
        f.start();
        openFiles(f, {QStringLiteral("Milk")});
        f.printOutput.installed = true;
        // An empty answer stands for Cancel. No progress is expected after it, as the report must
        // not start.
        f.dialogs.expectFont(std::nullopt);
        f.trigger(action);
        QVERIFY(f.printOutput.deliveries().isEmpty());
    }

    // The value is an index into noPrinterChoices, and no value means Cancel. Index 1, the PDF, is
    // covered by pdfReadsAsTheReportPageAfterPage.
    void withoutAPrinterPrintOffersPreviewOrPdf_data()
    {
        QTest::addColumn<std::optional<int>>("choice");
        QTest::newRow("Preview") << std::optional<int>(0);
        QTest::newRow("Cancel") << std::optional<int>();
    }

    void withoutAPrinterPrintOffersPreviewOrPdf()
    {
        QFETCH(std::optional<int>, choice);
        MainWindowFixture f;
        f.start();
        openFiles(f, {QStringLiteral("Milk")});
        // The printer is not marked as installed here, unlike in most tests, which is what brings
        // up this question.
        f.dialogs.expectChoice(noPrinter, QStringLiteral("Print"), noPrinterChoices, choice);
        // After Cancel neither a font dialog nor a progress window may follow, so they are
        // expected only when a choice was made.
        if (choice) {
            f.dialogs.expectFont(courier);
            f.expectReportProgress(Destination::Preview, QStringLiteral("the list items"));
        }
        f.trigger(QStringLiteral("mnuFilePrintShopping"));
        QCOMPARE(f.printOutput.deliveries().size(), choice ? 1 : 0);
        if (choice)
            QCOMPARE(f.printOutput.deliveries().first().destination, Destination::Preview);
    }

    // Through Qt's own printer layer, on a machine with no printer: Print offers the PDF file, and
    // the file reads line for line as the report, page after page, the progress bar following.
    // With no printer the pages are of the paper usual where the user lives: Letter in en_US.
    void pdfReadsAsTheReportPageAfterPage()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const PdfPage page(courier, QPageSize::Letter);
        // Measured, not fixed, because it depends on the font's metrics. The report has six lines
        // besides the items: at 50 lines a page, 125 items make 131 lines, which fill two pages
        // and put 31 lines on the third.
        const int perPage = page.linesPerPage();
        // Neither the empty line before the total nor the total opens a page.
        const int items = 2 * perPage + perPage / 2;
        openFiles(f, numberedItems(items));
        // From here on f.printOutput receives nothing, so the test can judge the result only by
        // the file.
        w.setPrintOutput(nullptr);
        const QString pdf = f.filePath(QStringLiteral("list.pdf"));
        // Answer 1 picks the PDF, after which Print goes on like an export: file name, font,
        // progress.
        f.dialogs.expectChoice(noPrinter, QStringLiteral("Print"), noPrinterChoices, 1);
        f.dialogs.expectSaveFile(pdf);
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Pdf, QStringLiteral("the list items"), pdf);
        f.trigger(QStringLiteral("mnuFilePrintShopping"));
        // The last three prompts are the file name, the font and the progress window, so the third
        // from the end is the one for the file name.
        QCOMPARE(f.dialogs.prompts()[f.dialogs.prompts().size() - 3].title, pdf); // the name offered

        QStringList lines{QString(), QStringLiteral("SHOPPING LIST FILE CONTENTS - list.shl 12/20/2026"),
                          QString(), QStringLiteral("ITEM#......ITEM")};
        // The number is padded with dots to six places and five more follow, so the text starts in
        // column 12 whatever the number's length: 1 is followed by ten dots, 10 by nine.
        for (int i = 1; i <= items; ++i)
            lines.append(
                QStringLiteral("%1.....Item %2").arg(QString::number(i).leftJustified(6, u'.')).arg(i));
        lines += QStringList{QString(), QStringLiteral("Total number of list items:  %1").arg(items)};
        QCOMPARE(pdfPages(pdf, courier), expectedPages(lines, perPage));
        auto* bar = f.widget<QProgressBar>(QStringLiteral("ProgressBar1"));
        // The window's own bar counts pages, unlike the progress window: two full pages and a part
        // make 3, and it must end full.
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 3);
    }

    void exportAsksForTheFileName()
    {
        MainWindowFixture f;
        f.start();
        openFiles(f, {QStringLiteral("Milk")});
        // Cancelling the file name ends the export at once, so no font dialog is queued for this
        // first trigger.
        f.dialogs.expectSaveFile(std::nullopt);
        f.trigger(QStringLiteral("mnuFileExportCoupons"));
        QVERIFY(f.printOutput.deliveries().isEmpty());
        const QString pdf = f.filePath(QStringLiteral("out.pdf"));
        f.dialogs.expectSaveFile(pdf);
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Pdf, QStringLiteral("the coupons"), pdf);
        f.trigger(QStringLiteral("mnuFileExportCoupons"));
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        QCOMPARE(f.printOutput.deliveries().first().destination, Destination::Pdf);
        QCOMPARE(f.printOutput.deliveries().first().fileName, pdf);
        // The progress window is the last prompt, so the second from the end is the font dialog,
        // which shows that it came after the file name.
        QCOMPARE(f.dialogs.prompts()[f.dialogs.prompts().size() - 2].kind, ScriptedDialogs::Kind::Font);
    }

    void cancelInTheProgressWindow_data()
    {
        QTest::addColumn<std::optional<qint64>>("cancelAt"); // none: the report runs to its end
        QTest::addColumn<bool>("earlierFile");
        // The bar's first eighth counts the lines as they are made, a look at it every 4,096
        // lines; the rest the pages drawn, which take seven times as long.
        const qint64 lines = manyCoupons + 6;
        // With 5000 coupons and six other lines the report has 5006 lines, so 4096 falls while
        // they are still being made. The value lines + 1, or 5007, is the first past that stage
        // and so falls among the pages.
        QTest::newRow("while the lines are made") << std::optional<qint64>(4096) << true;
        QTest::newRow("while the pages are drawn") << std::optional<qint64>(lines + 1) << true;
        QTest::newRow("before any file was there") << std::optional<qint64>(lines + 1) << false;
        QTest::newRow("no Cancel") << std::optional<qint64>() << true;
    }

    // Cancel in the progress window ends the export without a message and leaves no part of the
    // PDF file: a file of that name stays as it was.
    void cancelInTheProgressWindow()
    {
        QFETCH(std::optional<qint64>, cancelAt);
        QFETCH(bool, earlierFile);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString coupons = f.filePath(QStringLiteral("many.cpn"));
        // One recursive statement counts i from 1 up to manyCoupons and inserts a coupon for each,
        // in place of thousands of separate calls.
        createDataFile(coupons, DataFileKind::Coupon)
            ->execute(QStringLiteral(
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity) "
                          "SELECT 'Brand ' || i, 'Product', 'Tea', 5000, '2027-06-30 00:00:00', 1 FROM n")
                          .arg(manyCoupons));
        f.openFile(QStringLiteral("many.cpn"), QStringLiteral("Coupon Database opened"));
        w.setPrintOutput(nullptr);
        // A folder of its own keeps the data file out of the listing, which can then show any file
        // the export leaves.
        const QString folder = f.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = QDir(folder).filePath(QStringLiteral("many.pdf"));
        // The block closes the file, and so writes its text out, before the export starts.
        if (earlierFile) {
            QFile before(pdf);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("an earlier report");
        }
        f.dialogs.expectSaveFile(pdf);
        f.dialogs.expectFont(courier);
        f.expectReportProgress(Destination::Pdf, QStringLiteral("the coupons"), pdf, cancelAt);
        f.trigger(QStringLiteral("mnuFileExportCoupons"));

        const auto progress = f.dialogs.progressSeen();
        QCOMPARE(progress.size(), 1);
        // Lines count for one eighth and pages for seven, so the maximum is 8 times 5006, or
        // 40048.
        QCOMPARE(progress[0].maximum, 8 * (manyCoupons + 6));
        // The condition groups as (earlierFile || !cancelAt): the PDF is there if it existed
        // before or if the export ran to its end. Only a cancelled export with no earlier file
        // leaves the folder empty.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 earlierFile || !cancelAt ? QStringList{"many.pdf"} : QStringList());
        if (cancelAt) {
            // Cancel takes effect at a look at the window, so the last value may lie beyond
            // cancelAt, but it must stay short of the maximum.
            QVERIFY(progress[0].last >= *cancelAt && progress[0].last < progress[0].maximum); // stopped there
            QFile after(pdf);
            if (earlierFile) {
                QVERIFY(after.open(QIODevice::ReadOnly));
                QCOMPARE(after.readAll(), QByteArray("an earlier report"));
            }
        } else {
            QCOMPARE(progress[0].last, progress[0].maximum);
            // The total is the last line of the report, so finding it at the end of the last page
            // shows that the file was written to its end.
            QCOMPARE(pdfPages(pdf, courier).last().last(),
                     QStringLiteral("Total number of coupons:  %1").arg(manyCoupons));
        }
    }

    void pdfFileTakesTheModeOfTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The numbers are octal. A new plain file starts from 0666 and loses the bits of the mask:
        // 0666 without 022 gives 0644, without 077 gives 0600, and without 027 gives 0640.
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 077") << 077 << 0600;
        QTest::newRow("umask 027") << 027 << 0640;
    }

    // A PDF file gets the mode every new file of the user's gets, as the umask gives it.
    void pdfFileTakesTheModeOfTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        MainWindowFixture f;
        frmMain& w = f.start();
        openFiles(f, {QStringLiteral("Milk")});
        w.setPrintOutput(nullptr);
        const QString pdf = f.filePath(QStringLiteral("list.pdf"));
        // Set only after the data files are made and opened, so the mask bears on the export
        // alone.
        const UmaskScope umask(static_cast<mode_t>(mask));
        exportList(f, pdf);
        QCOMPARE(fileMode(pdf), mode);
        // The mode says nothing of the contents, so the total is read as well to show that the PDF
        // is complete.
        QCOMPARE(pdfPages(pdf, courier).last().last(), QStringLiteral("Total number of list items:  1"));
    }

    // An export killed while it wrote leaves its part; the next export of that name removes it,
    // but not the part another export is writing now, nor anything whose name is not exactly that
    // of a part of the file, nor what is not a plain file.
    void exportRemovesThePartsOfKilledExports()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        openFiles(f, {QStringLiteral("Milk")});
        w.setPrintOutput(nullptr);
        const QString folder = f.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = QDir(folder).filePath(QStringLiteral("list.pdf"));
        // This holder stays alive through the export and stands for another one still writing to
        // the same name; the two below are killed to leave abandoned parts.
        const PartHolder writing(pdf);
        PartHolder killed(pdf);
        PartHolder killedToo(pdf);
        // An empty name would mean that a holder made no part, and the checks below would then
        // prove nothing.
        QVERIFY(!writing.partName().isEmpty() && !killed.partName().isEmpty() &&
                !killedToo.partName().isEmpty());
        killed.kill();
        killedToo.kill();
        // The killed parts must still be on disk at this point, or their absence after the export
        // would not show that it removed them.
        QVERIFY(QFileInfo::exists(killed.partName()) && QFileInfo::exists(killedToo.partName()));

        // Each name misses the form of a part in one way: more text after .part, five or seven
        // characters in the middle instead of six, another file name in front, a hyphen among the
        // six, capitals in the ending, or another character in place of a dot.
        const QStringList lookAlikes{
            QStringLiteral("list.pdf.AbC123.part.bak"), QStringLiteral("list.pdf.AbC12.part"),
            QStringLiteral("list.pdf.AbC1234.part"),    QStringLiteral("xlist.pdf.AbC123.part"),
            QStringLiteral("other.pdf.AbC123.part"),    QStringLiteral("list.pdf.Ab-123.part"),
            QStringLiteral("list.pdf.AbC123.PART"),     QStringLiteral("list.pdf.AbC123.part-wal"),
            QStringLiteral("list.pdfXAbC123.part"),     QStringLiteral("list.pdf.AbC123Xpart")};
        for (const QString& name : lookAlikes) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file holds its own name, so the reading at the end can tell an untouched file
            // from one emptied or replaced.
            file.write(name.toUtf8());
        }
        // These names do have the form of a part, with six letters or digits in the middle, so
        // only the kind of entry can spare them.
        QStringList notFiles{QStringLiteral("list.pdf.Folder.part"), QStringLiteral("list.pdf.Linked.part"),
                             QStringLiteral("list.pdf.Fifo00.part")};
        QVERIFY(QDir(folder).mkdir(notFiles[0]));
        // The link points to an existing plain file, so a check that followed links would take it
        // for a part.
        QVERIFY(QFile::link(QDir(folder).filePath(lookAlikes[0]), QDir(folder).filePath(notFiles[1])));
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(folder).filePath(notFiles[2])).constData(), 0600), 0);
        // Giving a file to another user takes root's rights, so this case runs only as root;
        // otherwise the expected list simply lacks it.
        if (::geteuid() == 0) {
            // A part of the name that another user left is not ours to remove.
            const QString othersPart = QDir(folder).filePath(QStringLiteral("list.pdf.Others.part"));
            // Copying a killed part leaves ownership as the only thing that sets this file apart
            // from one the export must remove.
            QVERIFY(QFile::copy(killed.partName(), othersPart));
            QCOMPARE(::chown(QFile::encodeName(othersPart).constData(), 65534, 65534), 0);
            notFiles.append(QFileInfo(othersPart).fileName());
        }

        exportList(f, pdf);
        // What must be left is every decoy, the new PDF and the part still being written. The two
        // killed parts are missing from the list on purpose.
        QStringList expected = lookAlikes + notFiles;
        expected << QStringLiteral("list.pdf") << QFileInfo(writing.partName()).fileName();
        expected.sort();
        // System is needed for the FIFO to be listed, and Hidden brings in names that start with a
        // dot, so a leftover of either sort would show. Both lists are sorted by name, as the
        // comparison goes by position.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 expected);
        for (const QString& name : lookAlikes) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), name.toUtf8());
        }
        QCOMPARE(pdfPages(pdf, courier).last().last(), QStringLiteral("Total number of list items:  1"));
    }

    void exportNeverWritesOverAnOpenDataFile()
    {
        MainWindowFixture f;
        f.start();
        openFiles(f, {QStringLiteral("Milk")});
        const QString dataFile = f.filePath(QStringLiteral("list.shl"));
        f.dialogs.expectSaveFile(dataFile);
        // The refusal follows the file name directly: no font dialog or progress window is queued,
        // so the export has to stop before either.
        f.dialogs.expectMessage(
            QStringLiteral("%1 is an open data file.\rChoose another name for the PDF file.")
                .arg(QDir::toNativeSeparators(dataFile)));
        f.trigger(QStringLiteral("mnuFileExportShopping"));
        QVERIFY(f.printOutput.deliveries().isEmpty());
        // Opens the file anew instead of asking the window, so the count shows that the database
        // on disk is still readable and has its one item.
        auto items = Database::open(dataFile)->openRecordset(QStringLiteral("Shopping List"));
        QCOMPARE(items->RecordCount(), 1);
    }

    // The two rows fail at different stages: the first when the finished job is handed to the
    // printer, the second while the lines are made, as the value does not fit. Both must end in
    // the same form of message, a heading, a number and a text.
    void failuresShowThePrinterErrorReport_data()
    {
        QTest::addColumn<double>("milkValue");
        QTest::addColumn<QString>("printerFailure");
        QTest::addColumn<QString>("report");
        QTest::newRow("the printer refuses") << 12.5 << "The printer is out of paper."
                                             << "Printer Error: \r\n482\r\nThe printer is out of paper.";
        QTest::newRow("a value wider than its column")
            << 1000000.0 << ""
            << "Printer Error: \r\n3000\r\nThe coupon value $1,000,000.00 is too large for the value column "
               "of the report.";
    }

    void failuresShowThePrinterErrorReport()
    {
        QFETCH(double, milkValue);
        QFETCH(QString, printerFailure);
        QFETCH(QString, report);
        MainWindowFixture f;
        frmMain& w = f.start();
        openFiles(f, {QStringLiteral("Milk")}, milkValue);
        f.printOutput.installed = true;
        // An empty text means that the printer works, so in that row the failure can only come
        // from the coupon value.
        if (!printerFailure.isEmpty())
            f.printOutput.printerFailure = printerFailure;
        f.dialogs.expectFont(courier);
        // The progress window is expected in both rows, since it is already up when the report
        // fails; the error message comes after it.
        f.expectReportProgress(Destination::Printer, QStringLiteral("the coupons"));
        f.dialogs.expectMessage(report);
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        // No part of a report may be delivered: a failure on the second coupon must not send the
        // lines made for the first.
        QVERIFY(f.printOutput.deliveries().isEmpty());
        // Refreshed after the report: the first coupon is current again.
        QCOMPARE(w.data().datcoupons.records().position(), 0);
    }
};

// The class is defined in this source file, so the moc output has to be included after it to
// supply its meta-object code.
QTEST_MAIN(TestPrintReports)
#include "tst_print_reports.moc"
