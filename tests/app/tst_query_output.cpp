#include "app/list_query_output.h"
#include "app/query_lines_model.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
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

} // namespace

class TestQueryOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

    void compactLinesKeepEachLine()
    {
        const QStringList written = mixedLines(5000);
        CompactLines lines;
        for (const QString& line : written)
            lines.append(line);
        QCOMPARE(lines.size(), written.size());
        QCOMPARE(lines.toStringList(), written);
        QCOMPARE(lines.at(3), written[3]);
        QCOMPARE(lines.at(4999), written[4999]);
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
