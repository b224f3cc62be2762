/*
 * Exercises the whole way from text calls to finished pages. Text goes into a CollectingPrinter,
 * which hands over one PrintJob of font and lines when the document ends, and QtPrinter lays that
 * job out as a PDF file, a preview or paper. Most checks export a PDF file into a shared temporary
 * folder and read it back with pdftotext, pdffonts or pdfinfo, so those programs must be
 * installed. PdfPage supplies the expected lines per page, characters per line and pitch, so
 * expectations follow the real page geometry. The preview blocks until it closes, so those tests
 * queue a timer first that inspects and closes it from inside its event loop.
 */
#include "platform/collecting_printer.h"
#include "platform/qt/qt_printer.h"
#include "reports/report_lines.h"
#include "support/pdf_text.h"
#include "support/recording_printer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The font checks below expect this name to resolve to Liberation Mono, so they need that font on
// the machine.
const Printer::Font courier{QStringLiteral("Courier New"), 10};
// The size a document too wide for the page prints in, on a landscape page.
const Printer::Font smallestCourier{QStringLiteral("Courier New"), 7};

// The page of a document whose lines are too wide for any page, on which its widest lines are cut.
PdfPage pageOfCutLines()
{
    // The tests that use this page set no paper on their QtPrinter, so A4 here must agree with the
    // paper it picks by itself, which is A4 in the C locale.
    return PdfPage(smallestCourier, QPageSize::A4, QPageLayout::Landscape);
}

// Where the first word of a PDF file stands from the top of its page, in points.
qreal topOfFirstWord(const QString& fileName)
{
    // With -bbox the tool writes one element per word with its box, and the final "-" sends that
    // to standard output instead of a file.
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    // Page elements carry a width and height but no yMin, so the first match belongs to the first
    // word.
    const qsizetype at = boxes.indexOf(QLatin1String("yMin=\""));
    // Skips the six characters of the marker and reads up to the closing quote: yMin="47.3" gives
    // 47.3. A file without words gives -1, which no real position equals.
    return at < 0 ? -1 : boxes.mid(at + 6).section(QLatin1Char('"'), 0, 0).toDouble();
}

// The names of the fonts embedded in a PDF file, without their subset tags.
QStringList pdfFontNames(const QString& fileName)
{
    // Duplicates are kept, so comparing the result with a list of one name also proves that a
    // single font was embedded.
    QStringList names;
    const QStringList rows = run(QStringLiteral("pdffonts"), {fileName}).split(QLatin1Char('\n'));
    // The first two rows are the column titles and the dashes below them.
    for (const QString& row : rows.mid(2)) {
        const QString name = row.section(QLatin1Char(' '), 0, 0);
        // The output ends in a line break, which leaves an empty last row to skip. A subset font
        // is listed as ABCDEF+LiberationMono, and the part after the last plus is kept; a name
        // without a plus stays whole.
        if (!name.isEmpty())
            names.append(name.section(QLatin1Char('+'), -1));
    }
    return names;
}

// Runs the action and returns the description of the PrinterError it throws. No value means
// nothing was thrown, which differs from an error with an empty description; exceptions of other
// types pass through.
std::optional<QString> printerErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PrinterError& error) {
        return error.description();
    }
    return std::nullopt;
}

// The width and height of each page of a PDF file, in points, as pdfinfo tells them.
QList<QSizeF> pdfPageSizes(const QString& fileName)
{
    QList<QSizeF> sizes;
    // Given a page range, pdfinfo prints a size for every page in it instead of one size for the
    // file. The range stops at 999, far above what these tests print.
    const QString info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("999"), fileName});
    // The page number is required by the pattern: "Page    1 size: 595 x 842 pts" yields 595 and
    // 842.
    static const QRegularExpression size(QStringLiteral(R"(Page +\d+ size: +([\d.]+) x ([\d.]+) pts)"));
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch page = it.next();
        sizes.append({page.captured(1).toDouble(), page.captured(2).toDouble()});
    }
    return sizes;
}

