/*
 * Starts the program's main window on a settings file of the test's own, changes or plants values,
 * closes the window and checks what the file and the next window make of them. Most tests plant
 * values with store() before start(), drive the controls with real key and mouse events, end the
 * run through shutDown(), and read the result with stored() or from a second MainWindowFixture.
 * The settings file is the state the runs of a test share, and init() removes it between tests, so
 * the order of plant, start, close and read matters. Sizes are kept in twips and shown in pixels,
 * so comparisons go through the twips functions. Tests at another scale factor run the window in a
 * separate process and compare the sizes it prints.
 */
#include "../data/engine_fixture.h"
#include "app/frm_main.h"
#include "app/grid_binding.h"
#include "app/main_settings.h"
#include "app/settings_keys.h"
#include "platform/qt/twips.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// The file the settings store keeps on this platform (an INI file under the test's own folder).
QString settingsFile()
{
    // The QSettings object is built only to be asked for its file name; nothing is written through
    // it, so asking creates no file. The application name stands for both organisation and
    // application, and the pair must stay the one SettingsStore uses: init() deletes this file and
    // tests look in it for what a shutdown wrote.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, settings::appName, settings::appName)
        .fileName();
}

// A file that is absent or cannot be opened gives an empty string, not a failure of its own, so
// the caller's comparison is what fails.
QString settingsText()
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Takes any key type with `section` and `key` members, since number, text and grid keys are of
// different types. To act on a window it has to run before that window's start(), which is when
// the settings are taken in.
template <typename Key> void store(SettingsStore& store, const Key& key, const QString& text)
{
    store.write(settings::appName, key.section, key.key, text);
}

// The fallback text tells a key that is absent from one stored with an empty value. A test that
// expects an empty path therefore fails if the key was never written at all.
template <typename Key> QString stored(const SettingsStore& store, const Key& key)
{
    return store.read(settings::appName, key.section, key.key, QStringLiteral("<missing>"));
}

// Closes the window as the user does, answering Yes to the closing question.
void shutDown(MainWindowFixture& f)
{
    // The answer is set up before close(), because the question comes up while close() is still
    // running. The fixture outlives the closed window's run, so callers go on to read its settings
    // store afterwards.
    f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                             QStringLiteral("Exit Snipkeeper?"), true);
    f.window().close();
    settle();
}

// A key press on a focused control, as the user ticks a box or picks an option.
void press(QWidget* control)
{
    // Space on a focused button goes through Qt's click path and emits clicked(), which
    // setChecked() would not do, so handlers tied to the click run as they do for a user. It
    // toggles a check box but only selects a radio button. Callers first switch to the tab page
    // that holds the control, so that it can take the focus.
    control->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(control, Qt::Key_Space);
    settle();
}

// Drags the right edge of a grid column's header by `by` pixels; answers the new width in pixels.
int widenColumn(QTableView* grid, int column, int by)
{
    // The grip is the last pixel inside the section: for a column at 100 that is 80 wide, the
    // press falls on 179, and with `by` 37 the release falls on 216. Pressing near the section's
    // middle would select the column instead of resizing it. A negative `by` narrows the column.
    // The answer is read back from the header, not computed, because the header may hold the
    // column at its minimum width. The column has to be visible.
    QHeaderView* header = grid->horizontalHeader();
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + by, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
    return header->sectionSize(column);
}

// One run of the main window in a process of its own at a scale factor: it comes up with the
// settings of the test's store, is resized to `resizeTo` (in its own pixels) when that is given,
// and is closed as the user closes it. Answers the size it came with and the size it left with.
struct WindowRun
{
    QSize came;
    QSize left;
};

