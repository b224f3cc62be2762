#include "app/frm_main.h"
#include "data/database.h"
#include "data/engine_fixture.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Past two scan blocks of 4,096 records. Coupon i is expired when i % 5 == 0 (today is
// 12/20/2026), in use when i % 4 == 1, holds 1 + i % 3 coupons, and is of the category Dairy,
// Soap or Tea by i % 3; texts, amounts and nulls repeat.
constexpr int storedCoupons = 4096 * 2 + 7;

bool expired(int i)
{
    return i % 5 == 0;
}

bool inUse(int i)
{
    return i % 4 == 1;
}

bool soap(int i)
{
    return i % 3 == 1;
}

void fillCoupons(Database& file)
{
    file.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, Quantity, "
            "Location, Comments, \"In Use\") SELECT 'Brand ' || (i % 50), 'Product ' || (i % 7), "
            "CASE i % 3 WHEN 0 THEN 'Dairy' WHEN 1 THEN 'Soap' ELSE 'Tea' END, "
            "CASE WHEN i % 4 = 0 THEN NULL ELSE 'Sub' END, 2500 + i % 3 * 2500, "
            "CASE WHEN i % 5 = 0 THEN '2026-12-19 00:00:00' ELSE '2027-06-30 00:00:00' END, 1 + i % 3, "
            "CASE WHEN i % 6 = 0 THEN NULL ELSE 'Box' END, CASE WHEN i % 9 = 0 THEN '' ELSE NULL END, "
            "i % 4 = 1 FROM n")
            .arg(storedCoupons));
}

// Every record of the table as SQLite stores it, in key order: each value quoted with its type,
// so that 5000 differs from 5000.0 and '' from NULL.
QStringList storedRows(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList columns;
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &info, nullptr);
    sqlite3_bind_text(info, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info) == SQLITE_ROW)
        columns.append(
            QStringLiteral("quote(\"%1\")")
                .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)))));
    sqlite3_finalize(info);
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                               .arg(columns.join(QStringLiteral(" || '|' || ")), table)
                               .toUtf8();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    QStringList rows;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// Another program's change, made with the stock sqlite3 shell.
void changeAsAnotherProgram(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
}

// The real window with a coupon file of `storedCoupons` coupons and a shopping list open.
struct Session
{
    Session()
    {
        fillCoupons(*createDataFile(f.filePath(QStringLiteral("coupons.cpn")), DataFileKind::Coupon));
        auto list = createDataFile(f.filePath(QStringLiteral("list.shl")), DataFileKind::ShoppingList)
                        ->openRecordset(QStringLiteral("Shopping List"));
        for (const char* item : {"Dairy", "Tea", "Café", "Milk"})
            addValue(*list, QStringLiteral("Item"), QString::fromUtf8(item));
        list.reset();
        w = &f.start();
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
    }

    QString coupons() const { return f.filePath(QStringLiteral("coupons.cpn")); }
    QString list() const { return f.filePath(QStringLiteral("list.shl")); }
    QStringList couponRows() const { return storedRows(coupons(), QStringLiteral("Coupons")); }
    QStringList listRows() const { return storedRows(list(), QStringLiteral("Shopping List")); }
    QAction* undo() { return f.action(QStringLiteral("mnuEditUndo")); }

    void showTab(int tab) { f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(tab); }