// The size in points of the fixed-pitch font a PDF file prints `word` in, from the word's width.
qreal pointsOfWord(const QString& fileName, const QString& word)
{
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    // Captures the left edge, the right edge and the text. The text is compared as the tool writes
    // it, so a word to look for must hold no blanks and no characters that are escaped in markup,
    // such as & or <.
    static const QRegularExpression box(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = box.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        if (found.captured(3) == word) {
            const qreal width = found.captured(2).toDouble() - found.captured(1).toDouble();
            // Dividing the pitch at 100 points by 100 gives the width of one character per point
            // of size, about 0.6. A word of 10 characters that is 57 points wide is then 57 / (10
            // x 0.6) = 9.5 points. The result holds only for text in this family.
            const qreal pitchPerPoint = PdfPage({courier.name, 100}).pitchPoints() / 100;
            return width / (word.size() * pitchPerPoint);
        }
    }
    // Returned when the word is not in the file, so a comparison with any real size fails.
    return -1;
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1.....line %1").arg(i, 5, 10, QLatin1Char('0')));
    return lines;
}

} // namespace

// Qt Test calls the private slots in turn, and one with a _data partner once for each row that
// partner adds. The temporary folder lasts as long as the object, so rows of one test that use the
// same file name write over each other's file.
class TestPrinter : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString pdfFile(const QString& name) const { return m_dir.filePath(name + QStringLiteral(".pdf")); }

