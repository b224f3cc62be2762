/*
 * Exercises the main window as a user meets it: start, layout, menus, keys, help, spoken names,
 * closing and failure reports. Most tests build a MainWindowFixture, call start(), queue the
 * dialogs they expect on f.dialogs, then trigger an action or send a key and compare widgets,
 * state or stored records. Dialogs must be queued before the action that shows them, in the order
 * they appear. A slot whose name ends in _data supplies the rows for the slot of the same name.
 * setMenusFromState works on a plain AppState and needs no window.
 */
#include "../data/engine_fixture.h"
#include "app/data_navigator.h"
#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/grid_binding.h"
#include "app/help_topics.h"
#include "data/engine_error.h"
#include "maintenance/frm_purge.h"
#include "platform/qt/help_window.h"
#include "platform/qt/twips.h"
#include "state/command_availability.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <new>
#include <stdexcept>

// QTest carries the values of a data column by their meta-type. Declaring std::exception_ptr as
// one lets a single column hold any thrown object, even the int 42 in
// unexpectedFailuresShowTheErrorReport_data.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The font choice queued twice in unexpectedFailuresShowTheErrorReport: for the print that fails
// and for the one that succeeds afterwards.
const Dialogs::FontChoice courier{QStringLiteral("Courier New"), 10};

// Opens a coupon file of `dairy` coupons of the category Dairy and one of Soap, and a shopping
// list of Dairy.
void openCouponsAndList(MainWindowFixture& f, int dairy)
{
    {
        // The recordsets belong to this inner block, so they are released before the window opens
        // the same files below.
        auto coupons = createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                           ->openRecordset(QStringLiteral("Coupons"));
        // This coupon matches no list item and is stored first, so a search has to pass over it to
        // reach the Dairy ones. It also makes the file hold `dairy` + 1 coupons: 4 when `dairy` is
        // 3.
        addCoupon(*coupons, {QStringLiteral("Acme"), QStringLiteral("Dish Soap"), QStringLiteral("Soap")});
        // Products are numbered from 0: with `dairy` 3 they are Milk 0, Milk 1 and Milk 2, the
        // names failureAfterTheSearchKeepsItsWork looks for.
        for (int i = 0; i < dairy; ++i)
            addCoupon(*coupons,
                      {QStringLiteral("Meadow"), QStringLiteral("Milk %1").arg(i), QStringLiteral("Dairy")});
        auto list = createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList)
                        ->openRecordset(QStringLiteral("Shopping List"));
        addValue(*list, QStringLiteral("Item"), QStringLiteral("Dairy"));
    }
    f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
    f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
}

// The products of the coupons stored in use.
QStringList productsInUse(const QString& couponFile)
{
    // Opens the file anew instead of asking the window's data source, so the result is what has
    // been stored and not what a grid happens to show. The products come in record order.
    auto coupons = Database::open(couponFile)->openRecordset(QStringLiteral("Coupons"));
    QStringList products;
    for (coupons->MoveFirst(); !coupons->eof(); coupons->MoveNext()) {
        if (coupons->value(inUseField).toBool())
            products.append(coupons->value(QStringLiteral("Product")).toString());
    }
    return products;
}

// The controls a user reaches: those that take the focus, but not one that hands its focus on
// (it is reached through the one it hands it to) or one hidden for good; and the buttons of the
// data sources' bars, which are only clicked.
QList<QWidget*> reachableControls(const QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isHidden() is also true for a control that has simply not been shown yet, such as one on
        // a tab page never selected or in a purge window that is only built. The attribute is set
        // once show or hide has been called on the control itself, so both together mean that it
        // was hidden on purpose.
        const bool hiddenForGood = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        const bool focusable = w->focusPolicy() != Qt::NoFocus && !w->focusProxy();
        const bool barButton =
            qobject_cast<QToolButton*>(w) && qobject_cast<DataNavigator*>(w->parentWidget());
        if ((focusable || barButton) && !hiddenForGood)
            controls.append(w);
    }
    return controls;
}

// What a screen reader says for a control.
QString spokenName(QWidget* control)
{
    // Without an accessible interface the name is empty, which everyControlHasASpokenName reports
    // as a control that has no name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The label whose field `control` is.
const QLabel* labelOf(const QWidget* control)
{
    // A label knows its field through buddy(), but a field does not know its label, so the labels
    // of the whole window are searched. The result is null when none of them points at the
    // control.
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

// The controls of the tabbed control's pages and of their frames, each with its place within its
// parent.
QHash<QWidget*, QRect> placesOfControls(QTabWidget* tabs)
{
    QHash<QWidget*, QRect> places;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        QWidget* page = tabs->widget(tab);
        for (QWidget* control : page->findChildren<QWidget*>()) {
            // Takes direct children of a page or of a group box only. The inner parts of a
            // composite control, such as the line edit of a drop-down list, are laid out by that
            // control and would only blur the comparison.
            if (control->parentWidget() == page || qobject_cast<QGroupBox*>(control->parentWidget()))
                places.insert(control, control->geometry());
        }
    }
    return places;
}

// Names a control in a failure message: its object name or, for one without, such as a plain
// label, its `text` property. A control with neither gives an empty string.
QString nameOf(const QWidget* control)
{
    const QString name = control->objectName();
    return name.isEmpty() ? control->property("text").toString() : name;
}

// Resizes the main window and waits until its client area has the new size.
void resizeWindow(frmMain& w, QSize size)
{
    w.resize(size);
    // A size below the minimum is raised to it, so asking for 100 by 100 waits for the smallest
    // size instead of timing out. The comparison is retried while events are handled, since a
    // window system may apply a new size late.
    QTRY_COMPARE(w.size(), size.expandedTo(w.minimumSize()));
    settle();
}

} // namespace