// Qt reads QT_SCALE_FACTOR when the application object is created, so this process, which already
// has one, cannot change its own scale; each run needs a new process. Runs follow one another
// through the settings file alone: what one stores at its close, the next comes up with.
WindowRun runWindow(const QString& scale, const QSize& resizeTo = {})
{
    // Starts from this process's own environment, so variables set here reach the child as well,
    // and only the scale factor differs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    // The first argument is the folder above the one that holds the settings file: for a file
    // /t/a/b it is /t/a/.., passed on unresolved.
    QStringList arguments{QFileInfo(settingsFile()).absoluteDir().absoluteFilePath(QStringLiteral(".."))};
    // A default QSize is -1 by -1 and so not valid; no size is passed then, and the window keeps
    // the one it came up with.
    if (resizeTo.isValid())
        arguments << QString::number(resizeTo.width()) << QString::number(resizeTo.height());
    QProcess process;
    process.setProcessEnvironment(environment);
    // QStringLiteral takes only a literal, so SNIP_WINDOW_RUN has to be defined at compile time as
    // a quoted path.
    process.start(QStringLiteral(SNIP_WINDOW_RUN), arguments);
    // The limit is two minutes. The call also answers false for a program that did not start; its
    // empty output then splits into a single empty line and fails the count of lines below.
    if (!process.waitForFinished(120'000))
        process.kill();
    // The program prints one line per size, width and height with a blank between. "640 480\n700
    // 500\n" splits into three parts, the last one empty, which is why at least two are asked for
    // and not exactly two.
    const QStringList sizes = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || sizes.size() < 2) {
        // The function form records the failure without leaving the function; the QFAIL macro
        // holds a plain return, which does not compile in a function that returns a value. The
        // child's error output goes into the message, as the test has no other view of that
        // process.
        QTest::qFail(qPrintable(QStringLiteral("The run at scale %1 failed: %2")
                                    .arg(scale, QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        // Both sizes are invalid here, and the calling test runs on with them, so further
        // comparisons in it may fail after the real cause.
        return {};
    }
    // "800 600" becomes 800 by 600; a line that does not have exactly two parts becomes an invalid
    // size, which equals no size of a real window.
    const auto size = [](const QString& line) {
        const QStringList parts = line.split(QLatin1Char(' '));
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    };
    return {size(sizes[0]), size(sizes[1])};
}

// The window's size as the settings file holds it.
QSize storedWindowSize()
{
    // Opened anew at each call, because other processes write the file between calls. The numbers
    // are twips, not pixels, and a missing key reads as 0.
    QSettings file(settingsFile(), QSettings::NativeFormat);
    return {file.value(QStringLiteral("MainWindow/Width")).toInt(),
            file.value(QStringLiteral("MainWindow/Height")).toInt()};
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase once at the start, init before each test
// function and again before each of its data rows, and a function ending in _data to supply the
// rows of the test it is named after.
class TestSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Held by the test object, so the environment outlasts the fixtures, which are local to the
    // test functions.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }
    // Without this, a window would start with what the test or data row before it stored at its
    // close. A file that does not exist makes remove() answer false, which is ignored, as that is
    // a normal state here.
    void init() { QFile::remove(settingsFile()); }

    // Rests on init() having left no settings file. Controls and the window's state are both
    // checked, since a radio button could show a default that the state does not hold.
    void firstStartShowsTheDefaults()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->text(), QStringLiteral(".50"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->text(), QStringLiteral(".35"));
        for (const char* name : {"chkNoDouble", "chkNoTriple", "chkAutoload", "chkReopen"})
            QVERIFY2(!f.widget<QCheckBox>(QString::fromLatin1(name))->isChecked(), name);
        QVERIFY(f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->isEnabled());
        QVERIFY(f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->isEnabled());
        QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeItem0"))->isChecked());
        QCOMPARE(f.widget<QRadioButton>(QStringLiteral("optPurgeItem0"))->text(),
                 QStringLiteral("Expired Coupons"));
        QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeMode0"))->isChecked());
        QCOMPARE(f.widget<QRadioButton>(QStringLiteral("optPurgeMode0"))->text(), QStringLiteral("Manual"));
        QCOMPARE(w.state().purgeitem, 0);
        QCOMPARE(w.state().purgemode, 0);
        QVERIFY(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text().isEmpty());
        QVERIFY(!w.state().GotFields);
        // Each entry ties a grid's widget name to its column object and its settings keys. The
        // grids differ in number of columns and in default width, so both are read from the keys.
        for (const auto& [grid, columns, keys] :
             {std::tuple{QStringLiteral("dbgCoupons"), &w.couponColumns(), settings::CoupGrid},
              std::tuple{QStringLiteral("dbgShopping"), &w.shoppingColumns(), settings::ShopGrid}}) {
            auto* view = f.widget<QTableView>(grid);
            QCOMPARE(columns->columnCount(), keys.columnCount);
            for (int column = 0; column < keys.columnCount; ++column)
                QCOMPARE(columns->widthTwips(column), keys.defaultColumnWidth);
            QCOMPARE(columns->rowHeightTwips(), 225);
            // The height has to reach the view as well as the column object. At 96 dots an inch a
            // pixel is 15 twips, so 225 twips make rows of 15 pixels.
            QCOMPARE(view->verticalHeader()->defaultSectionSize(), twips::toPixelsY(225, view));
        }
        // The loop above compares the grids with these constants, so it would follow a changed
        // constant without notice; these two lines pin the numbers themselves.
        QCOMPARE(settings::CoupGrid.defaultColumnWidth, 1544);
        QCOMPARE(settings::ShopGrid.defaultColumnWidth, 3075);
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        // Column 1 is measured and not column 0, which is hidden in this grid: a hidden section
        // has size 0 whatever width is kept for it.
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), twips::toPixelsX(1544, grid));
    }

    // Everything the user set in one run is there in the next, through a real shutdown and the
    // settings file on disk.
    void everySettingComesBackAfterShutdown()
    {
        MainWindowFixture first;
        // Sizes a user set in an earlier run, the hidden columns' widths among them.
        store(first.settings, settings::CoupGrid.column(0), QStringLiteral("900"));
        store(first.settings, settings::CoupGrid.column(10), QStringLiteral("1000"));
        store(first.settings, settings::CoupGrid.rowHeight(), QStringLiteral("300"));
        store(first.settings, settings::ShopGrid.column(1), QStringLiteral("2000"));
        store(first.settings, settings::ShopGrid.rowHeight(), QStringLiteral("270"));
        frmMain& w1 = first.start();
        // Read in twips from the column object and not in pixels from the header, so that the
        // width kept for a hidden column can be seen.
        QCOMPARE(w1.couponColumns().widthTwips(0), 900);
        QCOMPARE(w1.couponColumns().widthTwips(10), 1000);

        first.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        const QString fieldList = first.filePath(QStringLiteral("fields.fld"));
        first.createFile(QStringLiteral("fields.fld"), QStringLiteral("Fields List Database Created"));
        auto* couponGrid = first.widget<QTableView>(QStringLiteral("dbgCoupons"));
        // The drag is measured in pixels but the file holds twips, so the width is converted here
        // for the check of the file, and the pixel width is kept for the second window. A pixel is
        // 15 twips at 96 dots an inch, so rounding to a whole twip loses no pixel on the way back.
        const int widened = widenColumn(couponGrid, 2, 37);
        const int widenedTwips = twips::fromPixelsX(widened, couponGrid);
        // If the dragged width came out at the default, the later checks would pass even when
        // nothing had been stored.
        QVERIFY(widenedTwips != 1544);

        // The option controls are on this page, and a control on a page that is not current cannot
        // take the focus that press() gives it.
        first.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        press(first.widget<QCheckBox>(QStringLiteral("chkNoTriple")));
        press(first.widget<QRadioButton>(QStringLiteral("optPurgeItem2")));
        press(first.widget<QRadioButton>(QStringLiteral("optPurgeMode1")));
        press(first.widget<QCheckBox>(QStringLiteral("chkAutoload")));
        // The state follows each press at once; it does not wait for the shutdown.
        QCOMPARE(w1.state().purgeitem, 2);
        QCOMPARE(w1.state().purgemode, 1);
        // A limit typed and not yet left is kept as typed.
        auto* doubleBox = first.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"));
        // Focus given with the Tab reason makes a line edit select its whole text, so the typed
        // "0.3" replaces ".50" and is not added to it. The focus stays in the box until the window
        // closes.
        doubleBox->setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClicks(doubleBox, QStringLiteral("0.3"));
        shutDown(first);

        const QString text = settingsText();
        // Whole lines are compared, so "Column1=1544" cannot be met by a line for Column10. The
        // section a line stands in is not checked, which is why the two grids are given different
        // values, such as a RowH of 300 and one of 270. NoDbl is expected although nobody touched
        // it, because unchanged values are written too.
        for (const QString& line :
             {QStringLiteral("[Options]"), QStringLiteral("DCLim=0.3"), QStringLiteral("TCLim=.35"),
              QStringLiteral("PMode=1"), QStringLiteral("PItem=2"), QStringLiteral("NoDbl=0"),
              QStringLiteral("NoTrp=1"), QStringLiteral("AutoloadFields=1"),
              QStringLiteral("FieldsPath=") + fieldList, QStringLiteral("[CoupGrid]"),
              QStringLiteral("Column0=900"), QStringLiteral("Column1=1544"),
              QStringLiteral("Column2=%1").arg(widenedTwips), QStringLiteral("Column10=1000"),
              QStringLiteral("RowH=300"), QStringLiteral("[ShopGrid]"), QStringLiteral("Column1=2000"),
              QStringLiteral("RowH=270")})
            QVERIFY2(text.split(QLatin1Char('\n')).contains(line),
                     qPrintable(line + QStringLiteral("\n") + text));

        MainWindowFixture second;
        frmMain& w2 = second.start(); // the field list opens without a message
        QCOMPARE(second.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->text(), QStringLiteral("0.3"));
        QCOMPARE(second.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->text(), QStringLiteral(".35"));
        QVERIFY(!second.widget<QCheckBox>(QStringLiteral("chkNoDouble"))->isChecked());
        QVERIFY(second.widget<QCheckBox>(QStringLiteral("chkNoTriple"))->isChecked());
        QVERIFY(second.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->isEnabled());
        // Disabled because No Tripling was ticked in the first run, which shows that the restored
        // switch also takes effect on its box.
        QVERIFY(!second.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->isEnabled());
        QVERIFY(second.widget<QRadioButton>(QStringLiteral("optPurgeItem2"))->isChecked());
        QVERIFY(second.widget<QRadioButton>(QStringLiteral("optPurgeMode1"))->isChecked());
        QCOMPARE(w2.state().purgeitem, 2);
        QCOMPARE(w2.state().purgemode, 1);
        QVERIFY(second.widget<QCheckBox>(QStringLiteral("chkAutoload"))->isChecked());
        QVERIFY(w2.state().GotFields);
        QCOMPARE(second.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(), fieldList);
        second.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        auto* grid2 = second.widget<QTableView>(QStringLiteral("dbgCoupons"));
        // The same number of pixels as after the drag, so the way from pixels to twips, through
        // the file and back to pixels lost nothing.
        QCOMPARE(grid2->horizontalHeader()->sectionSize(2), widened);
        QCOMPARE(w2.couponColumns().widthTwips(0), 900);
        QCOMPARE(w2.couponColumns().widthTwips(10), 1000);
        QVERIFY(w2.couponColumns().isHidden(0));
        QCOMPARE(grid2->verticalHeader()->defaultSectionSize(), twips::toPixelsY(300, grid2));
        auto* shopGrid2 = second.widget<QTableView>(QStringLiteral("dbgShopping"));
        QCOMPARE(w2.shoppingColumns().widthTwips(1), 2000);
        QCOMPARE(shopGrid2->verticalHeader()->defaultSectionSize(), twips::toPixelsY(270, shopGrid2));
    }

    // Dragging one row's edge gives every row that height, and that height is what is kept.
    void rowHeightFollowsTheUsersDrag()
    {
        // Two rows are needed: the first is dragged and the second shows whether the others
        // follow.
        MainWindowFixture first;
        first.start();
        first.createFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database Created"));
        first.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(1);
        auto* item = first.widget<QComboBox>(QStringLiteral("dbcItem"));
        for (const QString& text : {QStringLiteral("Dairy"), QStringLiteral("Bread")}) {
            item->setFocus();
            // Selects the text already in the box, so "Bread" replaces "Dairy"; without it the
            // second entry would be typed onto what the box still holds.
            QTest::keyClick(item, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(item, text);
            QTest::mouseClick(first.widget<QPushButton>(QStringLiteral("cmdShoppingAdd")), Qt::LeftButton);
            settle();
        }
        auto* grid = first.widget<QTableView>(QStringLiteral("dbgShopping"));
        QHeaderView* rows = grid->verticalHeader();
        QCOMPARE(grid->model()->rowCount(), 2);
        // The last pixel of row 0 is the grip of its lower edge, as in widenColumn() but
        // downwards. The drag of 9 pixels takes a row from 15 to 24 pixels at 96 dots an inch,
        // which is stored as 360 twips.
        const int edge = rows->sectionViewportPosition(0) + rows->sectionSize(0) - 1;
        const int x = rows->width() / 2;
        QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, QPoint(x, edge));
        QTest::mouseMove(rows->viewport(), QPoint(x, edge + 9));
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, QPoint(x, edge + 9));
        const int dragged = rows->sectionSize(0);
        QCOMPARE(dragged, twips::toPixelsY(225, grid) + 9);
        QCOMPARE(rows->sectionSize(1), dragged);
        shutDown(first);
        QCOMPARE(stored(first.settings, settings::ShopGrid.rowHeight()),
                 QString::number(twips::fromPixelsY(dragged, grid)));
        // Each grid has a row height of its own: the drag in the shopping grid leaves the coupon
        // grid at the default.
        QCOMPARE(stored(first.settings, settings::CoupGrid.rowHeight()), QStringLiteral("225"));
    }

    // Unload writes every key, in this order, whether or not it changed.
    void everyKeyWrittenInOrder()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        // The expected order is spelled out from the keys, group by group. A braced list in a
        // range-for needs elements of one type, so keys of different types stand in separate
        // loops; moving a loop changes the order the test demands.
        QStringList expected;
        for (const auto* key : {&settings::DCLim, &settings::TCLim})
            expected << key->section + QLatin1Char('/') + key->key;
        for (const auto* key : {&settings::PMode, &settings::PItem, &settings::NoDbl, &settings::NoTrp,
                                &settings::AutoloadFields})
            expected << key->section + QLatin1Char('/') + key->key;
        expected << settings::FieldsPath.section + QLatin1Char('/') + settings::FieldsPath.key;
        // For each grid the columns come in rising order and the row height after them, the coupon
        // grid before the shopping grid.
        for (const settings::GridKeys& grid : {settings::CoupGrid, settings::ShopGrid}) {
            for (int column = 0; column < grid.columnCount; ++column)
                expected << grid.section + QStringLiteral("/Column") + QString::number(column);
            expected << grid.section + QStringLiteral("/RowH");
        }
        for (const auto* key : {&settings::ReopenFiles})
            expected << key->section + QLatin1Char('/') + key->key;
        for (const auto* key : {&settings::CouponPath, &settings::ShoppingPath})
            expected << key->section + QLatin1Char('/') + key->key;
        for (const auto* key : {&settings::MainWidth, &settings::MainHeight})
            expected << key->section + QLatin1Char('/') + key->key;
        expected << settings::MainMaximized.section + QLatin1Char('/') + settings::MainMaximized.key;
        QStringList written;
        // The order is checked on the window's own list of values, as the file cannot show it:
        // QSettings does not promise to give keys back in the order they were written.
        for (const MainSettings::Stored& value : w.savedSettings().current())
            written << value.section + QLatin1Char('/') + value.key;
        QCOMPARE(written, expected);
        // 8 keys from the limits to the field list's path, 12 for the coupon grid (11 columns and
        // the row height), 3 for the shopping grid (2 columns and the row height), 3 for the
        // reopen switch and its two paths, and 3 for the window: 29 in all. A new setting has to
        // be added here and to the list above.
        QCOMPARE(written.size(), 8 + 12 + 3 + 3 + 3);

        shutDown(f);
        QSettings file(settingsFile(), QSettings::IniFormat);
        // The count also gives the empty paths below their meaning: a key missing from the file
        // would read as an empty string too, but would make the count too small.
        QCOMPARE(file.allKeys().size(), expected.size());
        QCOMPARE(file.value(QStringLiteral("ShopGrid/Column0")).toString(), QStringLiteral("3075"));
        QCOMPARE(file.value(QStringLiteral("Options/FieldsPath")).toString(), QString());
        QCOMPARE(file.value(QStringLiteral("Options/ReopenFiles")).toString(), QStringLiteral("0"));
        QCOMPARE(file.value(QStringLiteral("Options/CouponPath")).toString(), QString());
        // The window was not resized in this run. At 15 twips a pixel, 8190 by 6015 twips are 546
        // by 401 pixels.
        QCOMPARE(file.value(QStringLiteral("MainWindow/Width")).toString(), QStringLiteral("8190"));
        QCOMPARE(file.value(QStringLiteral("MainWindow/Height")).toString(), QStringLiteral("6015"));
        QCOMPARE(file.value(QStringLiteral("MainWindow/Maximized")).toString(), QStringLiteral("0"));
    }

    // The switches are restored through their click handlers: the boxes take the enabled state
    // the switches give, and no limit is compared (here the stored limits would fail the check).
    void switchesRestoredWithoutChecks_data()
    {
        // The rows show that the switches are not alike: No Doubling disables both limit boxes, No
        // Tripling only its own, and with both set the result is that of No Doubling alone.
        QTest::addColumn<QString>("noDouble");
        QTest::addColumn<QString>("noTriple");
        QTest::addColumn<bool>("doubleEnabled");
        QTest::addColumn<bool>("tripleEnabled");
        QTest::newRow("both clear") << "0"
                                    << "0" << true << true;
        QTest::newRow("No Doubling") << "1"
                                     << "0" << false << false;
        QTest::newRow("No Tripling") << "0"
                                     << "1" << true << false;
        QTest::newRow("both") << "1"
                              << "1" << false << false;
    }

    void switchesRestoredWithoutChecks()
    {
        QFETCH(QString, noDouble);
        QFETCH(QString, noTriple);
        QFETCH(bool, doubleEnabled);
        QFETCH(bool, tripleEnabled);
        MainWindowFixture f;
        // A double limit below the triple limit, the reverse of the defaults .50 and .35.
        store(f.settings, settings::DCLim, QStringLiteral(".30"));
        store(f.settings, settings::TCLim, QStringLiteral(".35"));
        store(f.settings, settings::NoDbl, noDouble);
        store(f.settings, settings::NoTrp, noTriple);
        f.start();
        QCOMPARE(f.widget<QCheckBox>(QStringLiteral("chkNoDouble"))->isChecked(), noDouble == "1");
        QCOMPARE(f.widget<QCheckBox>(QStringLiteral("chkNoTriple"))->isChecked(), noTriple == "1");
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->isEnabled(), doubleEnabled);
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->isEnabled(), tripleEnabled);
        // Both texts stay as stored, also in a box that the switches have disabled.
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->text(), QStringLiteral(".30"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->text(), QStringLiteral(".35"));
    }

    // A stored value that does not convert or lies out of range is read as its default, shows no
    // message, and the next unload writes the default (or the user's later choice) over it.
    void badValuesFallBackToDefaults_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("writtenBack");
        // The expected text comes from the key's own default, so a row names only the key and the
        // bad value, and a changed default needs no change here. Column widths and row heights are
        // number keys as well and take the same path.
        const auto row = [](const char* name, const settings::NumberKey& key, const char* bad) {
            QTest::newRow(name) << key.section << key.key << QString::fromLatin1(bad)
                                << QString::number(key.defaultValue);
        };
        row("PMode 7", settings::PMode, "7");
        row("PItem -1", settings::PItem, "-1");
        row("PMode text", settings::PMode, "two");
        row("NoDbl 2", settings::NoDbl, "2");
        row("NoTrp text", settings::NoTrp, "yes");
        row("AutoloadFields 5", settings::AutoloadFields, "5");
        row("ReopenFiles text", settings::ReopenFiles, "on");
        row("width -5", settings::CoupGrid.column(3), "-5");
        row("width abc", settings::CoupGrid.column(4), "abc");
        // Zero is a number but no usable width, so it is treated like the negative one above.
        row("width 0", settings::ShopGrid.column(1), "0");
        // 40000 is above 32767, the largest signed 16-bit number, though it would fit in 16 bits
        // without a sign.
        row("width beyond 16 bits", settings::CoupGrid.column(0), "40000");
        row("width with a fraction", settings::ShopGrid.column(0), "12.5");
        row("row height empty", settings::CoupGrid.rowHeight(), "");
        row("row height -225", settings::ShopGrid.rowHeight(), "-225");
    }

    void badValuesFallBackToDefaults()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, bad);
        QFETCH(QString, writtenBack);
        MainWindowFixture f;
        // The data rows carry section and key as plain text, so the store is called directly here;
        // store() needs a key object. No message is announced to the dialogs, only the closing
        // question in shutDown().
        f.settings.write(settings::appName, section, key, bad);
        f.start();
        shutDown(f);
        QCOMPARE(f.settings.read(settings::appName, section, key, QStringLiteral("<missing>")), writtenBack);
    }

    // Blanks around a stored number are no part of it: " 1" reads as 1, and the next unload
    // writes the number without them.
    void numbersWithBlanksReadAsTheirNumber_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("withBlanks");
        QTest::addColumn<int>("number");
        // The number is a column of its own because it is used twice: for what the window shows
        // and for the text expected in the store after the shutdown, such as "900" for "900 ".
        const auto row = [](const char* name, const settings::NumberKey& key, const char* text, int number) {
            QTest::newRow(name) << key.section << key.key << QString::fromLatin1(text) << number;
        };
        row("NoDbl with a leading blank", settings::NoDbl, " 1", 1);
        row("PMode with blanks around", settings::PMode, " 2 ", 2);
        row("PItem with a tab", settings::PItem, "\t1", 1);
        row("width with a trailing blank", settings::CoupGrid.column(3), "900 ", 900);
        row("row height with a leading blank", settings::ShopGrid.rowHeight(), " 300", 300);
    }

    void numbersWithBlanksReadAsTheirNumber()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, withBlanks);
        QFETCH(int, number);
        MainWindowFixture f;
        f.settings.write(settings::appName, section, key, withBlanks);
        frmMain& w = f.start();
        // The key decides where in the window the number can be seen. The branch for the coupon
        // grid looks at column 3 and the last one at the shopping grid's row height, so a data row
        // for another column or key needs a branch of its own.
        if (key == settings::NoDbl.key) {
            QVERIFY(f.widget<QCheckBox>(QStringLiteral("chkNoDouble"))->isChecked());
            QVERIFY(!f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->isEnabled());
        } else if (key == settings::PMode.key) {
            QCOMPARE(w.state().purgemode, number);
            QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeMode%1").arg(number))->isChecked());
        } else if (key == settings::PItem.key) {
            QCOMPARE(w.state().purgeitem, number);
            QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeItem%1").arg(number))->isChecked());
        } else if (section == settings::CoupGrid.section) {
            QCOMPARE(w.couponColumns().widthTwips(3), number);
        } else {
            auto* grid = f.widget<QTableView>(QStringLiteral("dbgShopping"));
            QCOMPARE(grid->verticalHeader()->defaultSectionSize(), twips::toPixelsY(number, grid));
        }
        shutDown(f);
        QCOMPARE(f.settings.read(settings::appName, section, key, QStringLiteral("<missing>")),
                 QString::number(number));
    }

    // A column dragged as narrow as it goes keeps the narrowest width the grid allows, is stored
    // as that positive width and comes back at it, visible and wide enough to grab and widen again.
    // A stored width too narrow to show (from another program or a hand edit) comes back the same
    // way, never as a column that has vanished for good; a width of 0 is taken as the default.
    void narrowColumnsStayWithinReach_data()
    {
        // `narrowest` tells which of two results a row ends with: the grid's minimum width, or the
        // default of 1544 twips.
        QTest::addColumn<QString>("storedBefore"); // empty: the user drags the column instead
        QTest::addColumn<bool>("narrowest");
        QTest::newRow("dragged past its left edge") << "" << true;
        // At 15 twips a pixel, both 1 and 14 twips are less than one pixel, so such a width taken
        // as it stands could leave nothing to see or grab.
        QTest::newRow("stored 1 twip") << "1" << true;
        QTest::newRow("stored 14 twips") << "14" << true;
        QTest::newRow("stored 0") << "0" << false;
    }

    void narrowColumnsStayWithinReach()
    {
        QFETCH(QString, storedBefore);
        QFETCH(bool, narrowest);
        const int column = 2;
        int narrowestPixels = 0;
        {
            // The block ends the first window's life before the second one starts; only the
            // minimum width in pixels is carried over.
            MainWindowFixture first;
            if (!storedBefore.isEmpty())
                store(first.settings, settings::CoupGrid.column(column), storedBefore);
            first.start();
            first.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
            auto* grid = first.widget<QTableView>(QStringLiteral("dbgCoupons"));
            QHeaderView* header = grid->horizontalHeader();
            // Asked from the header, since Qt derives the minimum from style and font unless it is
            // set. A minimum of 0 would let the comparisons below pass for a column that has
            // vanished, so that is ruled out first.
            narrowestPixels = header->minimumSectionSize();
            QVERIFY(narrowestPixels > 0);
            // Ends 21 pixels left of the column's left edge: a column at 200 that is 103 wide is
            // gripped at 302 and released at 302 - 123 = 179. The header has to stop at its
            // minimum on the way.
            if (storedBefore.isEmpty())
                widenColumn(grid, column, -header->sectionSize(column) - 20);
            QCOMPARE(header->sectionSize(column), narrowest ? narrowestPixels : twips::toPixelsX(1544, grid));
            shutDown(first);
            // A stored 1 or 14 is gone after this run, as the width the column was shown with has
            // been written over it. `grid` is still used after the close, so closing the window
            // must not delete it.
            const int storedWidth = stored(first.settings, settings::CoupGrid.column(column)).toInt();
            QCOMPARE(storedWidth, narrowest ? twips::fromPixelsX(narrowestPixels, grid) : 1544);
        }
        MainWindowFixture second;
        frmMain& w = second.start();
        second.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        auto* grid = second.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QHeaderView* header = grid->horizontalHeader();
        // The header and the column object each keep track of what is hidden, and both have to
        // show the column.
        QVERIFY(!header->isSectionHidden(column));
        QVERIFY(!w.couponColumns().isHidden(column));
        QCOMPARE(header->sectionSize(column), narrowest ? narrowestPixels : twips::toPixelsX(1544, grid));
        const int before = header->sectionSize(column);
        // Proves the edge can really be gripped at this width: the column must grow by exactly the
        // 30 pixels of the drag.
        QCOMPARE(widenColumn(grid, column, 30), before + 30);
    }

    // A settings file that is not valid INI is passed over as a whole: the start shows the
    // defaults, and the next unload replaces it with a well-formed file.
    void damagedSettingsFileDoesNotStopTheStart()
    {
        {
            // The inner block closes the file, and so flushes it, before the window reads it.
            QFile file(settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The section header lacks its closing bracket, while the two lines after it would be
            // good settings on their own. The defaults found below, 0 and .50 in place of 2 and
            // .75, show that nothing is picked out of a damaged file.
            file.write("[Options\nPMode=2\nDCLim=.75\nthis line is no setting\n\x01\x02\xff\n");
        }
        MainWindowFixture f;
        frmMain& w = f.start();
        QCOMPARE(w.state().purgemode, 0);
        QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeMode0"))->isChecked());
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->text(), QStringLiteral(".50"));
        shutDown(f);

        // The file now begins with a section header, so the damaged text was replaced and not
        // added to.
        QVERIFY(settingsText().startsWith(QStringLiteral("[CoupGrid]\n")));
        // A store made after the shutdown, so the values come from the rewritten file and not from
        // what the closed window's store may still hold.
        const SettingsStore next;
        QCOMPARE(stored(next, settings::PMode), QStringLiteral("0"));
        QCOMPARE(stored(next, settings::DCLim), QStringLiteral(".50"));
        QCOMPARE(stored(next, settings::CoupGrid.rowHeight()), QStringLiteral("225"));
    }

    // Autoload ticked in a run that opens no field list: the path is stored empty, so the next
    // start opens nothing although Autoload stays ticked.
    void autoloadWithoutFieldListOpensNothingNextTime()
    {
        MainWindowFixture first;
        store(first.settings, settings::AutoloadFields, QStringLiteral("1"));
        // No file of this name is ever made, so the path leads nowhere when the window starts.
        store(first.settings, settings::FieldsPath, first.filePath(QStringLiteral("gone.fld")));
        first.start();
        QVERIFY(first.widget<QCheckBox>(QStringLiteral("chkAutoload"))->isChecked());
        shutDown(first);
        QCOMPARE(stored(first.settings, settings::AutoloadFields), QStringLiteral("1"));
        // The path that failed is written over with an empty one, while the switch above keeps its
        // 1. An absent key would read as "<missing>" and fail here.
        QCOMPARE(stored(first.settings, settings::FieldsPath), QString());

        MainWindowFixture second;
        frmMain& w = second.start();
        QVERIFY(!w.state().GotFields);
        QVERIFY(second.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text().isEmpty());
    }

    // With "Reopen the files of the last run" ticked, the next start opens the coupon file and the
    // shopping list open at the end of this run, without messages; a file gone since is passed over,
    // one that cannot be opened is named. With the box clear nothing opens, though the paths are kept.
    void reopenFilesOfTheLastRun_data()
    {
        // The second column is what happens to the coupon file between the two runs; the shopping
        // list is left alone in each row.
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("couponFileThen"); // kept, gone or damaged before the next start
        QTest::newRow("ticked") << true << "kept";
        QTest::newRow("coupon file gone") << true << "gone";
        QTest::newRow("coupon file damaged") << true << "damaged";
        QTest::newRow("box clear") << false << "kept";
    }

    void reopenFilesOfTheLastRun()
    {
        QFETCH(bool, tick);
        QFETCH(QString, couponFileThen);
        MainWindowFixture first;
        const QString coupons = first.filePath(QStringLiteral("coupons.cpn"));
        const QString list = first.filePath(QStringLiteral("trip.lst"));
        {
            // The recordset ends with this block, before the window opens the same file.
            auto rs = createDataFile(coupons, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
            for (const QString& brand : {QStringLiteral("Acme"), QStringLiteral("Brite")})
                addCoupon(*rs, {brand, QStringLiteral("Soap"), QStringLiteral("Soap")});
            addValue(*createDataFile(list, DataFileKind::ShoppingList)
                          ->openRecordset(QStringLiteral("Shopping List")),
                     QStringLiteral("Item"), QStringLiteral("Soap"));
        }
        first.start();
        first.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        first.openFile(QStringLiteral("trip.lst"), QStringLiteral("Shopping List Database opened"));
        first.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        if (tick)
            press(first.widget<QCheckBox>(QStringLiteral("chkReopen")));
        shutDown(first);
        // Only the switch depends on the tick. The paths of the open files are stored in each row,
        // also with the box clear.
        QCOMPARE(stored(first.settings, settings::ReopenFiles), QString::number(tick ? 1 : 0));
        QCOMPARE(stored(first.settings, settings::CouponPath), coupons);
        QCOMPARE(stored(first.settings, settings::ShoppingPath), list);

        MainWindowFixture second;
        // The coupon file is removed or spoiled only now: the first window had it open until its
        // shutdown, and the second must find it changed when it starts.
        if (couponFileThen == QLatin1String("gone")) {
            QVERIFY(QFile::remove(coupons));
        } else if (couponFileThen == QLatin1String("damaged")) {
            QFile file(coupons);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no longer a database");
            // Announced before start(), during which the message comes up. A file that is gone
            // gets no such line, because it is passed over in silence.
            second.dialogs.expectMessage(QStringLiteral("The coupon file could not be opened.\r") + coupons);
        }
        frmMain& w = second.start();
        // Fails if the announced message did not come, which the checks of the window's state
        // below would not notice.
        second.dialogs.verifyAllUsed();
        // The coupon file comes back only when the box was ticked and the file is intact, but the
        // shopping list whenever the box was ticked. The two rows with a spoiled coupon file thus
        // show that one failure does not hold up the other file.
        const bool couponsBack = tick && couponFileThen == QLatin1String("kept");
        QCOMPARE(second.widget<QCheckBox>(QStringLiteral("chkReopen"))->isChecked(), tick);
        QCOMPARE(w.state().GotCFile, couponsBack);
        QCOMPARE(w.state().GotSFile, tick);
        QCOMPARE(second.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: %1").arg(couponsBack ? 2 : 0));
        QCOMPARE(second.widget<QLabel>(QStringLiteral("StatusBarMainPanel2"))->text(),
                 QStringLiteral("List Items: %1").arg(tick ? 1 : 0));
        // The brand of the second of the two coupons written above; with no coupon file open the
        // box is empty.
        QCOMPARE(second.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(),
                 couponsBack ? QStringLiteral("Brite") : QString());
        // Files reopened are the files of this run: the next unload stores them again.
        shutDown(second);
        // Trace the row with the box clear: the first run stores both paths because its files were
        // opened by hand, the second opens nothing, and its shutdown leaves both paths empty. A
        // coupon file that was gone or damaged likewise loses its stored path.
        QCOMPARE(stored(second.settings, settings::CouponPath), couponsBack ? coupons : QString());
        QCOMPARE(stored(second.settings, settings::ShoppingPath), tick ? list : QString());
    }

    // The window's size at the end of a run comes back at the next start, maximised or not; a
    // maximised window keeps the size it had before, for when it is made normal again.
    void windowSizeComesBackAfterShutdown_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void windowSizeComesBackAfterShutdown()
    {
        QFETCH(bool, maximized);
        MainWindowFixture first;
        frmMain& w1 = first.start();
        // With nothing stored the window comes up at the smallest size it allows, which the check
        // of minimumSize() below relies on.
        const QSize smallest = w1.size();
        const QSize larger = smallest + QSize(180, 90);
        w1.resize(larger);
        // A window system may apply a new size only after the call returns, so the test waits for
        // it; the same goes for the maximised state.
        QTRY_COMPARE(w1.size(), larger);
        if (maximized) {
            w1.showMaximized();
            QTRY_VERIFY(w1.isMaximized());
        }
        // The stored height leaves out what lies above the central widget. If that widget starts
        // 24 pixels down in a window 500 high, 476 pixels are stored, or 7140 twips at 15 a pixel.
        // The width is stored whole. For a maximised window, too, the size from before it was
        // maximised is expected.
        const QSize client = larger - QSize(0, w1.centralWidget()->y());
        shutDown(first);
        QCOMPARE(stored(first.settings, settings::MainWidth),
                 QString::number(twips::fromPixelsX(client.width(), &w1)));
        QCOMPARE(stored(first.settings, settings::MainHeight),
                 QString::number(twips::fromPixelsY(client.height(), &w1)));
        QCOMPARE(stored(first.settings, settings::MainMaximized), QString::number(maximized ? 1 : 0));

        MainWindowFixture second;
        frmMain& w2 = second.start();
        QTRY_COMPARE(w2.isMaximized(), maximized);
        // normalGeometry() is the size the window has when it is not maximised, so one check
        // serves both rows.
        QCOMPARE(w2.normalGeometry().size(), larger);
        if (maximized) {
            w2.showNormal();
            QTRY_VERIFY(!w2.isMaximized());
        }
        QTRY_COMPARE(w2.size(), larger);
        QCOMPARE(w2.minimumSize(), smallest);
        auto* grid = second.widget<QTableView>(QStringLiteral("dbgCoupons"));
        // The grid takes up all the extra room. Its 7710 by 1335 twips are 514 by 89 pixels at 15
        // twips a pixel, and the window's extra 180 by 90 make it 694 by 179.
        QCOMPARE(grid->size(), twips::toPixels(7710, 1335, grid) + (larger - smallest));
    }

    // The size is kept in twips, which do not change with the scale. A run at another scale whose
    // screen has less room than the kept size shows the window smaller; when the user leaves it so,
    // the size stays kept for the other runs. A size given at that scale comes back at the same
    // size in the other runs.
    void windowSizeStaysAtAnotherScale_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("twice") << "2";
        QTest::newRow("one and a half") << "1.5";
        QTest::newRow("three times") << "3";
    }

    void windowSizeStaysAtAnotherScale()
    {
        QFETCH(QString, scale);
        // The runs build on one another through the settings file, so their order is part of the
        // test. The sizes they report are in Qt's scaled pixels, which lets runs at different
        // scales be compared directly.
        const QSize smallest = runWindow(QStringLiteral("1")).came;
        const QSize larger = smallest + QSize(180, 90);
        QCOMPARE(runWindow(QStringLiteral("1"), larger).left, larger);
        const QSize kept = storedWindowSize();
        // Makes sure the larger size was really stored; a default or a missing key, read as 0,
        // would make the checks below prove nothing.
        QVERIFY(kept.width() > settings::MainWidth.defaultValue);

        const WindowRun scaled = runWindow(scale);
        // A condition for the test and not its result: on a screen so large that the window fits
        // even at this scale, nothing would be narrowed and the row could not show that the kept
        // size survives.
        QVERIFY2(scaled.came.width() < larger.width(), "the screen at that scale has less room");
        // The run above closed with a narrower window that nobody had resized, so its close must
        // not write that width over the kept one.
        QCOMPARE(storedWindowSize(), kept);
        QCOMPARE(runWindow(QStringLiteral("1")).came, larger);

        const QSize givenThere = smallest + QSize(40, 20);
        // This run does resize the window, so here the size it leaves with replaces the kept one,
        // although it was given at another scale.
        QCOMPARE(runWindow(scale, givenThere).left, givenThere);
        QCOMPARE(runWindow(QStringLiteral("1")).came, givenThere);
        // Two different kept widths give the same width at this scale, so it is the screen that
        // sets it and not the kept size. The run after it shows that the kept size again survived
        // the narrowing.
        QCOMPARE(runWindow(scale).came.width(), scaled.came.width());
        QCOMPARE(runWindow(QStringLiteral("1")).came, givenThere);
    }

    // A stored size smaller than the window can be gives its smallest size; one larger than the
    // screen, the screen's room for windows; one that is no positive whole number, the default.
    void storedWindowSizeStaysWithinReach_data()
    {
        // Width and height are judged each on its own, as the row with a narrow width and a great
        // height shows. `fits` names one of three expected sizes, which the test works out from
        // the window and the screen it runs on.
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("fits");
        // At 15 twips a pixel this is 100 by 60 pixels.
        QTest::newRow("too small") << "1500"
                                   << "900"
                                   << "smallest";
        QTest::newRow("narrow, as high as the screen") << "10"
                                                       << "300000"
                                                       << "narrowest, screen high";
        // Unlike a column width, where 40000 falls back to the default, a window size beyond 16
        // bits counts as a number and is only cut to the screen: 90000 twips are 6000 pixels.
        QTest::newRow("beyond 16 bits") << "90000"
                                        << "70000"
                                        << "screen";
        // Neither value is a positive whole number, so the default size applies, and the window
        // shows that at its smallest size.
        QTest::newRow("not numbers") << "wide"
                                     << "-6015"
                                     << "smallest";
        QTest::newRow("zero") << "0"
                              << "0"
                              << "smallest";
    }

    void storedWindowSizeStaysWithinReach()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, fits);
        MainWindowFixture f;
        store(f.settings, settings::MainWidth, width);
        store(f.settings, settings::MainHeight, height);
        frmMain& w = f.start();
        const QSize smallest = w.minimumSize();
        // size() leaves out the window's frame, so the difference between the outer and inner
        // sizes is taken off the room the screen offers.
        const QSize screen = w.screen()->availableGeometry().size() - (w.frameGeometry().size() - w.size());
        // On a screen no larger than the window's smallest size, the expected sizes would fall
        // together and the rows could no longer be told apart.
        QVERIFY(screen.width() > smallest.width() && screen.height() > smallest.height());
        const QSize expected = fits == QLatin1String("smallest") ? smallest
                               : fits == QLatin1String("screen") ? screen
                                                                 : QSize(smallest.width(), screen.height());
        QCOMPARE(w.size(), expected);
        shutDown(f);
    }

    // Sizes are stored in whole twips, a half going to the even neighbour.
    void wholeTwipsRoundHalfToEven_data()
    {
        // The first two rows belong together: 757.5 goes up to 758 and 772.5 down to 772, both to
        // the even neighbour. Rounding halves up would give 773 for the second, and cutting off
        // the fraction 757 for the first.
        QTest::addColumn<double>("exact");
        QTest::addColumn<int>("whole");
        QTest::newRow("757.5") << 757.5 << 758;
        QTest::newRow("772.5") << 772.5 << 772;
        // Zero is the even neighbour here, so half a twip rounds to nothing.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1544.4") << 1544.4 << 1544;
        QTest::newRow("1544.6") << 1544.6 << 1545;
        QTest::newRow("225") << 225.0 << 225;
    }

    void wholeTwipsRoundHalfToEven()
    {
        QFETCH(double, exact);
        QFETCH(int, whole);
        QCOMPARE(twips::whole(exact), whole);
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in this source file and not in a header, so the moc output is included after it;
// without that its meta-object would be missing when linking.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
