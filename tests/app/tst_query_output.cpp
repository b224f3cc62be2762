#include "app/list_query_output.h"
#include "data/database.h"
#include "data/engine_fixture.h"
#include "models/query_lines_model.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

QStringList listLines(const QListView& list)
{
    QStringList lines;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        lines.append(list.model()->index(row, 0).data().toString());
    return lines;
}

QRect lineRect(const QListView& list, int row)
{
    return list.visualRect(list.model()->index(row, 0));
}

// A window with the tab control, the list and the progress bar.
struct OutputWindow
{
    OutputWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        tabs->addTab(new QWidget, QStringLiteral("Coupons"));
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(list);
        pageLayout->addWidget(bar);
        tabs->addTab(page, QStringLiteral(" Query Output"));
        window.show();
    }
    QWidget window;
    QTabWidget* tabs = new QTabWidget;
    QListView* list = new QListView;
    QProgressBar* bar = new QProgressBar;
};

// Lines of every kind a list shows: empty ones, repeated ones, accents, other scripts and
// characters beyond the Basic Multilingual Plane, past any block size.
QStringList mixedLines(int count)
{
    const QStringList kinds{QString(),
                            QStringLiteral("  ACME........SOAP...............$0.50"),
                            QStringLiteral("Crème brûlée  Straße  n/a"),
                            QStringLiteral("日本の食品  札幌"),
                            QStringLiteral("\U0001F600 smile"),
                            QStringLiteral(" ")};
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(i % 7 == 6 ? QStringLiteral("line %1").arg(i) : kinds[i % kinds.size()]);
    return lines;
}

// Counts the paint events of a widget.
class PaintCounter final : public QObject
{
public:
    PaintCounter(QWidget& widget, int& paints) : m_paints(paints) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int& m_paints;
};

CouponRow inUse(const QString& brand, const QString& product, const QString& location)
{
    CouponRow c{brand, product, QStringLiteral("Dairy")};
    c.location = location;
    c.inUse = true;
    return c;
}

// Coupons in use whose Clear All In-Use lines ("brand  product  location"), each wider than the
// list, are of two-byte characters or of ASCII: a line of 96 characters in 188 bytes, one of 104
// ASCII characters, more than the first's characters and fewer than its bytes, and one of 87.
const CouponRow twoByteLetters =
    inUse(QStringLiteral("ÄÖÜäöüß").repeated(6).left(40), QStringLiteral("ÉÈÊËéèêëÀÂ").repeated(4),
          QStringLiteral("ÖÄÜß").repeated(3));
const CouponRow longAscii =
    inUse(QString(40, QLatin1Char('A')), QString(40, QLatin1Char('P')), QString(20, QLatin1Char('L')));
const CouponRow shortAscii =
    inUse(QString(40, QLatin1Char('S')), QString(40, QLatin1Char('T')), QStringLiteral("Box"));

// Two-byte letters that the list's fixed-pitch font lacks, drawn by a wider fallback font: a line
// of 76 characters that shows wider than the line of 104 ASCII characters. Four euro signs of three
// bytes each make up for its four blanks, so that half its bytes are as many as its characters.
const CouponRow wideTwoByteLetters =
    inUse(QStringLiteral("ǅǈǋ").repeated(14).left(40), QStringLiteral("ǅǈǋ").repeated(7).left(20),
          QStringLiteral("€€€€ǅǈǋǅǈǋǅǈ"));

QString clearedLine(const CouponRow& c)
{
    return c.brand + QStringLiteral("  ") + c.product + QStringLiteral("  ") + c.location.toString();
}

const CouponRow& namedCoupon(const QString& name)
{
    return name == QLatin1String("two-byte")        ? twoByteLetters
           : name == QLatin1String("wide two-byte") ? wideTwoByteLetters
           : name == QLatin1String("long")          ? longAscii
                                                    : shortAscii;
}

} // namespace