private Q_SLOTS:
    // A script step is "print:text", "line:text" or anything else for an empty line; the second
    // column holds the lines the document must end up with.
    void collectingPrinterBuildsLines_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("print stays on the line")
            << QStringList{"print:COUPON FILE CONTENTS - ", "print:c.cpn", "line: 12/20/26"}
            << QStringList{"COUPON FILE CONTENTS - c.cpn 12/20/26"};
        QTest::newRow("empty lines") << QStringList{"empty", "line:ITEM#......ITEM", "empty"}
                                     << QStringList{"", "ITEM#......ITEM", ""};
        QTest::newRow("the end ends an open line")
            << QStringList{"line:first", "print:Total: ", "print:3"} << QStringList{"first", "Total: 3"};
        // Printing an empty text still opens a line, so the result is one empty line, unlike the
        // next row, where no call was made and there are no lines at all.
        QTest::newRow("an open empty text is a line") << QStringList{"print:"} << QStringList{""};
        QTest::newRow("nothing printed") << QStringList{} << QStringList{};
    }

    void collectingPrinterBuildsLines()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, lines);
        // Takes the base class, so that one script drives both the real collector and the recorder
        // the other tests rely on, and the two are held to the same rules for joining text into
        // lines.
        auto play = [&](Printer& printer) {
            for (const QString& step : script) {
                // Everything after the first colon is the text, so "print:Total: " prints "Total:
                // " with its own colon and blank.
                const QString text = step.section(QLatin1Char(':'), 1);
                if (step.startsWith(QLatin1String("print:")))
                    printer.print(text);
                else if (step.startsWith(QLatin1String("line:")))
                    printer.printLine(text);
                else
                    printer.printEmptyLine();
            }
        };
        QList<PrintJob> delivered;
        CollectingPrinter printer([&](const PrintJob& job) { delivered.append(job); });
        play(printer);
        QVERIFY(delivered.isEmpty()); // nothing goes out before the document ends
        printer.endDocument();
        RecordingPrinter recorder;
        play(recorder);
        recorder.endDocument();
        // This holds for the row without steps too: a document with no lines is still delivered,
        // once.
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered.first().lines.toStringList(), lines);
        QCOMPARE(recorder.lines(), lines);
        QCOMPARE(recorder.transcript(), lines + QStringList{RecordingPrinter::endNote});
    }

    // A job has one font for all its lines, so the collector cannot keep the place where the font
    // changed.
    void eachDocumentIsDeliveredWithTheFontSet()
    {
        const Printer::Font bold{QStringLiteral("Liberation Mono"), 12, true};
        QList<PrintJob> delivered;
        CollectingPrinter printer([&](const PrintJob& job) { delivered.append(job); });
        printer.printEmptyLine();
        // Set after a line was already printed, yet the whole first document is expected in it,
        // and the second document keeps it without setting it again.
        printer.setFont(bold);
        printer.printLine(QStringLiteral("one"));
        printer.endDocument();
        printer.printLine(QStringLiteral("two"));
        printer.endDocument();
        // The second job holds just its own line, which shows that the collected lines are cleared
        // at the end of a document while the font is not.
        QCOMPARE(delivered, (QList<PrintJob>{{bold, {QString(), QStringLiteral("one")}},
                                             {bold, {QStringLiteral("two")}}}));
    }

    void recorderNotesFontChangesWhereTheyHappen()
    {
        RecordingPrinter printer;
        printer.printEmptyLine();
        // The values after the size are bold, italic and underline, in the order the note spells
        // them.
        printer.setFont({QStringLiteral("Courier New"), 8.25, true, true, true});
        printer.printLine(QStringLiteral("SHOPPING LIST - 12/20/26"));
        printer.endDocument();
        // Unlike a PrintJob, the transcript keeps the order of calls, so the font note stands
        // between the empty line and the text.
        QCOMPARE(printer.transcript(), (QStringList{"", "[font Courier New 8.25 bold italic underline]",
                                                    "SHOPPING LIST - 12/20/26", RecordingPrinter::endNote}));
        QCOMPARE(printer.documentsEnded(), 1);
    }

    // Dot leaders and blanks come back character for character from a fixed-pitch font.
    void pdfHoldsTheLinesExactly()
    {
        // The heading line has 85 characters, 510 points wide at size 10, which still fits the
        // 523.3 points of A4, so the report is not shrunk. The empty lines must come back in their
        // places as well.
        const PrintJob job{
            courier,
            {QStringLiteral("COUPON FILE CONTENTS - c.cpn 12/20/26"), QString(),
             QStringLiteral(
                 "BRAND................PRODUCT.....................VALUE..QNTY...EXPIRATION....LOCATION"),
             QStringLiteral(
                 "ACME.................DISH SOAP...................$0.50...02.....06/12/98.....Kitchen"),
             QStringLiteral("....................MILK........................$12.50...10.....01/"
                            "01/27.....n/a"),
             QString(), QStringLiteral("Total number of coupons:  2")}};
        const QString file = pdfFile(QStringLiteral("exact"));
        QtPrinter().exportPdf(job, file);
        QCOMPARE(pdfPages(file, courier), QList<QStringList>{job.lines.toStringList()});
        QCOMPARE(pdfFontNames(file), QStringList{QStringLiteral("LiberationMono")}); // fixed pitch
    }

    // Lines are drawn a glyph per character, looked up once; a character the report's font lacks
    // is drawn by the font that stands in for it, and a line of it reads back as it was, columns
    // and all, beside lines drawn the quick way.
    void linesReadBackWhateverFontDrawsThem_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("accented Latin")
            << QStringLiteral("CR\u00c8ME BR\u00dbL\u00c9E.......\u20ac1,50...02");
        QTest::newRow("a star from another font") << QStringLiteral("ACME \u2605.........$0.50...02");
        QTest::newRow("check marks from another font")
            << QStringLiteral("\u2713 MILK.....\u2713 EGGS.....$12.50");
        QTest::newRow("Greek and Cyrillic")
            << QStringLiteral("\u03a3\u03a4\u0391\u03a1.....\u0427\u0410\u0419...$1.00");
    }

    void linesReadBackWhateverFontDrawsThem()
    {
        QFETCH(QString, line);
        // The special line stands between plain ones, so a shift in either way of drawing shows
        // against its neighbours. Doubled in the last line, its characters also fall in columns
        // further right, where a wrong advance would add up.
        const PrintJob job{courier,
                           {QStringLiteral("BRAND................PRODUCT"), line,
                            QStringLiteral("ACME.................DISH SOAP"), line + line}};
        const QString file = pdfFile(QStringLiteral("fallback"));
        QVERIFY(QtPrinter().exportPdf(job, file));
        // This reading depends on where the text stands on the page; the one below depends on the
        // order in which it was drawn. A line could pass one and fail the other.
        QCOMPARE(pdfPages(file, courier), QList<QStringList>{job.lines.toStringList()});
        // Copied from a viewer, the text comes in the order it was drawn: the lines' own.
        QStringList drawnOrder =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")}).split('\n');
        // Blank rows and the form feed that ends a page count as empty after trimming.
        drawnOrder.removeIf([](const QString& text) { return text.trimmed().isEmpty(); });
        QCOMPARE(drawnOrder, job.lines.toStringList());
    }

    // A report chosen at 10 points prints as large as its widest line fits the page's width, in
    // steps of half a point, down to 7 points, and on a landscape page when even 7 points is too
    // wide; no line is cut then. The fixed-pitch font is 0.6 em wide, so at 10 points a line of
    // n characters is 6.0 n points wide, and the printable width (half an inch off each side) is
    // 523.3 points on A4 and 540 on Letter, 769.9 and 720 on their landscape pages.
    void reportFitsThePage_data()
    {
        // Each row names the paper, the two texts that set the widest line, and the size and
        // orientation that must follow from them.
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("landscape");
        const QString shortName = QStringLiteral("coupons.cpn");
        // 23 + 106 + 11 characters: a title of 140.
        const QString longName = QString(102, QLatin1Char('x')) + QStringLiteral(".cpn");
        // The widest coupon line of each: 77 characters before its location.
        QTest::newRow("A4, fits at 10 points")
            << int(QPageSize::A4) << "Kitchen" << shortName << 10.0 << false;
        QTest::newRow("Letter, 88 characters")
            << int(QPageSize::Letter) << "Fridge door" << shortName << 10.0 << false;
        // 88 characters take 528 points at size 10. That fits the 540 of Letter in the row above
        // but not the 523.3 of A4, where 9.5 points gives 501.6.
        QTest::newRow("A4, 88 characters")
            << int(QPageSize::A4) << "Fridge door" << shortName << 9.5 << false;
        // The location has 20 characters, so the line has 97. At 9 points it takes 523.8, just
        // over the 523.3 available, so the size drops one more step to 8.5 and takes 494.7.
        QTest::newRow("A4, the widest coupon")
            << int(QPageSize::A4) << "Garage shelf, left 2" << shortName << 8.5 << false;
        // At 7 points 140 characters still take 588, too wide for a portrait page. The landscape
        // page starts again from 10 points: 9.5 takes 798, over the 769.9 available, and 9 takes
        // 756.
        QTest::newRow("A4, a title of 140") << int(QPageSize::A4) << "Kitchen" << longName << 9.0 << true;
        // The landscape Letter page has 720 points: 9 points would take 756, and 8.5 takes 714.
        QTest::newRow("Letter, a title of 140")
            << int(QPageSize::Letter) << "Kitchen" << longName << 8.5 << true;
    }

    void reportFitsThePage()
    {
        QFETCH(int, paper);
        QFETCH(QString, location);
        QFETCH(QString, fileName);
        QFETCH(double, points);
        QFETCH(bool, landscape);
        // The second coupon has the widest fields and takes the row's location, so it decides the
        // width unless the title is longer. The third has no location.
        const std::vector<ReportCoupon> coupons{
            {QStringLiteral("Acme"), QStringLiteral("Dish Soap"), 0.5, 2, QDate(2027, 6, 12),
             QStringLiteral("Kitchen")},
            {QStringLiteral("Sunny Acres Farms Company"), QStringLiteral("Extra Large Egg Cartons"), 1234.5,
             2, QDate(2027, 1, 5), location},
            {QStringLiteral("Brio"), QStringLiteral("Tea"), 0.5, 1, QDate(2026, 7, 1), std::nullopt}};
        // Date and locale are fixed, so the report's text, and with it the width worked out in the
        // rows, does not change with the machine or the day.
        const QStringList lines = couponReport(fileName, QDate(2026, 12, 20), coupons,
                                               QLocale(QLocale::English, QLocale::UnitedStates));
        const QString file = pdfFile(QStringLiteral("fitted"));
        QtPrinter printer;
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        QVERIFY(printer.exportPdf({courier, lines}, file));

        const QSizeF portrait = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        const QSizeF expectedPage = landscape ? portrait.transposed() : portrait;
        const QList<QSizeF> pages = pdfPageSizes(file);
        QCOMPARE(pages.size(), 1);
        // Half a point allows for paper sizes rounded to whole points, while a different paper or
        // orientation is off by far more.
        QVERIFY2(qAbs(pages[0].width() - expectedPage.width()) < 0.5 &&
                     qAbs(pages[0].height() - expectedPage.height()) < 0.5,
                 qPrintable(
                     QStringLiteral("page of %1 x %2 points").arg(pages[0].width()).arg(pages[0].height())));
        QCOMPARE(pdfPages(file, {courier.name, points}), QList<QStringList>{lines});
        // The heading serves as the word to measure because it is one long run without blanks,
        // which spreads any rounding of its edges over many characters.
        const qreal printed = pointsOfWord(file, couponReportHeader());
        // Sizes go in steps of 0.5, so a tolerance of 0.05 cannot let a neighbouring size pass.
        QVERIFY2(qAbs(printed - points) < 0.05,
                 qPrintable(QStringLiteral("printed at %1 points").arg(printed)));
    }

    void pagesFlowOnWhenOneIsFull()
    {
        const PdfPage page(courier);
        const int perPage = page.linesPerPage();
        QVERIFY2(perPage > 40, "a page holds a report's worth of lines");
        // Two full pages and half of a third: with 60 lines to a page this makes 150 lines, split
        // 60, 60 and 30.
        const PrintJob job{courier, numberedLines(2 * perPage + perPage / 2)};
        QList<std::pair<int, int>> progress;
        QtPrinter printer;
        printer.setPageProgress([&](int pageNumber, int pageCount) {
            progress.append({pageNumber, pageCount});
        });
        const QString file = pdfFile(QStringLiteral("flow"));
        printer.exportPdf(job, file);

        const QList<QStringList> pages = pdfPages(file, courier);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0], job.lines.toStringList().mid(0, perPage));
        QCOMPARE(pages[1], job.lines.toStringList().mid(perPage, perPage));
        QCOMPARE(pages[2], job.lines.toStringList().mid(2 * perPage));
        // Progress is told once per page, counting from 1, and the total is already right on the
        // first call.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    }

    // A line too wide for a landscape page at the smallest size continues on the next lines.
    void longLineContinuesOnTheNextLine_data()
    {
        QTest::addColumn<QString>("line");
        const int width = pageOfCutLines().charactersPerLine();
        // The text is two full widths and 8 characters more, so it is cut into three pieces. With
        // 183 characters to a line, 374 split into 183, 183 and 8.
        QTest::newRow("dot leader") << QStringLiteral("START") + QString(2 * width, QLatin1Char('.')) +
                                           QStringLiteral("END");
        QString words;
        // Stops at the first length of at least 10 over the width, so a short second piece
        // remains. The numbered words make a character lost or doubled at the cut visible.
        for (int i = 0; words.size() < width + 10; ++i)
            words += QStringLiteral("WORD%1...").arg(i);
        QTest::newRow("just over the edge") << words;
    }

    void longLineContinuesOnTheNextLine()
    {
        QFETCH(QString, line);
        const int width = pageOfCutLines().charactersPerLine();
        // The job asks for 10 points, but the wide line brings the whole document down to the
        // smallest size, its short neighbours included, which is why the pages are read back at
        // that size.
        const PrintJob job{courier, {QStringLiteral("before"), line, QStringLiteral("after")}};
        const QString file = pdfFile(QStringLiteral("wrap"));
        QtPrinter().exportPdf(job, file);

        QStringList expected{QStringLiteral("before")};
        // The cut falls after exactly the characters that fit, without regard to words, and adds
        // no hyphen or indent.
        for (qsizetype at = 0; at < line.size(); at += width)
            expected.append(line.mid(at, width));
        expected.append(QStringLiteral("after"));
        // Uncut, the document would have three lines, so this makes sure the row really tests a
        // cut.
        QVERIFY(expected.size() > 3);
        QCOMPARE(pdfPages(file, smallestCourier), QList<QStringList>{expected});
    }

    void boldAndItalicReachThePdf_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("fontName");
        QTest::newRow("regular") << false << false << "LiberationMono";
        QTest::newRow("bold") << true << false << "LiberationMono-Bold";
        QTest::newRow("italic") << false << true << "LiberationMono-Italic";
        QTest::newRow("bold italic") << true << true << "LiberationMono-BoldItalic";
    }

    void boldAndItalicReachThePdf()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, fontName);
        const PrintJob job{{QStringLiteral("Courier New"), 12, bold, italic},
                           {QStringLiteral("ACME.....$0.50")}};
        const QString file = pdfFile(QStringLiteral("style"));
        QtPrinter().exportPdf(job, file);
        // The exact name shows that the real bold or italic face was embedded, not the regular one
        // slanted or thickened.
        QCOMPARE(pdfFontNames(file), QStringList{fontName});
        QCOMPARE(pdfPages(file, courier), QList<QStringList>{job.lines.toStringList()});
    }

    // With no printer the PDF file is of the paper usual in the user's country.
    void pdfWithoutPrinterIsOnTheLocalesPaper_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSizeF>("page");
        // Whole points, 72 to the inch: Letter is 8.5 x 11 inches, which makes 612 x 792.
        const QSizeF letter(612, 792);
        const QSizeF a4(595, 842);
        QTest::newRow("en_US") << "en_US" << letter;
        QTest::newRow("en_CA") << "en_CA" << letter;
        QTest::newRow("fr_CA") << "fr_CA" << letter;
        QTest::newRow("es_MX") << "es_MX" << letter;
        QTest::newRow("en_GB") << "en_GB" << a4;
        QTest::newRow("de_DE") << "de_DE" << a4;
        QTest::newRow("ja_JP") << "ja_JP" << a4;
        QTest::newRow("C") << "C" << a4;
    }

    void pdfWithoutPrinterIsOnTheLocalesPaper()
    {
        QFETCH(QString, locale);
        QFETCH(QSizeF, page);
        if (QtPrinter::printerInstalled())
            QSKIP("this machine has a printer, whose paper the PDF file takes");
        // A default-constructed QLocale is a copy of the current default, kept to put it back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString file = pdfFile(QStringLiteral("paper"));
        const bool written = QtPrinter().exportPdf({courier, {QStringLiteral("ACME.....$0.50")}}, file);
        // Put back before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the changed locale to the tests that follow.
        QLocale::setDefault(before);
        QVERIFY(written);
        const QList<QSizeF> pages = pdfPageSizes(file);
        QCOMPARE(pages.size(), 1);
        // Both sides are rounded to whole points, so 595.28 x 841.89 counts as A4.
        QCOMPARE(pages[0].toSize(), page.toSize());
    }

    // Letters that a font joins into one glyph ("ff", "fi", "ffl") are drawn one by one, so the
    // text reads back from the PDF file letter for letter, in fonts that have such ligatures too.
    void lettersAreNotJoined_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("pdfFont");
        QTest::newRow("DejaVu Sans") << "DejaVu Sans"
                                     << "DejaVuSans";
        QTest::newRow("DejaVu Serif") << "DejaVu Serif"
                                      << "DejaVuSerif";
        QTest::newRow("the reports' font") << courier.name << "LiberationMono";
    }

    void lettersAreNotJoined()
    {
        QFETCH(QString, family);
        QFETCH(QString, pdfFont);
        const QStringList lines{QStringLiteral("Coffee.....Waffles"), QStringLiteral("office fifty flour"),
                                QStringLiteral("Effie's ffl Th")};
        const QString file = pdfFile(QStringLiteral("letters"));
        QVERIFY(QtPrinter().exportPdf({{family, 12}, lines}, file));
        // Without this check a missing family could be replaced by a font without ligatures, and
        // the comparison of the text would then prove nothing.
        QCOMPARE(pdfFontNames(file), QStringList{pdfFont});
        QStringList read =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")})
                .split(QLatin1Char('\n'));
        // The form feed after the page stands in a row of its own behind the last line break. Just
        // whole rows are removed here, so blanks inside or around the printed lines would still
        // show.
        read.removeAll(QStringLiteral("\f"));
        read.removeAll(QString());
        QCOMPARE(read, lines);
    }

    void noPrinterIsToldBeforePrinting()
    {
        // Asks Qt directly, so that the next check compares printerInstalled with an independent
        // answer.
        if (!QPrinterInfo::availablePrinters().isEmpty() || !QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a printer");
        QVERIFY(!QtPrinter::printerInstalled());
        const PrintJob job{courier, {QStringLiteral("line")}};
        // Where the printing system does not run, that is the reason.
        const bool running = run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                                 .startsWith(QLatin1String("scheduler is running"));
        // If printing threw nothing, the left side would have no value and the comparison would
        // fail as well.
        QCOMPARE(printerErrorOf([&] { QtPrinter().printOnPrinter(job); }),
                 running ? QStringLiteral("No printer is installed on this computer.")
                         : QStringLiteral("The printing system is not running."));
    }

    void pdfThatCannotBeWrittenIsAnError()
    {
        // The folder in this path does not exist, so the file cannot be created; the message must
        // carry the full path as it was passed in.
        const QString file = m_dir.filePath(QStringLiteral("no such folder/report.pdf"));
        const PrintJob job{courier, {QStringLiteral("line")}};
        QCOMPARE(printerErrorOf([&] { QtPrinter().exportPdf(job, file); }),
                 QStringLiteral("Cannot write the file %1.").arg(file));
    }

    void collectedDocumentGoesToThePdf()
    {
        const QString file = pdfFile(QStringLiteral("collected"));
        QtPrinter output;
        // The export runs inside endDocument, so the file can be read as soon as that call
        // returns.
        CollectingPrinter printer([&](const PrintJob& job) { output.exportPdf(job, file); });
        printer.printEmptyLine();
        printer.setFont(courier);
        printer.print(QStringLiteral("SHOPPING LIST - "));
        printer.printLine(QStringLiteral("12/20/26"));
        printer.printEmptyLine();
        printer.printLine(QStringLiteral("[ ] MILK"));
        printer.endDocument();
        // Reading the page back gives no row for the empty line at the top, though it keeps the
        // one in the middle, so the leading line needs the check of position below.
        QCOMPARE(pdfPages(file, courier), (QList<QStringList>{{"SHOPPING LIST - 12/20/26", "", "[ ] MILK"}}));
        // The first empty line takes its room at the top of the page, under the top margin.
        QCOMPARE(qRound(100 * topOfFirstWord(file)),
                 qRound(100 * (36 + PdfPage(courier).lineSpacingPoints())));
    }

    // The lines a page holds, a wide one cut over the page's end, go on at the top of the next.
    void wideLineGoesOnOnTheNextPage()
    {
        const PdfPage page = pageOfCutLines();
        const int perPage = page.linesPerPage();
        const int width = page.charactersPerLine();
        // Leaves a single free row on the first page. The wide line needs three rows, so its first
        // piece takes that row and the other two open the second page, followed by three short
        // lines.
        QStringList lines = numberedLines(perPage - 1);
        const QString wide =
            QStringLiteral("WIDE") + QString(2 * width, QLatin1Char('.')) + QStringLiteral("END");
        lines.append(wide);
        lines += numberedLines(3);
        const QString file = pdfFile(QStringLiteral("across"));
        QVERIFY(QtPrinter().exportPdf({courier, lines}, file));

        // Builds the printed rows as one list, which the comparison splits at perPage, so a page
        // must count the pieces of a cut line and not the lines of the job.
        QStringList printed = lines.mid(0, perPage - 1);
        for (qsizetype at = 0; at < wide.size(); at += width)
            printed.append(wide.mid(at, width));
        printed += numberedLines(3);
        QCOMPARE(pdfPages(file, smallestCourier),
                 (QList<QStringList>{printed.mid(0, perPage), printed.mid(perPage)}));
    }

    // Stopped after a page, the export leaves neither a part of the document nor a change to the
    // file of that name.
    void stoppedPdfLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("no file before") << false;
        QTest::newRow("a file before") << true;
    }

    void stoppedPdfLeavesTheFileAsItWas()
    {
        QFETCH(bool, earlierFile);
        // A folder of its own, so that listing it shows anything the export leaves behind, also
        // under another name.
        const QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("stopped.pdf"));
        if (earlierFile) {
            QFile before(file);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("an earlier report");
        }
        const PrintJob job{courier, numberedLines(3 * PdfPage(courier).linesPerPage())};
        QList<std::pair<int, int>> pages;
        // The callback runs after a page and its answer decides whether to go on: page 1 returns
        // true, page 2 returns false, and the third page is not drawn. A stopped export returns
        // false instead of throwing.
        QVERIFY(!QtPrinter().exportPdf(job, file, [&](int page, int pageCount) {
            pages.append({page, pageCount});
            return page < 2;
        }));
        QCOMPARE(pages, (QList<std::pair<int, int>>{{1, 3}, {2, 3}}));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 earlierFile ? QStringList{"stopped.pdf"} : QStringList());
        if (earlierFile) {
            QFile after(file);
            QVERIFY(after.open(QIODevice::ReadOnly));
            // The old bytes must be intact, so the export may not touch the file under its final
            // name before all pages are done.
            QCOMPARE(after.readAll(), QByteArray("an earlier report"));
        }
        // Let go on, it replaces the file.
        QVERIFY(QtPrinter().exportPdf(job, file, [](int, int) { return true; }));
        QCOMPARE(pdfPages(file, courier).size(), 3);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"stopped.pdf"});
    }

    // Stopped while its pages are drawn, the preview closes by itself.
    void stoppedPreviewCloses()
    {
        const PrintJob job{courier, numberedLines(3 * PdfPage(courier).linesPerPage())};
        bool leftOpen = false;
        QTimer guard; // closes a preview left open, so the test ends either way
        guard.setSingleShot(true);
        // Fires inside the preview's own event loop. When the preview has closed in time there is
        // no modal dialog, the cast gives null and nothing happens.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                leftOpen = true;
                dialog->reject();
            }
        });
        guard.start(5000);
        int drawn = 0;
        // Stops at the first page of three. A last page number of 1 shows that drawing did not go
        // on after the refusal.
        QVERIFY(!QtPrinter().preview(job, [&](int page, int) {
            drawn = page;
            return false;
        }));
        QVERIFY(!leftOpen);
        QCOMPARE(drawn, 1);
    }

    // The preview's Print button stands on its toolbar, not behind the toolbar's overflow, in a
    // window high enough to show a page.
    void previewsPrintButtonIsInReach()
    {
        bool inReach = false;
        QString seen = QStringLiteral("no preview");
        // Queued before the preview is opened, because preview does not return while its window is
        // shown. The lambda writes to local variables by reference, which are read after the
        // window has closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* toolBar = dialog->findChild<QToolBar*>();
            const QList<QAction*> actions = toolBar->actions();
            // The action is looked up by the text Qt itself translates for this dialog, so the
            // search does not depend on the language in use.
            const auto print = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
                return action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print");
            });
            if (print != actions.end()) {
                const QWidget* button = toolBar->widgetForAction(*print);
                const auto* overflow =
                    toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                // Wider, the window keeps the height it takes by itself, room for a page.
                inReach = button && button->isVisible() && toolBar->rect().contains(button->geometry()) &&
                          (!overflow || !overflow->isVisible()) &&
                          dialog->height() > dialog->screen()->availableGeometry().height() / 2;
                // Used as the failure message, so that a button out of reach can be explained from
                // the widths: the last number is what the toolbar would need to show everything.
                seen = QStringLiteral("toolbar %1 wide in a window of %2 x %3, wanting %4")
                           .arg(toolBar->width())
                           .arg(dialog->width())
                           .arg(dialog->height())
                           .arg(toolBar->sizeHint().width());
            }
            dialog->reject();
        });
        QtPrinter().preview({courier, {QStringLiteral("ACME.....$0.50")}});
        QVERIFY2(inReach, qPrintable(seen));
    }

    // The preview draws the same pages as the PDF file.
    void previewShowsThePages()
    {
        // One line more than two full pages, so a third page is needed for it.
        const PrintJob job{courier, numberedLines(2 * PdfPage(courier).linesPerPage() + 1)};
        // No preview has this page count, so the test fails if the preview window was never seen.
        int previewPages = -1;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Another dialog, such as an error message, is closed too, so that the call returns,
            // but it leaves the count at -1.
            if (qobject_cast<QPrintPreviewDialog*>(dialog))
                previewPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            dialog->reject();
        });
        QtPrinter().preview(job);
        QCOMPARE(previewPages, 3);
        const QString file = pdfFile(QStringLiteral("previewed"));
        QtPrinter().exportPdf(job, file);
        QCOMPARE(pdfPages(file, courier).size(), previewPages);
    }
};

// Supplies main with the application object that fonts and dialogs need. The include after it
// brings in the generated meta-object code, which a Q_OBJECT class defined in a .cpp file
// requires.
QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