// The tests of the application shell. Each slot builds the windows it needs, so a slot can be run
// on its own; m_env is the one member they share.
class TestAppShell : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // QtTest calls this once before the first test, so the environment stands before any window is
    // built, and it lasts as long as the test object.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // Follows the start through its two steps. The splash window gets two callbacks: the first
    // builds the main window as soon as the splash shows, the second shows and activates it when
    // the timer ticks.
    void startupShowsMainWindowAtFirstTick()
    {
        ScriptedDialogs dialogs;
        SettingsStore settings;
        std::unique_ptr<frmMain> main;
        // Nothing here deletes the splash; it goes away by itself after its tick. QPointer turns
        // null at that moment, which is what the wait for !splash below relies on. `main` is
        // declared earlier because both callbacks refer to it.
        QPointer<frmSplash> splash =
            new frmSplash([&] { main = std::make_unique<frmMain>(dialogs, settings); },
                          [&] {
                              main->show();
                              main->activateWindow();
                          });
        QCOMPARE(splash->Timer1()->interval(), 1500);
        QVERIFY(splash->Timer1()->isActive());
        // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the splash
        // measures 330 by 90 pixels. Converting here keeps the check valid at other resolutions.
        QCOMPARE(splash->size(), twips::toPixels(4950, 1350, splash));
        QCOMPARE(splash->palette().color(QPalette::Window), QColor(255, 192, 128));
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        auto* title = splash->findChild<QLabel*>(QStringLiteral("lblTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Snipkeeper v1.2"));
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(128, 64, 64));

        splash->show();
        settle();
        // The first callback has run, but the window it built must stay hidden behind the splash
        // until the tick.
        QVERIFY(main);
        QVERIFY(!main->isVisible());
        // Before the tick the panel has its bare caption; the same panel reads "Total Coupons: 0"
        // once the window has come up.
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Coupons:"));

        // Called directly, so that the test need not wait 1,500 milliseconds. The tick must also
        // stop the timer, or the window would be shown again at each interval.
        splash->Timer1_Timer();
        QVERIFY(!splash->Timer1()->isActive());
        QVERIFY(main->isVisible());
        // GotInit records the window's first activation. Waiting for that activation keeps the
        // checks below from running ahead of it.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTRY_VERIFY(!splash);

        const QRect screen = main->screen()->geometry();
        const QRect outer = main->frameGeometry();
        // The window is centred. Halving in whole pixels can round either way, so a difference of
        // one pixel is accepted.
        QVERIFY(qAbs(outer.left() - (screen.width() - outer.width()) / 2) <= 1);
        QVERIFY(qAbs(outer.top() - (screen.height() - outer.height()) / 2) <= 1);
        QCOMPARE(main->findChild<QTabWidget*>(QStringLiteral("SSTabMain"))->currentIndex(), 0);
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: 0"));
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel2"))->text(),
                 QStringLiteral("List Items: 0"));
        // The date and the time are compared with constants, so the window has to read a clock
        // held at that moment, not the machine's running one.
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel3"))->text(),
                 QStringLiteral("12/20/2026"));
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel4"))->text(),
                 QStringLiteral("10:30 AM"));
        // A panel takes a quarter of the outer width, frame included, with the remainder dropped:
        // 1003 pixels give panels of 250.
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBarMainPanel1"))->width(),
                 main->frameGeometry().width() / 4);
        QVERIFY(main->state().GotInit);
    }

    // With no file open and no query result, the commands that need data are disabled, in
    // agreement with commandAvailability for a fresh AppState. cmdCSave and cmdCCancel are
    // disabled as well, although commandAvailability does not decide them. What creates or opens
    // files, shows settings or help, or ends the program stays enabled.
    void commandsAvailableAtStart()
    {
        MainWindowFixture f;
        f.start();
        const QStringList disabled{
            QStringLiteral("mnuFilePrintCoupons"),  QStringLiteral("mnuFileExpCheck"),
            QStringLiteral("mnuFilePurge"),         QStringLiteral("mnuOptionsClearUsed"),
            QStringLiteral("mnuFilePrintShopping"), QStringLiteral("mnuFilePrintQuery"),
            QStringLiteral("mnuFileGoShopping"),    QStringLiteral("mnuOptionsRefresh")};
        for (const QString& name : disabled)
            QVERIFY2(!f.action(name)->isEnabled(), qPrintable(name));
        for (const QString& name : {QStringLiteral("cmdShoppingAdd"), QStringLiteral("cmdShoppingDelete"),
                                    QStringLiteral("cmdCAdd"), QStringLiteral("cmdCDelete"),
                                    QStringLiteral("cmdCSave"), QStringLiteral("cmdCCancel")})
            QVERIFY2(!f.widget<QPushButton>(name)->isEnabled(), qPrintable(name));
        for (const QString& name : {QStringLiteral("mnuFileNew"), QStringLiteral("mnuFileOpen"),
                                    QStringLiteral("mnuOptionsSettings"), QStringLiteral("mnuWindowHelp"),
                                    QStringLiteral("mnuWindowAbout"), QStringLiteral("mnuFileExit")})
            QVERIFY2(f.action(name)->isEnabled(), qPrintable(name));
        // The Print submenu can still be opened; it is its three report items that are disabled.
        QVERIFY(f.widget<QMenu>(QStringLiteral("mnuFilePrint"))->menuAction()->isEnabled());
    }

    // Checks sizes and weights, which must hold whichever font families the machine has. 8.25
    // points are 11 pixels at 96 dots per inch. QFont repeats what was asked for, while QFontInfo
    // tells what is really used, so the fixed pitch is asked of QFontInfo.
    void fontsHaveFallbacks()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QFont query = f.widget<QWidget>(QStringLiteral("lstQuery"))->font();
        QCOMPARE(query.pointSizeF(), 8.25);
        QVERIFY(QFontInfo(query).fixedPitch()); // "Courier New" or the fixed-pitch font standing in for it
        QCOMPARE(w.font().pointSizeF(), 8.25);
        QVERIFY(f.widget<QWidget>(QStringLiteral("txtDoubleLimit"))->font().bold());
        QVERIFY(f.widget<QWidget>(QStringLiteral("cmdShoppingAdd"))->font().bold());
        QVERIFY(!f.widget<QWidget>(QStringLiteral("txtAutoload"))->isEnabled());
    }

    // The captions are compared with their ampersands, so a row checks the access key as well as
    // the words: "Exp. Chec&k" is chosen by K, "P&urge" by U. Each row is named after its action,
    // which identifies the item when a comparison fails.
    void menuCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const QList<std::pair<const char*, const char*>> rows{{"mnuFileNew", "&New"},
                                                              {"mnuFileOpen", "&Open"},
                                                              {"mnuFilePrintCoupons", "&Coupons"},
                                                              {"mnuFilePrintShopping", "&List Items"},
                                                              {"mnuFilePrintQuery", "&Query Output"},
                                                              {"mnuFileGoShopping", "&Go Shopping"},
                                                              {"mnuFileExpCheck", "Exp. Chec&k"},
                                                              {"mnuFilePurge", "P&urge"},
                                                              {"mnuFileExit", "E&xit"},
                                                              {"mnuOptionsClearUsed", "&Clear All In-Use"},
                                                              {"mnuOptionsRefresh", "&Refresh Databases"},
                                                              {"mnuOptionsSettings", "&Settings"},
                                                              {"mnuWindowHelp", "&Help"},
                                                              {"mnuWindowAbout", "&About Snipkeeper"}};
        for (const auto& [name, caption] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption);
    }

    void menuCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        MainWindowFixture f;
        f.start();
        QCOMPARE(f.action(name)->text(), caption);
    }

    // Positions in twips relative to the tabbed control, as laid out on the original.
    void controlsInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QRect>("twipsRect");
        // A rectangle is x, y, width and height. For example, txtValue is 975 by 285 twips, which
        // is 65 by 19 pixels at 96 dots per inch. The number before it is the index of the tab the
        // control stands on.
        const QList<std::tuple<const char*, int, QRect>> rows{
            {"dbcBrand", 0, {240, 720, 3705, 315}},         {"dbcProduct", 0, {4455, 720, 3480, 315}},
            {"dbcCategory", 0, {240, 1440, 3705, 315}},     {"dbcSubCategory", 0, {4440, 1425, 3495, 315}},
            {"txtValue", 0, {240, 2160, 975, 285}},         {"txtExpiration", 0, {1530, 2160, 1095, 285}},
            {"txtQuantity", 0, {2970, 2160, 930, 285}},     {"dbcLocation", 0, {4440, 2160, 2775, 315}},
            {"chkInUse", 0, {7545, 2250, 195, 255}},        {"txtComments", 0, {240, 2775, 7695, 465}},
            {"datcoupons", 0, {360, 3675, 3375, 300}},      {"cmdCAdd", 0, {4200, 3600, 705, 375}},
            {"cmdCDelete", 0, {5160, 3600, 735, 375}},      {"cmdCSave", 0, {6120, 3600, 735, 375}},
            {"cmdCCancel", 0, {7080, 3600, 735, 375}},      {"dbgCoupons", 0, {240, 4320, 7710, 1335}},
            {"fmSProcessing", 1, {3660, 645, 4095, 2415}},  {"dbcItem", 1, {3900, 1365, 3615, 315}},
            {"cmdShoppingAdd", 1, {4140, 1965, 1335, 855}}, {"cmdShoppingDelete", 1, {5940, 1965, 1335, 855}},
            {"datShopping", 1, {3840, 3210, 3855, 300}},    {"lstQuery", 2, {120, 720, 7935, 4680}},
            {"ProgressBar1", 2, {135, 5490, 7905, 255}},    {"txtDoubleLimit", 3, {2115, 960, 855, 285}},
            {"txtTripleLimit", 3, {2115, 1440, 855, 285}},  {"txtAutoload", 3, {840, 5160, 5535, 300}}};
        for (const auto& [name, tab, rect] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << tab << rect;
    }

    void controlsInPlace()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QRect, twipsRect);
        MainWindowFixture f;
        frmMain& w = f.start();
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        // The control's tab is selected first: a control on a page that is not showing is not
        // visible, and the last check would fail.
        tabs->setCurrentIndex(tab);
        QWidget* control = f.widget<QWidget>(name);
        QVERIFY(control);
        const QRect expected =
            twips::toPixels(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height(), &w);
        // A control may stand inside a frame, and then its geometry() counts from that frame.
        // Mapping its corner to the tabbed control gives the coordinates the rows use.
        const QRect actual(control->mapTo(tabs, QPoint(0, 0)), control->size());
        // Each of the four numbers may differ by one pixel, because twips need not divide evenly
        // into pixels at every resolution. The message shows the actual rectangle, to be compared
        // with the row.
        QVERIFY2(qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1 &&
                     qAbs(actual.width() - expected.width()) <= 1 &&
                     qAbs(actual.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                .arg(name)
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(actual.width())
                                .arg(actual.height())));
        QVERIFY(control->isVisible());
    }

    // A larger window gives its extra room to the coupon grid, the shopping list grid (downwards:
    // the list item controls stand beside it) and the query output list, whose progress bar moves
    // down below it; on the Options tab, the frames of the left and right columns share the extra
    // width, the purge frames grow downwards and the Fields Database frame moves down, its path
    // box widening. Every other control keeps its place and size. Back at its smallest size, the
    // window stands as it was.
    void extraRoomGoesToTheGridsAndTheList()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        const QSize smallest = w.size();
        // The window starts at its smallest size, so the places recorded next are also those it
        // must return to at the end.
        QCOMPARE(w.minimumSize(), smallest);
        const QHash<QWidget*, QRect> before = placesOfControls(tabs);
        // Guards the test itself: if the search for controls found only a few, the loop below
        // would pass while proving little.
        QVERIFY(before.size() > 40);
        const QRect tabsBefore = tabs->geometry();
        constexpr int across = 230;
        constexpr int down = 170;
        // `across` is even, so two halves of 115 make up the full 230 and no pixel is lost between
        // the left and the right column.
        constexpr int half = across / 2;
        // The margins are left, top, right and bottom, and a negative left or top margin moves
        // that edge inwards. For fmStartup, {-115, 0, 230, 0} moves the left edge 115 to the right
        // and the right edge 230, so the frame shifts by 115 and widens by 115. ProgressBar1 has
        // its top and its bottom both moved down by 170, so it moves without growing taller.
        const QHash<QString, QMargins> grown{{QStringLiteral("dbgCoupons"), {0, 0, across, down}},
                                             {QStringLiteral("dbgShopping"), {0, 0, 0, down}},
                                             {QStringLiteral("lstQuery"), {0, 0, across, down}},
                                             {QStringLiteral("ProgressBar1"), {0, -down, across, down}},
                                             {QStringLiteral("fmLimits"), {0, 0, half, 0}},
                                             {QStringLiteral("fmStartup"), {-half, 0, 2 * half, 0}},
                                             {QStringLiteral("fmPurgeItem"), {0, 0, half, down}},
                                             {QStringLiteral("fmPurgeMode"), {-half, 0, 2 * half, down}},
                                             {QStringLiteral("fmFields"), {0, -down, across, down}},
                                             {QStringLiteral("txtAutoload"), {0, 0, across, 0}},
                                             {QStringLiteral("chkAutoload"), {-across, 0, across, 0}}};

        resizeWindow(w, smallest + QSize(across, down));
        QCOMPARE(tabs->geometry(), tabsBefore.marginsAdded({0, 0, across, down}));
        for (auto place = before.cbegin(); place != before.cend(); ++place) {
            // A name that is not in `grown` gives margins of zero, so every other control,
            // including labels without an object name, is required to keep its exact place. A new
            // control that stretches with the window needs an entry in the map.
            const QRect expected = place.value().marginsAdded(grown.value(place.key()->objectName()));
            QVERIFY2(place.key()->geometry() == expected, qPrintable(nameOf(place.key())));
        }
        // The spread Options tab stands within its page, its frames side by side as before.
        tabs->setCurrentIndex(3);
        settle();
        const QWidget* options = tabs->widget(3);
        const auto frame = [&f](const char* name) {
            return f.widget<QWidget>(QLatin1String(name))->geometry();
        };
        // Every frame must lie wholly within the page, which a frame moved or widened too far
        // would not.
        for (const char* name : {"fmLimits", "fmStartup", "fmPurgeItem", "fmPurgeMode", "fmFields"})
            QVERIFY2(QRect(QPoint(0, 0), options->size()).contains(frame(name)), name);
        // The columns and rows are compared by their edges: left before right, and the purge
        // frames above the Fields Database frame. Strict comparison means that neighbouring frames
        // do not share even a pixel.
        QVERIFY(frame("fmLimits").right() < frame("fmStartup").left());
        QVERIFY(frame("fmPurgeItem").right() < frame("fmPurgeMode").left());
        QVERIFY(frame("fmPurgeMode").bottom() < frame("fmFields").top());
        tabs->setCurrentIndex(2);
        settle();
        QVERIFY(
            tabs->widget(2)->rect().contains(f.widget<QWidget>(QStringLiteral("ProgressBar1"))->geometry()));
        // The status bar stands outside the tabbed control, so placesOfControls does not cover it;
        // its panels must still be a quarter of the new width.
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->width(),
                 w.frameGeometry().width() / 4);

        resizeWindow(w, QSize(100, 100)); // no smaller than the smallest size
        QCOMPARE(w.size(), smallest);
        // Compares the complete maps, so a control that came back by a different amount than it
        // had moved is found, whether or not it is listed in `grown`.
        QCOMPARE(placesOfControls(tabs), before);
        QCOMPARE(tabs->geometry(), tabsBefore);
    }

    // At the smallest size no control of a page or a frame overlaps another one beside it, and
    // each stands within its parent.
    void nothingOverlapsAtTheSmallestSize()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QSize smallest = w.size();
        // Growing and shrinking first makes the test look at the places a resize leaves behind,
        // not just those of the first layout.
        resizeWindow(w, smallest + QSize(300, 200));
        resizeWindow(w, smallest);
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            settle();
            const QHash<QWidget*, QRect> places = placesOfControls(tabs);
            for (auto one = places.cbegin(); one != places.cend(); ++one) {
                // Only what the user can see at once has to keep apart, so hidden controls are
                // passed over, here and in the inner loop.
                if (!one.key()->isVisible())
                    continue;
                // The place is relative to the parent, and so is the parent's rect(), which starts
                // at 0,0; the two can be compared without mapping.
                QVERIFY2(one.key()->parentWidget()->rect().contains(one.value()),
                         qPrintable(nameOf(one.key())));
                // Starting after `one` compares each pair once. Only controls of the same parent
                // are compared: their places share one coordinate system, whereas a box inside a
                // frame counts from the frame's corner and would seem to overlap controls
                // elsewhere on the page.
                for (auto other = std::next(one); other != places.cend(); ++other) {
                    if (!other.key()->isVisible() || other.key()->parentWidget() != one.key()->parentWidget())
                        continue;
                    QVERIFY2(!one.value().intersects(other.value()),
                             qPrintable(nameOf(one.key()) + QStringLiteral(" / ") + nameOf(other.key())));
                }
            }
        }
    }

    // The Find box stands in the free room of the tab row, right of the tabs, where it overlaps
    // neither a tab nor the page; it shows with the Coupons tab only, and keeps its place in a
    // larger window.
    void findBoxStandsInTheFreeRoomOfTheTabRow()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        auto* find = f.widget<QLineEdit>(QStringLiteral("txtFind"));
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->accessibleName(), QStringLiteral("Find"));
        // The caption is found by its position, as the first child of the widget that holds the
        // Find box. Adding another child ahead of it would make this cast or the text comparison
        // fail.
        auto* caption = qobject_cast<QLabel*>(find->parentWidget()->children().first());
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("F&ind:"));
        QCOMPARE(caption->buddy(), find);
        // `bar` and `page` are both expressed in the coordinates of the tabbed control, so that
        // they can be tested against each other although their parents differ.
        const QRect bar(find->parentWidget()->mapTo(tabs, QPoint(0, 0)), find->parentWidget()->size());
        const QRect page(tabs->widget(0)->mapTo(tabs, QPoint(0, 0)), tabs->widget(0)->size());
        QVERIFY(tabs->rect().contains(bar));
        QVERIFY(!bar.intersects(page));
        // bottom() is the last row inside a rectangle. A bar ending at page.top() - 1 would touch
        // the page, so the strict comparison asks for at least one free row between them.
        QVERIFY(bar.bottom() < page.top() - 1);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // tabRect() counts from the tab bar, so its corner is mapped to the tabbed control
            // before the comparison with `bar`.
            const QRect tabPlace(tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(tab).topLeft()),
                                 tabs->tabBar()->tabRect(tab).size());
            QVERIFY2(!bar.intersects(tabPlace), qPrintable(tabs->tabText(tab)));
        }
        for (QWidget* inside : {static_cast<QWidget*>(caption), static_cast<QWidget*>(find)})
            QVERIFY(find->parentWidget()->rect().contains(inside->geometry()));
        QVERIFY(!caption->geometry().intersects(find->geometry()));
        // Tab 0 comes last, so the box is showing again when its place is measured below.
        for (int tab : {1, 2, 3, 0}) {
            tabs->setCurrentIndex(tab);
            QCOMPARE(find->isVisible(), tab == 0);
        }
        // Measured in the window's coordinates, so the check notices a move of any widget between
        // the box and the window.
        const QRect before(find->mapTo(&w, QPoint(0, 0)), find->size());
        resizeWindow(w, w.size() + QSize(200, 100));
        QCOMPARE(QRect(find->mapTo(&w, QPoint(0, 0)), find->size()), before);
    }

    // Maximised, the window fills the screen's room for windows, and the grid takes the extra room.
    void maximisedWindowFillsTheScreen()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        QVERIFY(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        const QSize gridBefore = grid->size();
        const QSize smallest = w.size();
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        // The maximised state can be reported before the new size has arrived, so the size is
        // waited for separately.
        QTRY_VERIFY(w.size() != smallest);
        settle();
        // The frame counts as part of the window here, and availableGeometry() leaves out what the
        // desktop keeps for itself, such as a taskbar.
        QCOMPARE(w.frameGeometry().size(), w.screen()->availableGeometry().size());
        // The grid must gain exactly what the window gains: a window 400 wider and 300 taller
        // gives a grid 400 wider and 300 taller.
        QCOMPARE(grid->size(), gridBefore + (w.size() - smallest));
    }

    // Checks the panels from both sides: none may end beyond the window's right edge, and together
    // they must fill its width. Four pixels may be missing, as each of the four panels can lose a
    // fraction to rounding: a width of 1003 gives 4 times 250, or 1000.
    void statusPanelsFitTheWindow()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        int total = 0;
        for (QLabel* panel : w.widgets().StatusBarMain) {
            total += panel->width();
            // The right end is mapped to the window because the panel's own position counts from
            // its parent.
            const int right = panel->mapTo(&w, QPoint(panel->width(), 0)).x();
            QVERIFY2(right <= w.width(), qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                                        .arg(panel->objectName())
                                                        .arg(right)
                                                        .arg(w.width())));
        }
        QVERIFY(total >= w.width() - 4); // the four panels share the width
    }

    // sizeHint() is the room the style needs to draw the box whole. The place laid down for it in
    // controlsInPlace_data is small, 195 by 255 twips or 13 by 17 pixels at 96 dots per inch, so a
    // style with larger marks could be cut off.
    void checkBoxFitsItsPlace()
    {
        MainWindowFixture f;
        f.start();
        auto* box = f.widget<QCheckBox>(QStringLiteral("chkInUse"));
        QVERIFY(box->width() >= box->sizeHint().width());
        QVERIFY(box->height() >= box->sizeHint().height());
    }

    // The items added to the File menu stand after those it always had, and no two items of a menu
    // share an access key.
    void fileMenuKeepsItsItemsInPlace()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        QStringList names;
        for (QAction* action : w.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions()) {
            // Separators have no name to compare. A submenu is listed by the name of its menu,
            // since the entry that opens it is an action belonging to that menu.
            if (!action->isSeparator())
                names.append(action->menu() ? action->menu()->objectName() : action->objectName());
        }
        QCOMPARE(names, QStringList({"mnuFileNew", "mnuFileOpen", "mnuFilePrint", "mnuFileGoShopping",
                                     "mnuFileExpCheck", "mnuFilePurge", "mnuFileExit", "mnuFileExportCsv",
                                     "mnuFileImportCsv", "mnuFileSaveCopy"}));
        // The pattern takes the menus named by this program and leaves out others that Qt's own
        // widgets may hold.
        for (QMenu* menu : w.findChildren<QMenu*>(QRegularExpression(QStringLiteral("^mnu")))) {
            QSet<QChar> keys;
            for (QAction* action : menu->actions()) {
                // Finds an ampersand followed by a character other than an ampersand; -1 means
                // that the item has no access key. In "Exp. Chec&k" the ampersand is at 9, so the
                // key is the k at 10.
                const qsizetype amp = action->text().indexOf(QRegularExpression(QStringLiteral("&[^&]")));
                if (amp < 0)
                    continue;
                // Lower case makes E and e the same key, as they are for the user. `keys` starts
                // empty for each menu because two different menus may use the same letter.
                const QChar key = action->text()[amp + 1].toLower();
                QVERIFY2(!keys.contains(key),
                         qPrintable(menu->objectName() + QLatin1Char(' ') + action->text()));
                keys.insert(key);
            }
        }
        QCOMPARE(w.findChild<QMenu*>(QStringLiteral("mnuFileExportCsv"))->title(), QStringLiteral("&Export"));
        QCOMPARE(w.findChild<QMenu*>(QStringLiteral("mnuFileImportCsv"))->title(), QStringLiteral("&Import"));
    }

    void menusDropDownInTheMenuBarFont()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QList<QMenu*> menus = w.findChildren<QMenu*>(QRegularExpression(QStringLiteral("^mnu")));
        QCOMPARE(menus.size(), 7); // File, Edit, Options, Window; Print, Export and Import under File
        for (QMenu* menu : menus) {
            QCOMPARE(menu->font(), w.menuBar()->font());
            // Equal QFont objects only show that the same font was asked for; QFontInfo compares
            // the sizes the system really gives them.
            QCOMPARE(QFontInfo(menu->font()).pointSizeF(), QFontInfo(w.menuBar()->font()).pointSizeF());
        }
    }

    // The reopen box stands on the Options tab in a frame of its own, where no other control is,
    // with room for its whole caption, inside the tab.
    void reopenBoxOverlapsNothing()
    {
        MainWindowFixture f;
        f.start();
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        // The page has to be the one showing, or the box would not be visible and its place might
        // not be settled yet.
        tabs->setCurrentIndex(3);
        QWidget* page = tabs->widget(3);
        auto* box = f.widget<QCheckBox>(QStringLiteral("chkReopen"));
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Reopen the files of the last run"));
        auto* frame = qobject_cast<QGroupBox*>(box->parentWidget());
        QVERIFY(frame);
        QCOMPARE(frame->title(), QStringLiteral("Startup"));
        // The frame holds nothing but the box, so no other control can get in its way there. Only
        // direct children count, because a child's inner parts are no neighbours.
        QCOMPARE(frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly), QList<QWidget*>{box});
        QVERIFY(box->width() >= box->sizeHint().width() && box->height() >= box->sizeHint().height());
        // The box and the other controls have different parents, so all places are mapped to the
        // page before they are compared.
        const QRect place(box->mapTo(page, QPoint(0, 0)), box->size());
        QVERIFY(page->rect().contains(place));
        int controls = 0;
        for (QWidget* other : page->findChildren<QWidget*>()) {
            const bool control =
                other->parentWidget() == page || qobject_cast<QGroupBox*>(other->parentWidget());
            // Skips the box itself and whatever contains it: its own frame necessarily intersects
            // it. Inner parts of composite controls are skipped too, by the rule placesOfControls
            // uses.
            if (other == box || other->isAncestorOf(box) || !control)
                continue;
            ++controls;
            const QRect taken(other->mapTo(page, QPoint(0, 0)), other->size());
            QVERIFY2(!place.intersects(taken),
                     qPrintable(other->objectName() + QLatin1Char(' ') + other->property("text").toString()));
        }
        QVERIFY(controls >= 15); // the labels, boxes and options of the tab's four frames
    }

    // The controls of a frame stand below the frame's line, inside the area it encloses.
    void framesHoldTheirControls()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QList<QGroupBox*> frames = w.findChildren<QGroupBox*>();
        // A fixed count shows that the search found all the frames; adding or removing a frame
        // means changing it.
        QCOMPARE(frames.size(), 8);
        for (QGroupBox* frame : frames) {
            // QGroupBox keeps its own function for filling this option protected, so the option is
            // put together here. The title and both subcontrols are set because the style reserves
            // room for the caption and the line before it gives the area left for the contents.
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect contents = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                  QStyle::SC_GroupBoxContents, frame);
            // Direct children only: their geometry counts from the frame, as `contents` does. The
            // parts of a deeper control count from that control.
            for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                QVERIFY2(contents.contains(control->geometry()),
                         qPrintable(QStringLiteral("%1 in %2: %3,%4 outside %5,%6 %7x%8")
                                        .arg(control->objectName(), frame->title())
                                        .arg(control->x())
                                        .arg(control->y())
                                        .arg(contents.x())
                                        .arg(contents.y())
                                        .arg(contents.width())
                                        .arg(contents.height())));
        }
    }

    // A column the user widens by dragging its header edge keeps its width when the grid's model is
    // reset: by Refresh Databases and by a new coupon file.
    void gridColumnKeepsTheUsersWidth()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        f.createFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database Created"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QHeaderView* header = grid->horizontalHeader();
        constexpr int column = 2;
        // The width expected after dragging the edge 40 pixels to the right.
        const int widened = header->sectionSize(column) + 40;
        // The last pixel column of the section, where the header lets the user take hold of its
        // edge. A section at 150 that is 100 wide gives 249.
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const int y = header->height() / 2;
        // Sends mouse events instead of calling resizeSection(), so the width is changed the way a
        // user changes it. Press, move and release all go to the viewport, the widget that
        // receives the header's mouse input.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
        QCOMPARE(header->sectionSize(column), widened);

        // A reset makes the header build its sections again, so without the width being put back
        // it would return to its default here. The new file below is the second way to such a
        // reset.
        f.trigger(QStringLiteral("mnuOptionsRefresh"));
        QCOMPARE(header->sectionSize(column), widened);
        f.createFile(QStringLiteral("other.cpn"), QStringLiteral("Coupon Database Created"));
        QCOMPARE(header->sectionSize(column), widened);
        // couponColumns() holds the width in twips, and it has to agree with what the header
        // shows. At 96 dots per inch, a width of 140 pixels is 2100 twips.
        QCOMPARE(w.couponColumns().widthTwips(column), twips::fromPixelsX(widened, grid));
        // Column 0 is hidden both in the stored columns and in the header, and a reset must not
        // bring it back in either.
        QVERIFY(w.couponColumns().isHidden(0));
        QVERIFY(header->isSectionHidden(0));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byExitItem");
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("Exit, No") << true << false;
        QTest::newRow("Exit, Yes") << true << true;
        QTest::newRow("system close, No") << false << false;
        QTest::newRow("system close, Yes") << false << true;
    }

    // The Exit item and a close request from the system must behave alike: the same question, and
    // the answer decides. The four rows combine both ways with both answers.
    void closing()
    {
        QFETCH(bool, byExitItem);
        QFETCH(bool, answerYes);
        MainWindowFixture f;
        frmMain& w = f.start();
        // Some tab other than the first is chosen, so that a jump back to the first tab would be
        // noticed at the end.
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(2);
        QSignalSpy ended(&w, &frmMain::ended);
        f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                 QStringLiteral("Exit Snipkeeper?"), answerYes);
        if (byExitItem)
            f.trigger(QStringLiteral("mnuFileExit"));
        else
            w.close();
        // `ended` is emitted once for Yes and not at all for No. The fixture keeps the window
        // object alive after it closes, so its visibility and its tab can still be asked for.
        QCOMPARE(ended.count(), answerYes ? 1 : 0);
        QCOMPARE(w.isVisible(), !answerYes);
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
    }

    void settingsSelectsOptionsTab_data()
    {
        QTest::addColumn<int>("fromTab");
        // Tab 3 is the Options tab itself: the command must also work when there is no tab to
        // change.
        for (int tab = 0; tab < 4; ++tab)
            QTest::newRow(qPrintable(QStringLiteral("tab %1").arg(tab))) << tab;
    }

    void settingsSelectsOptionsTab()
    {
        QFETCH(int, fromTab);
        MainWindowFixture f;
        f.start();
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        tabs->setCurrentIndex(fromTab);
        f.trigger(QStringLiteral("mnuOptionsSettings"));
        QCOMPARE(tabs->currentIndex(), 3);
        // Selecting the tab is not enough; the keyboard focus must be on the page as well. With no
        // focus widget at all, isAncestorOf gets null and returns false, so that case fails too.
        QVERIFY(tabs->widget(3)->isAncestorOf(QApplication::focusWidget()));
    }

    void aboutAndHelp()
    {
        MainWindowFixture f;
        f.start();
        // SNIPKEEPER_VERSION is a string literal joined to the text at compile time, so the
        // expected message follows the version the build defines.
        f.dialogs.expectMessage(QStringLiteral("SNIPKEEPER v" SNIPKEEPER_VERSION));
        f.trigger(QStringLiteral("mnuWindowAbout"));
        f.dialogs.expectHelp(QStringLiteral("snipkeeper.hlp"));
        f.trigger(QStringLiteral("mnuWindowHelp"));
        // The path is a Qt resource, so opening it proves that the help document is built into the
        // program. The anchor "contents" is the general section that everyControlHasItsHelpTopic
        // does not accept for a single control.
        QFile help(QStringLiteral(":/help/snipkeeper.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        QVERIFY(help.readAll().contains("name=\"contents\""));
    }

    // F1 opens the help at the section about the control that has the focus, on each tab; on
    // the tabs themselves, about the tab shown.
    void f1OpensTheHelpAtTheFocusedControl_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("topic");
        QTest::newRow("brand") << 0 << "dbcBrand"
                               << "coupons";
        // The Expiration and Value boxes lead to another section than their neighbours on the same
        // tab, so the topic depends on the control and not just on its tab.
        QTest::newRow("expiration") << 0 << "txtExpiration"
                                    << "keyboard";
        QTest::newRow("value") << 0 << "txtValue"
                               << "keyboard";
        QTest::newRow("comments") << 0 << "txtComments"
                                  << "coupons";
        QTest::newRow("Find") << 0 << "txtFind"
                              << "finding";
        QTest::newRow("coupon grid") << 0 << "dbgCoupons"
                                     << "finding";
        QTest::newRow("list item") << 1 << "dbcItem"
                                   << "shopping";
        QTest::newRow("shopping grid") << 1 << "dbgShopping"
                                       << "shopping";
        QTest::newRow("query output") << 2 << "lstQuery"
                                      << "queryoutput";
        QTest::newRow("double limit") << 3 << "txtDoubleLimit"
                                      << "limits";
        QTest::newRow("no tripling") << 3 << "chkNoTriple"
                                     << "limits";
        QTest::newRow("reopen") << 3 << "chkReopen"
                                << "reopen";
        QTest::newRow("autoload") << 3 << "chkAutoload"
                                  << "reopen";
        QTest::newRow("purge mode") << 3 << "optPurgeMode1"
                                    << "purge";
        QTest::newRow("purge item") << 3 << "optPurgeItem2"
                                    << "purge";
        // These two rows focus the same widget, the tabs, with different pages showing, and expect
        // different sections.
        QTest::newRow("tabs on Options") << 3 << "SSTabMain"
                                         << "settings";
        QTest::newRow("tabs on Shopping List") << 1 << "SSTabMain"
                                               << "shopping";
    }

    void f1OpensTheHelpAtTheFocusedControl()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(QString, topic);
        MainWindowFixture f;
        f.start();
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(tab);
        settle();
        auto* focused = f.widget<QWidget>(control);
        // A disabled control cannot take the focus. Checking it here makes a row with a wrong name
        // or a disabled control fail with the control's name.
        QVERIFY2(focused && focused->isEnabled(), qPrintable(control));
        focused->setFocus(Qt::TabFocusReason);
        QVERIFY(focused->hasFocus());
        f.dialogs.expectHelp(QStringLiteral("snipkeeper.hlp"), topic);
        // hasFocus() also looks through focus proxies, so the widget that really holds the focus
        // can be another than `focused`. The key is sent to the one that would get it from the
        // keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        settle();
        // Fails if the expected help was not asked for, which a key press that did nothing would
        // otherwise hide.
        f.dialogs.verifyAllUsed();
    }

    // F1 in a dialog opens the help about that dialog; in a message box, about the control the
    // user was at beneath it.
    void f1OpensTheHelpAtTheOpenDialog_data()
    {
        // The first column holds the class name that the test body turns into a dialog; a name it
        // does not know would build a message box.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("topic");
        QTest::newRow("manual purge") << "frmPurge"
                                      << "manualpurge";
        QTest::newRow("file dialog") << "QFileDialog"
                                     << "files";
        QTest::newRow("font dialog") << "QFontDialog"
                                     << "printing";
        QTest::newRow("preview") << "QPrintPreviewDialog"
                                 << "preview";
        QTest::newRow("help window") << "frmHelp"
                                     << "help";
        QTest::newRow("message over the Expiration box") << "QMessageBox"
                                                         << "keyboard";
    }

    void f1OpensTheHelpAtTheOpenDialog()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, topic);
        MainWindowFixture f;
        frmMain& w = f.start();
        // Puts the focus on the Expiration box before any dialog opens. Only the message box row
        // depends on it: its topic "keyboard" is that box's topic, whereas the other dialogs have
        // topics of their own.
        f.widget<QWidget>(QStringLiteral("txtExpiration"))->setFocus();
        // The preview dialog keeps a pointer to the printer. Declared before `shown`, the printer
        // is destroyed after it.
        QPrinter printer;
        std::unique_ptr<QDialog> shown;
        if (dialog == QLatin1String("frmPurge"))
            shown = std::make_unique<frmPurge>(f.dialogs, &w);
        else if (dialog == QLatin1String("QFileDialog")) {
            auto fileDialog = std::make_unique<QFileDialog>(&w);
            // A native file dialog belongs to the platform and has no Qt widgets inside to receive
            // the key, so Qt's own dialog is used.
            fileDialog->setOption(QFileDialog::DontUseNativeDialog);
            shown = std::move(fileDialog);
        } else if (dialog == QLatin1String("QFontDialog"))
            shown = std::make_unique<QFontDialog>(&w);
        else if (dialog == QLatin1String("QPrintPreviewDialog"))
            shown = std::make_unique<QPrintPreviewDialog>(&printer, &w);
        else if (dialog == QLatin1String("frmHelp"))
            shown = std::make_unique<HelpWindow>(QStringLiteral(":/help/snipkeeper.html"), &w);
        else
            shown =
                std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Snipkeeper"),
                                              QStringLiteral("Coupon Database opened"), QMessageBox::Ok, &w);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        // A window can be active a moment before one of its widgets has the focus, so both the
        // widget and its window are waited for. Without this the key might go to the main window.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == shown.get());
        QWidget* at = QApplication::focusWidget();
        f.dialogs.expectHelp(QStringLiteral("snipkeeper.hlp"), topic);
        QTest::keyClick(at, Qt::Key_F1);
        settle();
        f.dialogs.verifyAllUsed();
        shown->hide();
    }

    // F1 in an open menu opens the help about the menus, whichever control has the focus.
    void f1InAMenuOpensTheHelpAboutTheMenus()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        f.widget<QWidget>(QStringLiteral("txtExpiration"))->setFocus();
        auto* file = w.findChild<QMenu*>(QStringLiteral("mnuFile"));
        // popup() returns at once, whereas exec() would wait until the menu closed; the test has
        // to go on while the menu is open.
        file->popup(w.mapToGlobal(QPoint(0, 0)));
        QTRY_COMPARE(QApplication::activePopupWidget(), file);
        f.dialogs.expectHelp(QStringLiteral("snipkeeper.hlp"), QStringLiteral("menus"));
        // An open menu takes the keyboard, although txtExpiration still is the focus widget. The
        // key is therefore sent to the menu itself.
        QTest::keyClick(file, Qt::Key_F1);
        settle();
        f.dialogs.verifyAllUsed();
        file->hide();
    }

    // The help window's Find box, its buttons and the text are reached by Tab and left by Tab, in
    // both directions; in the text Tab walks its links first, as a browser does, then goes on.
    void helpWindowIsWalkedByTab()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        HelpWindow help(QStringLiteral(":/help/snipkeeper.html"), &w);
        help.show();
        help.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&help));
        // Presses Tab, or Shift+Tab, until it has recorded four stops, and returns their names. A
        // name is added only when it differs from the last one, so the many presses spent on the
        // links of the text count as one stop. The limit of 1,000 presses ends the walk should the
        // focus stay where it is.
        const auto walk = [](Qt::KeyboardModifiers modifiers) {
            QStringList reached;
            for (int i = 0; i < 1000 && reached.size() < 4; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                const QString name = QApplication::focusWidget()->objectName();
                if (reached.isEmpty() || reached.last() != name)
                    reached.append(name);
            }
            return reached;
        };
        QWidget* findBox = help.findChild<QWidget*>(QStringLiteral("txtHelpFind"));
        findBox->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), findBox);
        // The walk leaves the Find box, goes through the window and ends at the Find box again.
        // The second walk therefore starts from the same place and must meet the stops in reverse.
        QCOMPARE(walk(Qt::NoModifier),
                 (QStringList{"cmdHelpFindNext", "cmdHelpFindPrevious", "helpBrowser", "txtHelpFind"}));
        QCOMPARE(walk(Qt::ShiftModifier),
                 (QStringList{"helpBrowser", "cmdHelpFindPrevious", "cmdHelpFindNext", "txtHelpFind"}));
    }

    // Every control of the main window, the manual purge and the help window that can take the
    // focus tells of a section of its own in the help document, not just of its contents page.
    void everyControlHasItsHelpTopic()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        frmPurge purge(f.dialogs, &w);
        HelpWindow helpWindow(QStringLiteral(":/help/snipkeeper.html"), &w);
        QFile help(QStringLiteral(":/help/snipkeeper.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString document = QString::fromUtf8(help.readAll());
        int controls = 0;
        const std::initializer_list<const QWidget*> windows{&w, &purge, &helpWindow};
        for (const QWidget* window : windows) {
            for (const QWidget* control : window->findChildren<QWidget*>()) {
                // Leaves out widgets that are not controls of this program: those without a name,
                // Qt's inner parts, whose names begin with "qt_", and those that Tab does not
                // reach.
                if (control->objectName().isEmpty() ||
                    control->objectName().startsWith(QLatin1String("qt_")) ||
                    !(control->focusPolicy() & Qt::TabFocus))
                    continue;
                ++controls;
                const QString topic = helpTopicOf(control);
                QVERIFY2(topic != QLatin1String("contents"), qPrintable(control->objectName()));
                // The topic must also exist as an anchor, or the help would have no section to
                // open at. Searching for the whole tag keeps similar names apart: the anchor of
                // "manualpurge" does not satisfy "purge".
                QVERIFY2(document.contains(QStringLiteral("<a name=\"%1\">").arg(topic)),
                         qPrintable(control->objectName() + QStringLiteral(": ") + topic));
            }
        }
        // Guards against filters that skip nearly everything, which would let the loop pass
        // without checking much.
        QVERIFY(controls > 40);
        // Each window must have an existing section for itself as well; here the contents page
        // would be accepted.
        for (const QWidget* window : windows)
            QVERIFY(document.contains(QStringLiteral("<a name=\"%1\">").arg(helpTopicOf(window))));
    }

    void unexpectedFailuresShowTheErrorReport_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("report");
        QTest::newRow("out of memory")
            << std::make_exception_ptr(std::bad_alloc())
            << "Error Processing Command:\r\n7\r\nThere is not enough memory to finish the command.";
        // The exception's own text follows the general sentence in parentheses, so the report
        // keeps the detail.
        QTest::newRow("out of range") << std::make_exception_ptr(std::out_of_range("position 12 of 3"))
                                      << "Error Processing Command:\r\n9\r\nA position or value is out of "
                                         "its range (position 12 of 3).";
        QTest::newRow("another fault")
            << std::make_exception_ptr(std::runtime_error("no such state"))
            << "Error Processing Command:\r\n51\r\nInternal error (no such state).";
        // An int has no what(), so the report has the number 51 and the sentence without anything
        // in parentheses.
        QTest::newRow("not a std::exception")
            << std::make_exception_ptr(42) << "Error Processing Command:\r\n51\r\nInternal error.";
        // An engine error that no command caught keeps its own number and description instead of
        // becoming 51.
        QTest::newRow("an engine error let through")
            << std::make_exception_ptr(EngineError(3021, QStringLiteral("No current record.")))
            << "Error Processing Command:\r\n3021\r\nNo current record.";
    }

    // A failure the command does not handle (here the font dialog's answer) stops at the command:
    // the error report shows, and the window goes on working.
    void unexpectedFailuresShowTheErrorReport()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, report);
        MainWindowFixture f;
        frmMain& w = f.start();
        openCouponsAndList(f, 2);
        f.printOutput.installed = true;
        f.dialogs.expectFont(courier);
        // The failure belongs to the dialog queued just before it, the font dialog, so this call
        // must follow expectFont. The report is queued after it because it is the next dialog to
        // appear.
        f.dialogs.failWhenShown(failure);
        f.dialogs.expectMessage(report);
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        f.dialogs.verifyAllUsed();
        // The command stopped at the font dialog, before anything was handed to the printer.
        QVERIFY(f.printOutput.deliveries().isEmpty());

        QVERIFY(w.isVisible());
        // Two Dairy coupons and one of Soap make 3; the failure must not have changed the count or
        // the panel.
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: 3"));
        // Two more commands prove that the window still works: About, then the same print command,
        // which this time gets its font and completes.
        f.dialogs.expectMessage(QStringLiteral("SNIPKEEPER v" SNIPKEEPER_VERSION));
        f.trigger(QStringLiteral("mnuWindowAbout"));
        f.dialogs.expectFont(courier);
        f.expectReportProgress(RecordingPrintOutput::Destination::Printer, QStringLiteral("the coupons"));
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        // One delivery in all, so the failed attempt did not leave a job that was sent later.
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        QCOMPARE(f.printOutput.deliveries().first().job.lines.toStringList().last(),
                 QStringLiteral("Total number of coupons:  3"));
    }

    // A search that fails after its work keeps what it stored and listed; the commands then agree
    // with the state, and the next command works on the file as it stands.
    void failureAfterTheSearchKeepsItsWork()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        openCouponsAndList(f, 3);
        f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                Dialogs::Icon::Information);
        // The failure strikes at the completion message. By then mnuFileGoShopping_Click has run
        // the search and set GotQuery, but it has not yet called SetMenus. Its handler catches
        // only EngineError, so bad_alloc leaves the command and reaches the general report queued
        // next.
        f.dialogs.failWhenShown(std::make_exception_ptr(std::bad_alloc()));
        f.dialogs.expectMessage(QStringLiteral(
            "Error Processing Command:\r\n7\r\nThere is not enough memory to finish the command."));
        f.trigger(QStringLiteral("mnuFileGoShopping"));
        f.dialogs.verifyAllUsed();

        const QString couponFile = f.filePath(QStringLiteral("coupons.cpn"));
        const QStringList milk{QStringLiteral("Milk 0"), QStringLiteral("Milk 1"), QStringLiteral("Milk 2")};
        // Read from the file itself: the three Dairy coupons are marked in record order, and the
        // Soap coupon is not.
        QCOMPARE(productsInUse(couponFile), milk);
        // The located total is the line before the last one. value() returns an empty string when
        // the index is out of range, so too short a list fails the comparison instead of stopping
        // the program.
        QCOMPARE(f.queryLines().value(f.queryLines().size() - 2), QStringLiteral("Total coupons located: 3"));
        QVERIFY(w.state().GotQuery);
        // The exception skipped the command's own call of SetMenus, so this item is enabled only
        // if the menus are set again after the failure has been reported.
        QVERIFY(f.action(QStringLiteral("mnuFilePrintQuery"))->isEnabled());

        // The marks left by the search can be cleared as usual. The reported count of 3 and the
        // empty list read from the file must agree.
        f.trigger(QStringLiteral("mnuOptionsClearUsed"));
        QCOMPARE(f.queryLines().last(), QStringLiteral("3 In-use coupons were cleared."));
        QCOMPARE(productsInUse(couponFile), QStringList());
    }

    // Every control a user reaches has a name a screen reader says: a field the text of its label
    // (without the colon), so each limit box its own; a grid and the query list what they hold;
    // a button its caption without the access key mark; a bar's arrow what it does.
    void everyControlHasASpokenName_data()
    {
        // Both lists are flat pairs, read two entries at a time, so each needs an even number of
        // strings; with an odd number, the read at i + 1 would go past the end.
        QTest::addColumn<bool>("purgeWindow");
        QTest::addColumn<QStringList>("fields"); // object name, then its label's text
        QTest::addColumn<QStringList>("others"); // object name, then its spoken name
        QTest::newRow("frmMain") << false << QStringList{"dbcBrand",       "Brand",
                                                         "dbcProduct",     "Product",
                                                         "dbcCategory",    "Category",
                                                         "dbcSubCategory", "Sub-Category",
                                                         "txtValue",       "Value",
                                                         "txtExpiration",  "Expiration",
                                                         "txtQuantity",    "Quantity",
                                                         "dbcLocation",    "Location",
                                                         "chkInUse",       "In Use",
                                                         "txtComments",    "Comments",
                                                         "dbcItem",        "Item to Add",
                                                         "txtDoubleLimit", "Double Coupon Limit",
                                                         "txtTripleLimit", "Triple Coupon Limit",
                                                         "txtAutoload",    "Path"}
                                 << QStringList{"dbgCoupons",        "Coupons",
                                                "dbgShopping",       "List Items",
                                                "lstQuery",          "Coupon Results",
                                                "cmdCAdd",           "Add Coupon",
                                                "cmdCDelete",        "Delete Coupon",
                                                "cmdCSave",          "Save",
                                                "cmdShoppingAdd",    "Add List Item",
                                                "cmdShoppingDelete", "Delete List Item",
                                                "chkNoDouble",       "No Doubling",
                                                "optPurgeItem2",     "Expired & Used Coupons",
                                                "datcouponsFirst",   "Coupon File: First",
                                                "datShoppingLast",   "Shopping List: Last"};
        QTest::newRow("frmPurge") << true << QStringList{"Text2", "Brand",          "Text3", "Product",
                                                         "Text4", "Quantity",       "Text5", "Expiration",
                                                         "Text8", "Value",          "Text9", "Location",
                                                         "Text6", "Deletion Amount"}
                                  << QStringList{"Command1_0", "Ok",         "Command1_1",
                                                 "Cancel",     "Command1_3", "All"};
    }

    void everyControlHasASpokenName()
    {
        QFETCH(bool, purgeWindow);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, others);
        MainWindowFixture f;
        frmMain& main = f.start();
        // The purge window is built for either row but not shown. Its controls are therefore all
        // hidden, which is why reachableControls tells hidden on purpose from not yet shown.
        frmPurge purge(f.dialogs, &main);
        const QWidget* window = purgeWindow ? static_cast<QWidget*>(&purge) : &main;

        const QList<QWidget*> controls = reachableControls(window);
        // The lists hold two strings per control, hence the halves. The main window's row names 14
        // fields and 12 others, so more than 26 controls must be found.
        QVERIFY(controls.size() > fields.size() / 2 + others.size() / 2);
        for (QWidget* control : controls) {
            const QString spoken = spokenName(control);
            QVERIFY2(!spoken.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 (%2) has no name")
                                    .arg(control->objectName(), control->metaObject()->className())));
            // Where an accessible name has been set, the spoken name must be that one; where none
            // has been set, the comparison is of the spoken name with itself and passes.
            QCOMPARE(control->accessibleName().isEmpty() ? spoken : control->accessibleName(), spoken);
            // A button is named by its caption, or by its caption and what it works on.
            if (auto* button = qobject_cast<QAbstractButton*>(control);
                button && !button->text().isEmpty() && !qobject_cast<QToolButton*>(control)) {
                // Puts the character after an ampersand in place of the pair: "&Add" becomes
                // "Add", and a doubled ampersand becomes a single one, which removing all
                // ampersands would lose.
                const QString caption = QString(button->text()).replace(QRegularExpression("&(.)"), "\\1");
                // The space matters: "Add Coupon" is accepted for the caption "Add", while a
                // longer word that merely begins with the caption is not.
                QVERIFY2(spoken == caption || spoken.startsWith(caption + u' '), qPrintable(spoken));
            }
        }
        QSet<QString> fieldNames;
        for (qsizetype i = 0; i < fields.size(); i += 2) {
            auto* field = window->findChild<QWidget*>(fields[i]);
            QVERIFY2(field, qPrintable(fields[i]));
            // A disabled field, such as txtAutoload, need not be reachable, but it must still have
            // its label and its name.
            QVERIFY2(controls.contains(field) || !field->isEnabled(), qPrintable(fields[i]));
            const QLabel* label = labelOf(field);
            QVERIFY2(label, qPrintable(fields[i]));
            // Only a colon at the very end is dropped, because the expected texts are written
            // without it.
            QCOMPARE(QString(label->text()).remove(QRegularExpression(":$")), fields[i + 1]);
            QCOMPARE(spokenName(field), fields[i + 1]);
            fieldNames.insert(fields[i + 1]);
        }
        QCOMPARE(fieldNames.size(), fields.size() / 2); // each field a name of its own
        for (qsizetype i = 0; i < others.size(); i += 2) {
            auto* control = window->findChild<QWidget*>(others[i]);
            QVERIFY2(control && controls.contains(control), qPrintable(others[i]));
            QCOMPARE(spokenName(control), others[i + 1]);
        }
    }

    // The text box inside each drop-down list is named after the list's label, as the list is;
    // the buttons of the window have names of their own (the two tabs each have an Add and a
    // Delete), while their captions stay.
    void dropDownTextBoxesAndButtonsHaveNamesOfTheirOwn()
    {
        MainWindowFixture f;
        frmMain& main = f.start();
        const std::vector<std::pair<const char*, const char*>> dropDowns{
            {"dbcBrand", "Brand"},       {"dbcProduct", "Product"},
            {"dbcCategory", "Category"}, {"dbcSubCategory", "Sub-Category"},
            {"dbcLocation", "Location"}, {"dbcItem", "Item to Add"}};
        for (const auto& [name, label] : dropDowns) {
            auto* list = f.widget<QComboBox>(QLatin1String(name));
            // lineEdit() is null for a drop-down list that cannot be typed into, so this also
            // checks that each list is editable.
            QVERIFY2(list && list->lineEdit(), name);
            QCOMPARE(spokenName(list->lineEdit()), QLatin1String(label));
        }
        // Collects the spoken names of all push buttons on all tabs. A name met twice fails, since
        // a listener could not tell the two buttons apart.
        QSet<QString> names;
        for (QPushButton* button : main.findChildren<QPushButton*>()) {
            const QString spoken = spokenName(button);
            QVERIFY2(!names.contains(spoken), qPrintable(spoken));
            names.insert(spoken);
        }
        // The captions stay the same on both tabs; only the spoken names, "Add Coupon" and "Add
        // List Item", tell the buttons apart.
        for (const char* name : {"cmdCAdd", "cmdShoppingAdd"})
            QCOMPARE(f.widget<QPushButton>(QLatin1String(name))->text(), QStringLiteral("&Add"));
        for (const char* name : {"cmdCDelete", "cmdShoppingDelete"})
            QCOMPARE(f.widget<QPushButton>(QLatin1String(name))->text(), QStringLiteral("&Delete"));
    }

    // The commands people reach for have the platform's own keys, shown beside them in the menus,
    // and each key runs its command.
    // (Ctrl+Q quits on every platform: the offscreen platform, as Windows, has no key of its own.)
    void standardKeysRunTheirCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        // QKeySequence::Open stands for whatever key the platform uses, so the row is right on
        // each platform without naming a key.
        QTest::newRow("open") << "mnuFileOpen" << QKeySequence(QKeySequence::Open);
        QTest::newRow("help") << "mnuWindowHelp" << QKeySequence(QKeySequence::HelpContents);
        // shortcut() returns an action's first key, and both help rows are compared with it. They
        // can both pass only where the platform's help key is F1.
        QTest::newRow("help by F1") << "mnuWindowHelp" << QKeySequence(Qt::Key_F1);
        QTest::newRow("quit") << "mnuFileExit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    }

    void standardKeysRunTheirCommands()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        MainWindowFixture f;
        frmMain& w = f.start();
        // A platform may have no key for a standard command. An empty sequence would press
        // nothing, so it is refused first.
        QVERIFY(!keys.isEmpty());
        QCOMPARE(f.action(action)->shortcut(), keys);
        // Each command gets an answer that changes nothing: no file chosen, help merely requested,
        // or No to quitting. This is why the window must still be visible at the end.
        if (action == QLatin1String("mnuFileOpen"))
            f.dialogs.expectOpenFile(std::nullopt);
        else if (action == QLatin1String("mnuWindowHelp"))
            f.dialogs.expectHelp(QStringLiteral("snipkeeper.hlp"), QStringLiteral("coupons")); // of dbcBrand
        else
            f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                     QStringLiteral("Exit Snipkeeper?"), false);
        // The help topic depends on the control with the focus, so the focus is set on dbcBrand
        // before the key is pressed.
        f.widget<QWidget>(QStringLiteral("dbcBrand"))->setFocus();
        QTest::keySequence(QApplication::focusWidget(), keys);
        settle();
        f.dialogs.verifyAllUsed();
        QVERIFY(w.isVisible());
    }

    // The Print key prints the report of the tab shown, and the menu shows it beside that report's
    // item only; the Options tab has no report of its own, so there it prints the coupons.
    void printKeyPrintsTheReportOfTheTabShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        // The tab that is selected once the report has been printed. It differs from the starting
        // tab in the Options row alone, where printing the coupons also brings up tab 0.
        QTest::addColumn<int>("reportTab");
        QTest::addColumn<QString>("title");
        QTest::newRow("Coupons") << 0 << "mnuFilePrintCoupons" << 0 << "COUPON FILE CONTENTS - coupons.cpn";
        QTest::newRow("Shopping List")
            << 1 << "mnuFilePrintShopping" << 1 << "SHOPPING LIST FILE CONTENTS - list.shl";
        QTest::newRow("Query Output") << 2 << "mnuFilePrintQuery" << 2 << "SHOPPING LIST - ";
        QTest::newRow("Options") << 3 << "mnuFilePrintCoupons" << 0 << "COUPON FILE CONTENTS - coupons.cpn";
    }

    void printKeyPrintsTheReportOfTheTabShown()
    {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(int, reportTab);
        QFETCH(QString, title);
        MainWindowFixture f;
        frmMain& w = f.start();
        // The database and its recordset are temporaries that end with this statement, so they are
        // gone before the window opens the file below. The next statement does the same for the
        // list.
        addCoupon(*createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon)
                       ->openRecordset(QStringLiteral("Coupons")),
                  {QStringLiteral("Acme"), QStringLiteral("Soap"), QStringLiteral("Soap"), 0.5,
                   QStringLiteral("01/05/1998")});
        addValue(*createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList)
                      ->openRecordset(QStringLiteral("Shopping List")),
                 QStringLiteral("Item"), QStringLiteral("Soap"));
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
        // The expiration check fills the query output and sets GotQuery. Without a result,
        // mnuFilePrintQuery would be disabled, and the Query Output row could not print.
        f.dialogs.expectMessage(QStringLiteral("Expiration Date check complete."));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        QVERIFY(w.state().GotQuery);

        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(tab);
        // Just one of the three items may hold the Print key at a time. If two enabled items
        // shared it, Qt would treat the key as ambiguous and run neither.
        for (const char* report : {"mnuFilePrintCoupons", "mnuFilePrintShopping", "mnuFilePrintQuery"})
            QCOMPARE(f.action(QLatin1String(report))->shortcut(),
                     action == QLatin1String(report) ? QKeySequence(QKeySequence::Print) : QKeySequence());
        f.printOutput.installed = true;
        f.dialogs.expectFont(Dialogs::FontChoice{QStringLiteral("Liberation Mono"), 10, false});
        // Indexed by the report's tab and not by the starting tab, so three names are enough: the
        // Options row uses index 0.
        const QStringList reports{QStringLiteral("the coupons"), QStringLiteral("the list items"),
                                  QStringLiteral("the query output")};
        f.expectReportProgress(RecordingPrintOutput::Destination::Printer, reports[reportTab]);
        QTest::keySequence(&w, QKeySequence::Print);
        settle();
        QCOMPARE(f.printOutput.deliveries().size(), 1);
        // The title is the second line of the report. Only its beginning is compared, because the
        // title in the Query Output row is given as far as its dash.
        QVERIFY2(f.printOutput.deliveries().first().job.lines.toStringList().value(1).startsWith(title),
                 qPrintable(f.printOutput.deliveries().first().job.lines.toStringList().value(1)));
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), reportTab);
    }

    // No key of a command is an access key the window already uses: Alt and the marked letter of a
    // menu title or of a control's caption.
    void commandKeysLeaveAccessKeysAlone()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        QList<QKeySequence> accessKeys;
        QStringList captions;
        // Gathers every caption that can hold an access key: menu titles, buttons and check boxes,
        // labels, and the titles of frames.
        for (QAction* menu : w.menuBar()->actions())
            captions << menu->text();
        for (QAbstractButton* control : w.findChildren<QAbstractButton*>())
            captions << control->text();
        for (QLabel* label : w.findChildren<QLabel*>())
            captions << label->text();
        for (QGroupBox* frame : w.findChildren<QGroupBox*>())
            captions << frame->title();
        for (const QString& caption : captions) {
            // mnemonic() turns the marked letter into its key, so "&Add" gives Alt+A. A caption
            // without a mark gives an empty sequence and is left out, or it would count as a key
            // in use.
            const QKeySequence key = QKeySequence::mnemonic(caption);
            if (!key.isEmpty())
                accessKeys << key;
        }
        // Shows that the gathering worked: with an empty list of access keys, the checks below
        // could not fail.
        for (const char* used : {"Alt+F", "Alt+E", "Alt+O", "Alt+W", "Alt+A", "Alt+D"})
            QVERIFY2(accessKeys.contains(QKeySequence(QLatin1String(used))), used);
        QCOMPARE(accessKeys.count(QKeySequence(QStringLiteral("Alt+E"))), 1); // the Edit menu's alone

        QList<QKeySequence> commandKeys;
        for (QAction* action : w.findChildren<QAction*>()) {
            // shortcuts() returns all the keys of an action, so an alternative key that clashes is
            // found as well. The second check finds a key given to two commands.
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!accessKeys.contains(key),
                         qPrintable(key.toString() + QLatin1Char(' ') + action->objectName()));
                QVERIFY2(!commandKeys.contains(key), qPrintable(key.toString() + QStringLiteral(" twice")));
                commandKeys << key;
            }
        }
        QCOMPARE(commandKeys.size(), 5); // Open, Print, Help, Quit and Undo
    }

    void setMenusFromState_data()
    {
        QTest::addColumn<bool>("cFile");
        QTest::addColumn<int>("coupons");
        QTest::addColumn<int>("shown"); // by the coupon grid
        QTest::addColumn<bool>("sFile");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<bool>("query");
        // Short names separated by spaces. A command missing from the list is expected to be
        // disabled, so each row fixes the state of all the commands compared below.
        QTest::addColumn<QString>("enabled");
        QTest::newRow("nothing open") << false << 0 << 0 << false << 0 << false << false << "";
        QTest::newRow("empty coupon file")
            << true << 0 << 0 << false << 0 << false << false << "refresh cAdd";
        QTest::newRow("coupons") << true << 3 << 3 << false << 0 << false << false
                                 << "printCoupons expCheck purge clearUsed refresh cAdd cDelete";
        // The file has three coupons, but the Find text leaves none in the grid. Only Delete goes,
        // as it needs a coupon showing; the commands on the whole file stay.
        QTest::newRow("coupons, none found") << true << 3 << 0 << false << 0 << false << false
                                             << "printCoupons expCheck purge clearUsed refresh cAdd";
        QTest::newRow("items, no coupon file")
            << false << 0 << 0 << true << 2 << false << false << "printShopping refresh sAdd sDelete";
        QTest::newRow("empty list") << false << 0 << 0 << true << 0 << false << false << "refresh sAdd";
        // 40,000 is more than a 16-bit signed number can hold, so a count narrowed to that size
        // would turn negative and disable the coupon commands.
        QTest::newRow("coupons and items") << true << 40000 << 40000 << true << 2 << false << false
                                           << "printCoupons expCheck purge clearUsed printShopping "
                                              "goShopping refresh sAdd sDelete cAdd cDelete";
        QTest::newRow("fields only") << false << 0 << 0 << false << 0 << true << false << "refresh";
        QTest::newRow("query only") << false << 0 << 0 << false << 0 << false << true << "printQuery";
    }

    void setMenusFromState()
    {
        QFETCH(bool, cFile);
        QFETCH(int, coupons);
        QFETCH(int, shown);
        QFETCH(bool, sFile);
        QFETCH(int, items);
        QFETCH(bool, fields);
        QFETCH(bool, query);
        QFETCH(QString, enabled);
        AppState state;
        state.GotCFile = cFile;
        state.numcoupons = coupons;
        state.numshown = shown;
        state.GotSFile = sFile;
        state.numshopping = items;
        state.GotFields = fields;
        state.GotQuery = query;
        const CommandAvailability a = commandAvailability(state);
        // Skipping empty parts makes the empty text of the first row an empty list and not a list
        // with one empty name.
        const QStringList on = enabled.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Comparing with contains() checks both directions: a listed command must be enabled, and
        // an unlisted one must be disabled.
        QCOMPARE(a.mnuFilePrintCoupons, on.contains(QStringLiteral("printCoupons")));
        QCOMPARE(a.mnuFileExpCheck, on.contains(QStringLiteral("expCheck")));
        QCOMPARE(a.mnuFilePurge, on.contains(QStringLiteral("purge")));
        QCOMPARE(a.mnuOptionsClearUsed, on.contains(QStringLiteral("clearUsed")));
        QCOMPARE(a.mnuFilePrintShopping, on.contains(QStringLiteral("printShopping")));
        QCOMPARE(a.mnuFilePrintQuery, on.contains(QStringLiteral("printQuery")));
        QCOMPARE(a.mnuFileGoShopping, on.contains(QStringLiteral("goShopping")));
        QCOMPARE(a.mnuOptionsRefresh, on.contains(QStringLiteral("refresh")));
        QCOMPARE(a.cmdShoppingAdd, on.contains(QStringLiteral("sAdd")));
        QCOMPARE(a.cmdShoppingDelete, on.contains(QStringLiteral("sDelete")));
        QCOMPARE(a.cmdCAdd, on.contains(QStringLiteral("cAdd")));
        QCOMPARE(a.cmdCDelete, on.contains(QStringLiteral("cDelete")));
        QCOMPARE(a.mnuFileSaveCopy, a.mnuOptionsRefresh); // both need an open file, of any kind
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots of the class. The
// include after it is required because a class with Q_OBJECT defined in a .cpp file needs its moc
// code compiled into that same file.
QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