class TestQueryOutput : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // The query list of the real window is as wide as its widest line, measured in characters as
    // they show: a line of two-byte characters takes the width of its characters, not of its
    // bytes, both when it is the widest and when a line longer in characters but shorter in bytes
    // follows it; and one of letters the font lacks is measured, though it has fewer characters
    // than a line before it.
    void listIsAsWideAsTheCharactersOfItsWidestLine_data()
    {
        QTest::addColumn<QStringList>("coupons"); // in key order
        QTest::addColumn<QString>("widest");
        QTest::newRow("two-byte letters alone") << QStringList{"two-byte"} << "two-byte";
        QTest::newRow("two-byte letters, then more ASCII characters")
            << QStringList{"two-byte", "long"} << "long";
        QTest::newRow("ASCII, then more two-byte letters") << QStringList{"short", "two-byte"} << "two-byte";
        QTest::newRow("ASCII, then fewer two-byte letters drawn wider")
            << QStringList{"long", "wide two-byte"} << "wide two-byte";
    }

    void listIsAsWideAsTheCharactersOfItsWidestLine()
    {
        QFETCH(QStringList, coupons);
        QFETCH(QString, widest);
        QCOMPARE(clearedLine(twoByteLetters).size(), 96);
        QCOMPARE(clearedLine(twoByteLetters).toUtf8().size(), 188);
        QCOMPARE(clearedLine(longAscii).size(), 104);
        QCOMPARE(clearedLine(shortAscii).size(), 87);
        QCOMPARE(clearedLine(wideTwoByteLetters).size(), 76);
        QCOMPARE(clearedLine(wideTwoByteLetters).toUtf8().size(), 152);
        MainWindowFixture f;
        f.start();
        {
            auto rs = createDataFile(f.filePath(QStringLiteral("c.cpn")), DataFileKind::Coupon)
                          ->openRecordset(QStringLiteral("Coupons"));
            for (const QString& name : coupons)
                addCoupon(*rs, namedCoupon(name));
        }
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        f.trigger(QStringLiteral("mnuOptionsClearUsed"));
        settle();
        auto* list = f.widget<QListView>(QStringLiteral("lstQuery"));
        const QString widestLine = clearedLine(namedCoupon(widest));
        QVERIFY(f.queryLines().contains(widestLine));
        const int width = list->fontMetrics().horizontalAdvance(widestLine);
        QVERIFY(list->fontMetrics().horizontalAdvance(clearedLine(shortAscii)) > list->viewport()->width());
        QVERIFY(list->fontMetrics().horizontalAdvance(clearedLine(wideTwoByteLetters)) >
                list->fontMetrics().horizontalAdvance(clearedLine(longAscii)));
        const int slack = list->fontMetrics().horizontalAdvance(QStringLiteral("  "));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const int shown = lineRect(*list, row).width();
            QVERIFY2(
                shown >= width && shown < width + slack,
                qPrintable(
                    QStringLiteral("row %1: %2 pixels for a line of %3").arg(row).arg(shown).arg(width)));
        }
    }

    void presentSelectsTheTab()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window);
        output.present();
        QCOMPARE(w.tabs->currentIndex(), 1);
    }

    // A command that presents the output twice before it begins paints the window once; after the
    // event loop has run, or a line was written, presenting paints it again.
    void presentPaintsOnce()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window);
        settle();
        int paints = 0;
        PaintCounter counter(w.window, paints);
        output.present();
        const int first = paints;
        QVERIFY(first > 0);
        output.present();
        QCOMPARE(paints, first);
        output.addLine(QStringLiteral("line"));
        output.present();
        QVERIFY(paints > first);
        const int second = paints;
        settle();
        output.present();
        QVERIFY(paints > second);
    }

    // A walk's lines and steps are shown together once the command returns to the event loop.
    void linesAndProgressShowAfterTheCommand()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::hours(1));
        output.addLine(QStringLiteral("earlier"));
        settle();
        output.clear();
        output.setProgressMaximum(4);
        QSignalSpy barMoves(w.bar, &QProgressBar::valueChanged);
        for (int i = 0; i < 3; ++i) {
            output.addLine(QStringLiteral("line %1").arg(i));
            output.advanceProgress(1);
            output.keepAlive();
        }
        QCOMPARE(w.list->model()->rowCount(), 0);
        settle();
        QCOMPARE(listLines(*w.list), (QStringList{"line 0", "line 1", "line 2"}));
        QCOMPARE(w.bar->maximum(), 4);
        QCOMPARE(w.bar->value(), 3);
        QCOMPARE(barMoves.count(), 1);
    }

    // While a command runs, keepAlive shows what it has written and lets the event loop run the
    // work waiting in it (the painting among it).
    void keepAliveShowsWhatWasWritten()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::milliseconds(0));
        bool queuedWorkRan = false;
        output.setProgressMaximum(2);
        output.addLine(QStringLiteral("first"));
        output.advanceProgress(1);
        QMetaObject::invokeMethod(
            &w.window, [&] { queuedWorkRan = true; }, Qt::QueuedConnection);
        output.keepAlive();
        QCOMPARE(listLines(*w.list), QStringList{"first"});
        QCOMPARE(w.bar->value(), 1);
        QVERIFY(queuedWorkRan);
    }

    // Every line is as wide as the widest, wherever it stands, so the list scrolls to the end of
    // each; a new output forgets the old one's widths.
    void linesAreAsWideAsTheWidest()
    {
        OutputWindow w;
        w.list->setUniformItemSizes(true);
        w.tabs->setCurrentIndex(1);
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window);
        const QString wide(300, QLatin1Char('x'));
        output.addLine(QStringLiteral("header"));
        output.addLine(wide);
        output.addLine(QStringLiteral("short"));
        settle();
        const int wideWidth = w.list->fontMetrics().horizontalAdvance(wide);
        for (int row = 0; row < 3; ++row)
            QVERIFY(lineRect(*w.list, row).width() >= wideWidth);
        QVERIFY(w.list->horizontalScrollBar()->isVisible());

        output.clear();
        output.addLine(QStringLiteral("short"));
        settle();
        QVERIFY(lineRect(*w.list, 0).width() < wideWidth);
        QVERIFY(!w.list->horizontalScrollBar()->isVisible());
    }

    // Lines that report changes show only after the commit, during the command and after it; a
    // commit that fails keeps them back, and reaches the command when keepAlive shows.
    void linesShowAfterTheirCommit()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::milliseconds(0));
        QList<int> shownAtCommit;
        bool failing = false;
        output.commitBeforeShowing([&] {
            shownAtCommit.append(w.list->model()->rowCount());
            if (failing)
                throw std::runtime_error("disk full");
        });
        output.addLine(QStringLiteral("first"));
        output.keepAlive();
        output.keepAlive(); // nothing new to show, nothing to commit
        output.addLine(QStringLiteral("second"));
        settle();
        QCOMPARE(shownAtCommit, (QList<int>{0, 1}));
        QCOMPARE(listLines(*w.list), (QStringList{"first", "second"}));

        failing = true;
        output.addLine(QStringLiteral("lost"));
        settle();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, output.keepAlive());
        QCOMPARE(listLines(*w.list), (QStringList{"first", "second"}));

        output.commitBeforeShowing({});
        settle();
        output.addLine(QStringLiteral("later"));
        settle();
        QCOMPARE(shownAtCommit.size(), 4);
        QCOMPARE(listLines(*w.list), (QStringList{"first", "second", "lost", "later"}));
    }

    // Lines are kept in blocks of a thousand, deflated once they pass the first megabytes.
    void compactLinesKeepEachLine_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::newRow("a few blocks") << mixedLines(5000);
        QStringList wide = mixedLines(5000);
        for (QString& line : wide)
            line += QString(2500, QLatin1Char('.')) + line; // 12 MB in all
        QTest::newRow("deflated past the first blocks") << wide;
    }

    void compactLinesKeepEachLine()
    {
        QFETCH(QStringList, written);
        CompactLines lines;
        for (const QString& line : written) {
            const bool ascii =
                std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
            QCOMPARE(lines.append(line), ascii);
        }
        QCOMPARE(lines.size(), written.size());
        QCOMPARE(lines.toStringList(), written);
        // Out of order, across the edges of the blocks the lines are kept in.
        for (const qsizetype i : {3, 4999, 1023, 1024, 0, 2047, 2048, 4095, 4096, 1})
            QCOMPARE(lines.at(i), written[i]);
        const CompactLines copy = lines;
        lines.append(QStringLiteral("one more"));
        QCOMPARE(copy.toStringList(), written);
        QVERIFY(copy != lines);
        QCOMPARE(CompactLines(written), copy);
        lines.clear();
        QVERIFY(lines.isEmpty());
        QCOMPARE(lines, CompactLines());
    }

    // The list shows the lines through a model of its own, which the model tester checks as the
    // lines arrive and go, past a block of lines.
    void listShowsTheLinesThroughItsModel()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::milliseconds(0));
        QAbstractItemModelTester tester(w.list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList written = mixedLines(5000);
        for (qsizetype i = 0; i < written.size(); ++i) {
            output.addLine(written[i]);
            if (i % 1000 == 999)
                output.keepAlive(); // shows the lines a batch at a time
        }
        settle();
        QCOMPARE(listLines(*w.list), written);
        QCOMPARE(output.lines().lines().toStringList(), written);
        QCOMPARE(w.list->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(), written[2]);
        output.clear();
        settle();
        QCOMPARE(w.list->model()->rowCount(), 0);
        output.addLine(written[3]);
        settle();
        QCOMPARE(listLines(*w.list), QStringList{written[3]});
    }

    // While a command runs, the lines join the list until it shows its first lines; the rest join
    // once the command has ended, so a long list is not laid out again at every keep-alive.
    void firstLinesShowWhileTheCommandRuns()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::milliseconds(0));
        const auto addLines = [&](int count) {
            for (int i = 0; i < count; ++i)
                output.addLine(QStringLiteral("line"));
            output.keepAlive();
            return w.list->model()->rowCount();
        };
        QCOMPARE(addLines(1), 1);
        QCOMPARE(addLines(ListQueryOutput::firstLinesShown - 2), ListQueryOutput::firstLinesShown - 1);
        QCOMPARE(addLines(10), ListQueryOutput::firstLinesShown + 9);
        QCOMPARE(addLines(10), ListQueryOutput::firstLinesShown + 9);
        settle();
        QCOMPARE(w.list->model()->rowCount(), ListQueryOutput::firstLinesShown + 19);
    }

    void clearDropsLinesNotYetShown()
    {
        OutputWindow w;
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::hours(1));
        output.addLine(QStringLiteral("dropped"));
        output.clear();
        output.addLine(QStringLiteral("kept"));
        settle();
        QCOMPARE(listLines(*w.list), QStringList{"kept"});
    }
};

QTEST_MAIN(TestQueryOutput)
#include "tst_query_output.moc"