    // Runs a command whose changes can be undone, as the user does, with the prompts it shows.
    void run(const QString& command)
    {
        if (command == QLatin1String("Delete coupon") || command == QLatin1String("Delete item")) {
            const bool coupon = command == QLatin1String("Delete coupon");
            showTab(coupon ? 0 : 1);
            f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                     true);
            f.click(coupon ? QStringLiteral("cmdCDelete") : QStringLiteral("cmdShoppingDelete"));
        } else if (command == QLatin1String("Purge")) {
            showTab(3);
            f.click(QStringLiteral("optPurgeItem2")); // expired and used
            f.click(QStringLiteral("optPurgeMode1")); // remove one
            f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
            f.trigger(QStringLiteral("mnuFilePurge"));
        } else if (command == QLatin1String("Clear All In-Use")) {
            f.trigger(QStringLiteral("mnuOptionsClearUsed"));
        } else {
            f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                    Dialogs::Icon::Information);
            f.trigger(QStringLiteral("mnuFileGoShopping"));
        }
        f.dialogs.verifyAllUsed();
    }

    // Opens the Edit menu with Alt+E, as the user does, which brings Undo in line with the files.
    QMenu* openEditMenu()
    {
        auto* edit = f.widget<QMenu>(QStringLiteral("mnuEdit"));
        QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
        if (QApplication::activePopupWidget() != edit)
            QTest::qFail("Alt+E did not open the Edit menu", __FILE__, __LINE__);
        return edit;
    }

    // Escape closes the menu and leaves the menu bar; the offscreen platform then hands the window
    // its activation back only when asked.
    void closeMenu(QMenu* menu)
    {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Escape);
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            QTest::qFail("The main window was not active again", __FILE__, __LINE__);
        settle();
    }

    // Edit > Undo from the keyboard: Alt+E, then U.
    void undoFromMenu()
    {
        QMenu* edit = openEditMenu();
        QTest::keyClick(edit, Qt::Key_U);
        settle();
    }

    // Ctrl+Z in the coupon grid.
    void undoByKey()
    {
        showTab(0);
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        grid->setFocus();
        QTest::keySequence(grid, QKeySequence::Undo);
        settle();
    }

    QStringList queryLines() { return f.queryLines(); }

    MainWindowFixture f;
    frmMain* w = nullptr;
};

int countOf(const std::function<bool(int)>& test)
{
    int count = 0;
    for (int i = 1; i <= storedCoupons; ++i)
        count += test(i) ? 1 : 0;
    return count;
}

// Child mode: opens the coupon file in the real window, purges the expired coupons and undoes the
// purge, stopping for good once the undo has stored a thousand of them again inside its
// transaction, and saying so.
sqlite3* undoingConnection = nullptr;
qint64 changesBeforeUndo = 0;

