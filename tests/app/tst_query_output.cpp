#include "app/list_query_output.h"
#include "support/test_environment.h"

#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

QStringList listLines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines.append(list.item(i)->text());
    return lines;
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
    QListWidget* list = new QListWidget;
    QProgressBar* bar = new QProgressBar;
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

    // A walk's lines and steps are shown together once the command returns to the event loop.
    void linesAndProgressShowAfterTheCommand()
    {
        OutputWindow w;
        w.list->addItem(QStringLiteral("earlier"));
        ListQueryOutput output(w.tabs, 1, w.list, w.bar, &w.window, std::chrono::hours(1));
        output.clear();
        output.setProgressMaximum(4);
        QSignalSpy barMoves(w.bar, &QProgressBar::valueChanged);
        for (int i = 0; i < 3; ++i) {
            output.addLine(QStringLiteral("line %1").arg(i));
            output.advanceProgress();
            output.keepAlive();
        }
        QCOMPARE(w.list->count(), 0);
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
        output.advanceProgress();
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
            QVERIFY(w.list->visualItemRect(w.list->item(row)).width() >= wideWidth);
        QVERIFY(w.list->horizontalScrollBar()->isVisible());

        output.clear();
        output.addLine(QStringLiteral("short"));
        settle();
        QVERIFY(w.list->visualItemRect(w.list->item(0)).width() < wideWidth);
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
            shownAtCommit.append(w.list->count());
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