int undoUntilKilled(const QString& path)
{
    TestEnvironment environment;
    MainWindowFixture f;
    frmMain& w = f.start();
    f.dialogs.expectOpenFile(path);
    f.dialogs.expectMessage(QStringLiteral("Coupon Database opened"));
    f.trigger(QStringLiteral("mnuFileOpen"));
    f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
    f.click(QStringLiteral("optPurgeItem0"));
    f.click(QStringLiteral("optPurgeMode2"));
    f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
    f.trigger(QStringLiteral("mnuFilePurge"));
    undoingConnection = w.data().datcoupons.records().database()->connection();
    changesBeforeUndo = sqlite3_total_changes64(undoingConnection);
    sqlite3_progress_handler(
        undoingConnection, 100,
        [](void*) -> int {
            if (sqlite3_get_autocommit(undoingConnection) == 0 &&
                sqlite3_total_changes64(undoingConnection) > changesBeforeUndo + 1000) {
                std::printf("undoing\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            }
            return 0;
        },
        nullptr);
    f.trigger(QStringLiteral("mnuEditUndo"));
    std::printf("undone\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // Edit stands between File and Options; with nothing done yet, Undo is greyed out.
    void editMenuStandsBetweenFileAndOptions()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions())
            menus.append(menu->menu()->objectName());
        QCOMPARE(menus, QStringList({"mnuFile", "mnuEdit", "mnuOptions", "mnuWindow"}));
        QCOMPARE(f.widget<QMenu>(QStringLiteral("mnuEdit"))->title(), QStringLiteral("&Edit"));
        QAction* undo = f.action(QStringLiteral("mnuEditUndo"));
        QCOMPARE(undo->text(), QStringLiteral("&Undo"));
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo."));
    }

    // Each command is taken back whole: the stored records come back with the same keys and
    // values, while the query output stays; the grids, the counts and the menus follow.
    void commandIsTakenBack_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("byKey");       // Ctrl+Z, else Edit > Undo
        QTest::addColumn<qint64>("firstBack"); // the key of the first record that comes back
        QTest::newRow("coupon Delete")
            << "Delete coupon"
            << "&Undo Delete"
            << "Restores 1 coupon as it was before Delete." << true << qint64(storedCoupons);
        QTest::newRow("list item Delete")
            << "Delete item"
            << "&Undo Delete"
            << "Restores 1 list item as it was before Delete." << false << qint64(4);
        QTest::newRow("Purge") << "Purge"
                               << "&Undo Purge"
                               << QStringLiteral("Restores %1 coupons as they were before Purge.")
                                      .arg(countOf([](int i) { return expired(i) || inUse(i); }))
                               << true << qint64(1);
        QTest::newRow("Clear All In-Use")
            << "Clear All In-Use"
            << "&Undo Clear All In-Use"
            << QStringLiteral("Restores %1 coupons as they were before Clear All In-Use.").arg(countOf(inUse))
            << false << qint64(1);
        // More marks than one lookup of Undo's check reads (4,096).
        QTest::newRow("Go Shopping") << "Go Shopping"
                                     << "&Undo Go Shopping"
                                     << QStringLiteral("Restores %1 coupons as they were before Go Shopping.")
                                            .arg(countOf([](int i) { return !soap(i) && !inUse(i); }))
                                     << true << qint64(2);
    }

    void commandIsTakenBack()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, tooltip);
        QFETCH(bool, byKey);
        QFETCH(qint64, firstBack);
        Session s;
        const QStringList coupons = s.couponRows();
        const QStringList list = s.listRows();
        s.run(command);
        QVERIFY(s.couponRows() != coupons || s.listRows() != list);
        const QStringList lines = s.queryLines();
        QCOMPARE(s.undo()->text(), caption);
        QVERIFY(s.undo()->isEnabled());
        QCOMPARE(s.undo()->toolTip(), tooltip);

        if (byKey)
            s.undoByKey();
        else
            s.undoFromMenu();
        QCOMPARE(s.couponRows(), coupons);
        QCOMPARE(s.listRows(), list);
        QCOMPARE(s.queryLines(), lines);
        QCOMPARE(s.w->widgets().StatusBarMain[0]->text(),
                 QStringLiteral("Total Coupons: %1").arg(storedCoupons));
        QCOMPARE(s.w->widgets().StatusBarMain[1]->text(), QStringLiteral("List Items: 4"));
        QCOMPARE(s.f.widget<QTableView>(QStringLiteral("dbgCoupons"))->model()->rowCount(), storedCoupons);
        QCOMPARE(s.f.widget<QTableView>(QStringLiteral("dbgShopping"))->model()->rowCount(), 4);
        QVERIFY(s.f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());
        QCOMPARE(s.undo()->text(), QStringLiteral("&Undo"));
        QVERIFY(!s.undo()->isEnabled());
        // The form shows the first record that came back, and the grid stands on its row.
        const bool listItem = command == QLatin1String("Delete item");
        const DataSource& back = listItem ? s.w->data().datShopping : s.w->data().datcoupons;
        QCOMPARE(back.records().currentKey(), firstBack);
        auto* grid =
            s.f.widget<QTableView>(listItem ? QStringLiteral("dbgShopping") : QStringLiteral("dbgCoupons"));
        QCOMPARE(grid->currentIndex().row(), int(firstBack - 1));
        if (!listItem)
            QCOMPARE(s.f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(),
                     QStringLiteral("Brand %1").arg(firstBack % 50));
    }

    // With a Find text on, the form shows the first record that came back when the grid shows it,
    // and otherwise stays on a coupon the grid shows.
    void undoShowsOnlyACouponTheGridShows_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<qint64>("shown"); // the first coupon back that the grid shows; 0 for none
        QTest::newRow("shown") << "Brand 1" << qint64(1);
        QTest::newRow("hidden") << "Brand 2" << qint64(0);
    }

    void undoShowsOnlyACouponTheGridShows()
    {
        QFETCH(QString, find);
        QFETCH(qint64, shown);
        Session s;
        s.run(QStringLiteral("Clear All In-Use"));
        s.showTab(0);
        auto* box = s.f.widget<QLineEdit>(QStringLiteral("txtFind"));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, find);
        settle();
        s.undoFromMenu();
        const qint64 current = s.w->data().datcoupons.records().currentKey();
        if (shown > 0)
            QCOMPARE(current, shown);
        QVERIFY2(s.f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText().contains(find),
                 qPrintable(QString::number(current)));
        auto* grid = s.f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QVERIFY(grid->currentIndex().isValid());
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data(Qt::EditRole).toLongLong(),
                 current);
    }

    // Once another program or a later edit has changed the records the command left, Undo is
    // greyed out, the reason in its tooltip; Ctrl+Z then changes nothing.
    void undoUnavailableOnceItsRecordsChange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // Coupon 1 was in use with 2 coupons: the purge left 1, not in use. Coupon 9 was in use
        // with 1 coupon: the purge deleted it.
        QTest::newRow("another program marks a purged coupon")
            << "Purge"
            << "UPDATE Coupons SET \"In Use\" = 1 WHERE ID = 1"
            << "Another program has changed the coupons since Purge.";
        QTest::newRow("another program stores a purged key again")
            << "Purge"
            << "INSERT INTO Coupons (ID, Brand, Product, Category, Value, Expiration) VALUES (9, 'Theirs', "
               "'P', 'Tea', 2500, '2027-06-30 00:00:00')"
            << "Another program has changed the coupons since Purge.";
        QTest::newRow("a later edit of a purged coupon")
            << "Purge"
            << "quantity of coupon 1"
            << "A later edit has changed the coupons since Purge.";
        QTest::newRow("a later edit of a purged coupon while another program writes")
            << "Purge"
            << "quantity of coupon 1, comments of coupon 4"
            << "Another program or a later edit has changed the coupons since Purge.";
        QTest::newRow("a later item of the deleted item's name")
            << "Delete item"
            << "MILK"
            << "A later edit has changed the list items since Delete.";
        QTest::newRow("a later item of the deleted item's name in other letters")
            << "Delete item"
            << "CAFÉ"
            << "A later edit has changed the list items since Delete.";
    }

    void undoUnavailableOnceItsRecordsChange()
    {
        QFETCH(QString, command);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        Session s;
        if (change == QStringLiteral("CAFÉ")) {
            // Café is the last item, and so the current one, once Milk is gone.
            s.showTab(1);
            s.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                       true);
            s.f.click(QStringLiteral("cmdShoppingDelete"));
        }
        const QStringList list = s.listRows();
        s.run(command);
        QVERIFY(s.undo()->isEnabled());
        if (command == QLatin1String("Delete item")) {
            auto* item = s.f.widget<QComboBox>(QStringLiteral("dbcItem"));
            item->setEditText(change);
            s.f.click(QStringLiteral("cmdShoppingAdd"));
        } else if (change.startsWith(QLatin1String("quantity"))) {
            if (change.endsWith(QLatin1String("coupon 4")))
                changeAsAnotherProgram(s.coupons(),
                                       QStringLiteral("UPDATE Coupons SET Comments = 'x' WHERE ID = 4"));
            s.showTab(0);
            s.f.click(QStringLiteral("datcouponsFirst"));
            auto* quantity = s.f.widget<QLineEdit>(QStringLiteral("txtQuantity"));
            quantity->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(quantity, QStringLiteral("5"));
            s.f.click(QStringLiteral("datcouponsNext")); // moving stores the change
        } else {
            changeAsAnotherProgram(s.coupons(), change);
        }
        const QStringList coupons = s.couponRows();
        const QStringList items = s.listRows();

        QMenu* edit = s.openEditMenu();
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->text(), command == QLatin1String("Purge") ? QStringLiteral("&Undo Purge")
                                                                     : QStringLiteral("&Undo Delete"));
        QCOMPARE(s.undo()->toolTip(), reason);
        s.closeMenu(edit);
        s.undoByKey();
        QCOMPARE(s.couponRows(), coupons);
        QCOMPARE(s.listRows(), items);
    }

    // Checked at the moment of the undo too, inside its transaction: a change another program made
    // while Undo was still offered is found there, and nothing is written.
    void undoRefusedWhenTheRecordsChangedMeanwhile()
    {
        Session s;
        s.run(QStringLiteral("Purge"));
        QVERIFY(s.undo()->isEnabled());
        changeAsAnotherProgram(s.coupons(),
                               QStringLiteral("UPDATE Coupons SET Quantity = 7 WHERE ID = 2 * 4096 + 5"));
        const QStringList coupons = s.couponRows();
        s.f.dialogs.expectMessage(
            QStringLiteral("Unable to undo Purge.\rAnother program has changed the coupons since Purge."));
        s.undoByKey();
        s.f.dialogs.verifyAllUsed();
        QCOMPARE(s.couponRows(), coupons);
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->toolTip(), QStringLiteral("Another program has changed the coupons since Purge."));
    }

    // Another program that stores a record again under a key the command deleted, or a list item
    // of a deleted item's name, puts the command beyond Undo: Edit > Undo is greyed out with the
    // reason once the menu opens, and Ctrl+Z, pressed before anyone looked, says why it cannot undo.
    // Either way the other program's record stays as it stored it, once, and nothing comes back.
    void undoLeavesWhatAnotherProgramStoredUnderADeletedKey_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("byKey"); // Ctrl+Z, else the Edit menu
        // Delete takes the last coupon, the current one; Purge takes coupon 9 among others; the
        // list's Delete takes Milk, item 4.
        const QString lastCouponAgain =
            QStringLiteral("INSERT INTO Coupons (ID, Brand, Product, Category, Value, Expiration) VALUES "
                           "(%1, 'Theirs', 'P', 'Tea', 2500, '2027-06-30 00:00:00')")
                .arg(storedCoupons);
        for (const bool byKey : {false, true}) {
            const char* how = byKey ? "Ctrl+Z" : "Edit menu";
            QTest::addRow("coupon Delete, its key, %s", how) << "Delete coupon" << lastCouponAgain << byKey;
            QTest::addRow("Purge, a purged key, %s", how)
                << "Purge"
                << "INSERT INTO Coupons (ID, Brand, Product, Category, Value, Expiration) VALUES (9, "
                   "'Theirs', 'P', 'Tea', 2500, '2027-06-30 00:00:00')"
                << byKey;
            QTest::addRow("list item Delete, its key, %s", how)
                << "Delete item"
                << "INSERT INTO \"Shopping List\" (\"Item#\", Item) VALUES (4, 'Bread')" << byKey;
            QTest::addRow("list item Delete, its name in capitals, %s", how)
                << "Delete item"
                << "INSERT INTO \"Shopping List\" (Item) VALUES ('MILK')" << byKey;
        }
    }

    void undoLeavesWhatAnotherProgramStoredUnderADeletedKey()
    {
        QFETCH(QString, command);
        QFETCH(QString, change);
        QFETCH(bool, byKey);
        Session s;
        s.run(command);
        QVERIFY(s.undo()->isEnabled());
        changeAsAnotherProgram(command == QLatin1String("Delete item") ? s.list() : s.coupons(), change);
        const QStringList coupons = s.couponRows();
        const QStringList items = s.listRows();
        const QString records = command == QLatin1String("Delete item") ? QStringLiteral("list items")
                                                                        : QStringLiteral("coupons");
        const QString verb =
            command == QLatin1String("Purge") ? QStringLiteral("Purge") : QStringLiteral("Delete");
        const QString reason =
            QStringLiteral("Another program has changed the %1 since %2.").arg(records, verb);
        if (byKey) {
            s.f.dialogs.expectMessage(QStringLiteral("Unable to undo %1.\r%2").arg(verb, reason));
            s.undoByKey();
            s.f.dialogs.verifyAllUsed();
        } else {
            QMenu* edit = s.openEditMenu();
            QVERIFY(!s.undo()->isEnabled());
            QTest::keyClick(edit, Qt::Key_U);
            s.closeMenu(edit);
        }
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->toolTip(), reason);
        QCOMPARE(s.couponRows(), coupons);
        QCOMPARE(s.listRows(), items);
    }

    // A later command whose changes could not all be noted takes the place of the one before: what
    // it changed is not known, so neither can be undone over it. Edit > Undo names it, greyed out,
    // says why in its tooltip, and neither it nor Ctrl+Z brings back the coupon deleted before.
    // The window's own connection stands in for the unknown: a trigger of its own that fails as
    // SQLite does not say it undoes, or that writes past what the command notes.
    void undoUnavailableAfterACommandNotNoted_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("failure"); // what the command then reports; empty for none
        QTest::newRow("a failure SQLite does not say it undoes")
            << "CREATE TEMP TRIGGER Failing BEFORE UPDATE OF \"In Use\" ON main.Coupons WHEN old.ID = 9 "
               "BEGIN SELECT abs(-9223372036854775807 - 1); END"
            << "Error Processing Coupon File:\r\n3000\r\nThe database engine failed: integer overflow.";
        QTest::newRow("a write past the command's notes")
            << "CREATE TEMP TRIGGER Marking AFTER UPDATE OF \"In Use\" ON main.Coupons "
               "BEGIN UPDATE Coupons SET Comments = 'unseen' WHERE ID = new.ID; END"
            << QString();
    }

    void undoUnavailableAfterACommandNotNoted()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, failure);
        Session s;
        s.run(QStringLiteral("Delete coupon"));
        QCOMPARE(s.undo()->text(), QStringLiteral("&Undo Delete"));
        QVERIFY(s.undo()->isEnabled());
        sqlite3* window = s.w->data().datcoupons.records().database()->connection();
        QCOMPARE(sqlite3_exec(window, trigger.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        if (!failure.isEmpty())
            s.f.dialogs.expectMessage(failure);
        s.f.trigger(QStringLiteral("mnuOptionsClearUsed"));
        s.f.dialogs.verifyAllUsed();
        const QStringList coupons = s.couponRows();
        QCOMPARE(coupons.size(), storedCoupons - 1);

        const QString reason = QStringLiteral("Not every change of Clear All In-Use could be noted.");
        QMenu* edit = s.openEditMenu();
        QCOMPARE(s.undo()->text(), QStringLiteral("&Undo Clear All In-Use"));
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->toolTip(), reason);
        QTest::keyClick(edit, Qt::Key_U);
        s.closeMenu(edit);
        s.undoByKey();
        QCOMPARE(s.couponRows(), coupons);
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->toolTip(), reason);
    }

    // Changes to other records, by another program or in the window, leave Undo offered, and
    // stay when it restores the command's records; so does a Delete that deletes nothing.
    void undoStaysWhileOtherRecordsChange()
    {
        Session s;
        const QStringList before = s.couponRows();
        s.run(QStringLiteral("Go Shopping"));
        s.showTab(0);
        s.f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                   false);
        s.f.click(QStringLiteral("cmdCDelete"));
        QCOMPARE(s.undo()->text(), QStringLiteral("&Undo Go Shopping"));
        changeAsAnotherProgram(s.coupons(),
                               QStringLiteral("UPDATE Coupons SET Comments = 'theirs' WHERE ID = 4"));
        s.showTab(0);
        s.f.click(QStringLiteral("datcouponsFirst"));
        auto* comments = s.f.widget<QLineEdit>(QStringLiteral("txtComments"));
        comments->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(comments, QStringLiteral("mine"));
        s.f.click(QStringLiteral("datcouponsNext"));
        QMenu* edit = s.openEditMenu();
        QVERIFY(s.undo()->isEnabled());
        s.closeMenu(edit);

        s.undoByKey();
        QStringList expected = before;
        const auto setComments = [&expected](int id, const QString& comments) {
            QStringList values = expected[id - 1].split(QLatin1Char('|'));
            values[9] = comments;
            expected[id - 1] = values.join(QLatin1Char('|'));
        };
        setComments(1, QStringLiteral("'mine'"));
        setComments(4, QStringLiteral("'theirs'"));
        QCOMPARE(s.couponRows(), expected);
    }

    // What Undo needs lives until its file is closed or replaced.
    void undoEndsWithItsFile()
    {
        Session s;
        s.run(QStringLiteral("Delete coupon"));
        QVERIFY(s.undo()->isEnabled());
        s.f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        QVERIFY(!s.undo()->isEnabled());
        QCOMPARE(s.undo()->text(), QStringLiteral("&Undo"));
        QCOMPARE(s.undo()->toolTip(), QStringLiteral("Nothing to undo."));
        QCOMPARE(s.couponRows().size(), storedCoupons - 1);
    }

    // A process killed while it undoes a purge leaves a sound file that holds what the purge left:
    // the undo is one transaction.
    void killDuringUndoLeavesTheFileAsThePurgeLeftIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("coupons.cpn"));
        fillCoupons(*createDataFile(path, DataFileKind::Coupon));
        QStringList purged = storedRows(path, QStringLiteral("Coupons"));
        purged.removeIf(
            [](const QString& row) { return row.contains(QLatin1String("'2026-12-19 00:00:00'")); });

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--undo-until-killed"), path});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        QCOMPARE(said.trimmed(), QByteArray("undoing"));

        QProcess check;
        check.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA integrity_check")});
        QVERIFY(check.waitForFinished());
        QCOMPARE(check.readAllStandardOutput().trimmed(), QByteArray("ok"));
        QCOMPARE(storedRows(path, QStringLiteral("Coupons")), purged);
        QVERIFY(Database::open(path)); // the program's own check passes too
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--undo-until-killed")
        return undoUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestUndo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undo.moc"
