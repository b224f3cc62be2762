#include "app/frm_main.h"
#include "app/settings_keys.h"
#include "data/engine_error.h"
#include "engine_fixture.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QString brandsMissing =
    QStringLiteral("Error loading file:\r\n3078\r\nThe table 'Brands' was not found in the file.");

void writeCoupons(const QString& path, const QStringList& brands)
{
    auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
    for (const QString& brand : brands)
        addCoupon(*rs, {brand, brand + QStringLiteral(" product"), QStringLiteral("Dairy")});
}

void writeList(const QString& path, DataFileKind kind, const QString& table, const QString& field,
               const QStringList& values)
{
    auto rs = createDataFile(path, kind)->openRecordset(table);
    for (const QString& value : values)
        addValue(*rs, field, value);
}

QString panel(MainWindowFixture& f, int number)
{
    return f.widget<QLabel>(QStringLiteral("StatusBarMainPanel%1").arg(number))->text();
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void createEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("fileindex");
        QTest::addColumn<QString>("flags"); // C, S and F for the files now open
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("coupon file") << "new.cpn"
                                     << "Coupon Database Created" << 1 << "C" << QStringList{"Coupons"};
        QTest::newRow("shopping list")
            << "new.shl"
            << "Shopping List Database Created" << 2 << "S" << QStringList{"Shopping List"};
        QTest::newRow("list ending") << "new.lst"
                                     << "Shopping List Database Created" << 4 << "S"
                                     << QStringList{"Shopping List"};
        QTest::newRow("field list") << "new.fld"
                                    << "Fields List Database Created" << 3 << "F"
                                    << QStringList{"Brands", "Products", "Categories", "SubCategories",
                                                   "Locations"};
        QTest::newRow("capital ending") << "new.CPN"
                                        << "" << 4 << "" << QStringList{};
    }

    void createEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, fileindex);
        QFETCH(QString, flags);
        QFETCH(QStringList, tables);
        MainWindowFixture f;
        frmMain& w = f.start();
        f.createFile(name, message);
        QCOMPARE(w.state().fileindex, fileindex);
        QCOMPARE(w.state().GotCFile, flags.contains('C'));
        QCOMPARE(w.state().GotSFile, flags.contains('S'));
        QCOMPARE(w.state().GotFields, flags.contains('F'));
        QCOMPARE(Database::open(f.filePath(name))->tableNames(), tables);
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 flags.contains('F') ? f.filePath(name) : QString());
        QCOMPARE(f.action(QStringLiteral("mnuOptionsRefresh"))->isEnabled(), !flags.isEmpty());
        QCOMPARE(f.widget<QPushButton>(QStringLiteral("cmdCAdd"))->isEnabled(), flags.contains('C'));
        QCOMPARE(f.widget<QPushButton>(QStringLiteral("cmdShoppingAdd"))->isEnabled(), flags.contains('S'));
        QVERIFY(!f.widget<QPushButton>(QStringLiteral("cmdCDelete"))->isEnabled());
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 0"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 0"));
    }

    void createNeverOverwrites()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        writeCoupons(f.filePath(QStringLiteral("kept.cpn")), {QStringLiteral("Acme")});
        f.createFile(QStringLiteral("kept.cpn"),
                     QStringLiteral("Unable to create new file.\rThe file already exists."));
        QVERIFY(!w.state().GotCFile);
        QCOMPARE(Database::open(f.filePath(QStringLiteral("kept.cpn")))
                     ->openRecordset(QStringLiteral("Coupons"))
                     ->RecordCount(),
                 1);
        f.createFile(QStringLiteral("no such folder/new.cpn"), QString()); // cannot be made: ends silently
        QVERIFY(!w.state().GotCFile);
        QCOMPARE(w.state().fileindex, 1);
    }

    void cancelLeavesEverything()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        f.createFile(QStringLiteral("a.fld"), QStringLiteral("Fields List Database Created"));
        f.dialogs.expectOpenFile(std::nullopt);
        f.trigger(QStringLiteral("mnuFileOpen"));
        f.dialogs.expectOpenFile(std::nullopt);
        f.trigger(QStringLiteral("mnuFileNew"));
        QCOMPARE(w.state().fileindex, 3);
        QCOMPARE(f.dialogs.lastFilterIndex(), 3);
    }

    void openEachKind()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        writeCoupons(f.filePath(QStringLiteral("c.cpn")),
                     {QStringLiteral("Acme"), QStringLiteral("Brite"), QStringLiteral("Cosy")});
        writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"),
                  {QStringLiteral("Dairy"), QStringLiteral("Soap")});
        writeList(f.filePath(QStringLiteral("p.fld")), DataFileKind::FieldList, QStringLiteral("Brands"),
                  QStringLiteral("Brand"), {QStringLiteral("Acme"), QStringLiteral("Zest")});

        f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 2"));
        QVERIFY(f.action(QStringLiteral("mnuFilePrintShopping"))->isEnabled());
        QVERIFY(f.widget<QPushButton>(QStringLiteral("cmdShoppingDelete"))->isEnabled());
        QVERIFY(!f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());

        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(w.state().numcoupons, 3);
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 3"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Cosy"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("0.5"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtExpiration"))->text(), QStringLiteral("12/31/2026"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->columnCount(), 11);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Sub-Category"));
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("$0.50"));
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("12/31/2026"));
        QCOMPARE(grid->currentIndex().row(), 2);
        QVERIFY(grid->isColumnHidden(0) && grid->isColumnHidden(10) && !grid->isColumnHidden(1));
        QVERIFY(f.widget<QTableView>(QStringLiteral("dbgShopping"))->isColumnHidden(0));
        for (const char* name : {"mnuFilePrintCoupons", "mnuFileExpCheck", "mnuFilePurge",
                                 "mnuOptionsClearUsed", "mnuFileGoShopping"})
            QVERIFY2(f.action(QLatin1String(name))->isEnabled(), name);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcItem"))->count(),
                 3); // one row per coupon, repeats included

        f.openFile(QStringLiteral("p.fld"), QStringLiteral("Fields List Database Opened"));
        QVERIFY(w.state().GotFields);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->count(), 2);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->itemText(1), QStringLiteral("Zest"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Cosy"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 f.filePath(QStringLiteral("p.fld")));
        QVERIFY(f.action(QStringLiteral("mnuOptionsRefresh"))->isEnabled());
    }

    void openReplacesSameKind()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        writeCoupons(f.filePath(QStringLiteral("a.cpn")), {QStringLiteral("Acme"), QStringLiteral("Brite")});
        writeCoupons(f.filePath(QStringLiteral("b.cpn")), {QStringLiteral("Zest")});
        f.openFile(QStringLiteral("a.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("b.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(w.state().numcoupons, 1);
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 1"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Zest"));
        QCOMPARE(f.widget<QTableView>(QStringLiteral("dbgCoupons"))->model()->rowCount(), 1);
    }

    void newFieldListReplacesTheOpenOne()
    {
        MainWindowFixture f;
        f.start();
        writeList(f.filePath(QStringLiteral("old.fld")), DataFileKind::FieldList, QStringLiteral("Locations"),
                  QStringLiteral("Location"), {QStringLiteral("Drawer"), QStringLiteral("Wallet")});
        f.openFile(QStringLiteral("old.fld"), QStringLiteral("Fields List Database Opened"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcLocation"))->count(), 2);
        f.createFile(QStringLiteral("new.fld"), QStringLiteral("Fields List Database Created"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcLocation"))->count(), 0);
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 f.filePath(QStringLiteral("new.fld")));
    }

    void openEmptyCouponFile()
    {
        MainWindowFixture f;
        f.start();
        writeCoupons(f.filePath(QStringLiteral("empty.cpn")), {});
        f.openFile(QStringLiteral("empty.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 0"));
        QVERIFY(f.widget<QPushButton>(QStringLiteral("cmdCAdd"))->isEnabled());
        QVERIFY(!f.widget<QPushButton>(QStringLiteral("cmdCDelete"))->isEnabled());
        QVERIFY(!f.action(QStringLiteral("mnuFilePrintCoupons"))->isEnabled());
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QString());
    }

    void openListUnderAllFiles()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        writeList(f.filePath(QStringLiteral("trip.lst")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"), {QStringLiteral("Milk")});
        f.openFile(QStringLiteral("trip.lst"), QStringLiteral("Shopping List Database opened"));
        QVERIFY(w.state().GotSFile);
        QCOMPARE(w.state().fileindex, 4);
        f.dialogs.expectOpenFile(std::nullopt);
        f.trigger(QStringLiteral("mnuFileNew"));
        QCOMPARE(f.dialogs.lastFilterIndex(), 4);
    }

    void openWithoutResult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("Unable to open file.\rThe file doesn't exist.");
        QTest::newRow("missing file") << "gone.cpn" << QByteArray("missing") << missing;
        QTest::newRow("folder") << "folder.cpn" << QByteArray("folder") << missing;
        QTest::newRow("capital ending") << "good.CPN" << QByteArray("coupons") << "";
        const QString unable = QStringLiteral("Unable to open file.\r");
        const QString notOurs =
            unable + QStringLiteral("The file is not a Snipkeeper data file, or it is damaged.");
        QTest::newRow("random bytes")
            << "noise.cpn" << QByteArray::fromHex("00ff13a7").repeated(300) << notOurs;
        QTest::newRow("empty file") << "empty.cpn" << QByteArray() << notOurs;
        QTest::newRow("text file") << "notes.shl" << QByteArray("Milk\r\nBread\r\n") << notOurs;
        QTest::newRow("another program's database") << "other.fld" << QByteArray("sqlite") << notOurs;
        QTest::newRow("damaged") << "damaged.cpn" << QByteArray("damaged")
                                 << unable + QStringLiteral("The file is damaged.");
        QTest::newRow("locked by another program")
            << "locked.cpn" << QByteArray("locked")
            << unable + QStringLiteral("The file is in use by another program; try again later.");
        QTest::newRow("write-protected") << "protected.cpn" << QByteArray("protected")
                                         << unable + QStringLiteral("The file cannot be written to.");
        QTest::newRow("read-only folder")
            << "ro/c.cpn" << QByteArray("read-only folder")
            << unable + QStringLiteral("The folder of the file cannot be written to; Snipkeeper keeps a log "
                                       "file beside the data file while it is open.");
        QTest::newRow("unreadable") << "unreadable.cpn" << QByteArray("unreadable")
                                    << unable + QStringLiteral("The file cannot be read.");
    }

    void openWithoutResult()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString path = f.filePath(name);
        sqlite3* locker = nullptr;
        if (content == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (content == "protected") {
            // Immutable: even root may not write it.
            writeCoupons(path, {QStringLiteral("Acme")});
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
                QSKIP("chattr is not available here");
        } else if (content == "unreadable") {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            writeCoupons(path, {QStringLiteral("Acme")});
            QFile::setPermissions(path, QFileDevice::Permissions());
        } else if (content == "read-only folder") {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            writeCoupons(path, {QStringLiteral("Acme")});
            if (QProcess::execute(QStringLiteral("chattr"),
                                  {QStringLiteral("+i"), QFileInfo(path).absolutePath()}) != 0)
                QSKIP("chattr is not available here");
        } else if (content == "damaged") {
            writeCoupons(path, {QStringLiteral("Acme")});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(4096 + 8);
            file.write(QByteArray(4000, '\x7f'));
        } else if (content == "coupons" || content == "locked") {
            writeCoupons(path, {QStringLiteral("Acme")});
            if (content == "locked") {
                sqlite3_open(path.toUtf8().constData(), &locker);
                QCOMPARE(sqlite3_exec(
                             locker, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM Coupons;",
                             nullptr, nullptr, nullptr),
                         SQLITE_OK);
            }
        } else if (content == "sqlite") {
            sqlite3_open(path.toUtf8().constData(), &locker);
            sqlite3_exec(locker, "CREATE TABLE Brands (Brand TEXT)", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
            locker = nullptr;
        } else if (content != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        f.openFile(name, message);
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
        }
        if (content == "protected")
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        if (content == "read-only folder")
            QProcess::execute(QStringLiteral("chattr"),
                              {QStringLiteral("-i"), QFileInfo(path).absolutePath()});
        QVERIFY(!w.state().GotCFile && !w.state().GotSFile && !w.state().GotFields);
        QVERIFY(!f.action(QStringLiteral("mnuOptionsRefresh"))->isEnabled());
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 0"));
    }

    void openWrongKindKeepsPickLists()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        writeList(f.filePath(QStringLiteral("p.fld")), DataFileKind::FieldList, QStringLiteral("Brands"),
                  QStringLiteral("Brand"), {QStringLiteral("Acme")});
        writeCoupons(f.filePath(QStringLiteral("coupons.fld")), {QStringLiteral("Zest")});
        f.openFile(QStringLiteral("p.fld"), QStringLiteral("Fields List Database Opened"));
        f.openFile(QStringLiteral("coupons.fld"), brandsMissing);
        QVERIFY(w.state().GotFields);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->count(), 1);
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 f.filePath(QStringLiteral("p.fld")));
        QCOMPARE(w.state().fileindex, 3);
    }

    void autoloadAtStart_data()
    {
        QTest::addColumn<QString>("autoload");
        QTest::addColumn<QString>("file"); // good, missing, damaged
        QTest::addColumn<bool>("opened");
        QTest::newRow("asked for") << "1"
                                   << "good" << true;
        QTest::newRow("not asked for") << "0"
                                       << "good" << false;
        QTest::newRow("file deleted") << "1"
                                      << "missing" << false;
        QTest::newRow("file damaged") << "1"
                                      << "damaged" << false;
    }

    void autoloadAtStart()
    {
        QFETCH(QString, autoload);
        QFETCH(QString, file);
        QFETCH(bool, opened);
        MainWindowFixture f;
        const QString path = f.filePath(QStringLiteral("fields.fld"));
        if (file == QLatin1String("good")) {
            writeList(path, DataFileKind::FieldList, QStringLiteral("Brands"), QStringLiteral("Brand"),
                      {QStringLiteral("Acme")});
        } else if (file == QLatin1String("damaged")) {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a database");
            f.dialogs.expectMessage(QStringLiteral("The field list file could not be opened.\r") + path);
        }
        for (const auto& [section, key, value] :
             {std::tuple{settings::AutoloadFields.section, settings::AutoloadFields.key, autoload},
              std::tuple{settings::FieldsPath.section, settings::FieldsPath.key, path}})
            f.settings.write(settings::appName, section, key, value);
        frmMain& w = f.start();
        QCOMPARE(w.state().GotFields, opened);
        QVERIFY(w.state().GotInit);
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(), opened ? path : QString());
        QCOMPARE(f.widget<QCheckBox>(QStringLiteral("chkAutoload"))->isChecked(),
                 autoload == QLatin1String("1"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->count(), opened ? 1 : 0);
    }

    // Files named on the command line open once the window is up, after the files the settings
    // name, each as File > Open opens it: by its name's kind, with Open's messages, in the order
    // given, a file of a kind already open replacing it.
    void commandLineOpensEachKind()
    {
        MainWindowFixture f;
        const QString autoloaded = f.filePath(QStringLiteral("start.fld"));
        writeList(autoloaded, DataFileKind::FieldList, QStringLiteral("Brands"), QStringLiteral("Brand"),
                  {QStringLiteral("Acme")});
        f.settings.write(settings::appName, settings::AutoloadFields.section, settings::AutoloadFields.key,
                         QStringLiteral("1"));
        f.settings.write(settings::appName, settings::FieldsPath.section, settings::FieldsPath.key,
                         autoloaded);
        writeList(f.filePath(QStringLiteral("p.fld")), DataFileKind::FieldList, QStringLiteral("Brands"),
                  QStringLiteral("Brand"), {QStringLiteral("Acme"), QStringLiteral("Zest")});
        writeCoupons(f.filePath(QStringLiteral("c.cpn")),
                     {QStringLiteral("Acme"), QStringLiteral("Brite"), QStringLiteral("Cosy")});
        writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"), {QStringLiteral("Dairy")});
        writeList(f.filePath(QStringLiteral("trip.lst")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"),
                  {QStringLiteral("Dairy"), QStringLiteral("Soap")});
        // A coupon file whose ending is in capitals is of no kind: it binds nothing, silently.
        writeCoupons(f.filePath(QStringLiteral("other.CPN")), {QStringLiteral("Zest")});
        for (const char* message :
             {"Fields List Database Opened", "Unable to open file.\rThe file doesn't exist.",
              "Coupon Database opened", "Shopping List Database opened", "Shopping List Database opened"})
            f.dialogs.expectMessage(QString::fromUtf8(message));
        frmMain& w =
            f.start({f.filePath(QStringLiteral("p.fld")), f.filePath(QStringLiteral("gone.cpn")),
                     f.filePath(QStringLiteral("c.cpn")), f.filePath(QStringLiteral("s.shl")),
                     f.filePath(QStringLiteral("trip.lst")), f.filePath(QStringLiteral("other.CPN"))});
        f.dialogs.verifyAllUsed();

        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 f.filePath(QStringLiteral("p.fld")));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->count(), 2);
        QCOMPARE(w.state().numcoupons, 3);
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 3"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Cosy"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 2"));
        QVERIFY(f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());
        // The Open dialog starts on the filter of the last file named, as after choosing it there.
        QCOMPARE(w.state().fileindex, 4);
    }

    void printAndCheckItemsSelectTheirTabs()
    {
        MainWindowFixture f;
        f.start();
        writeCoupons(f.filePath(QStringLiteral("c.cpn")), {QStringLiteral("Acme")});
        writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"), {QStringLiteral("Dairy")});
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
        auto* tabs = f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        f.printOutput.installed = true;
        f.dialogs.expectFont(std::nullopt); // each Print asks for the font; Cancel ends it
        f.dialogs.expectFont(std::nullopt);
        f.trigger(QStringLiteral("mnuFilePrintShopping"));
        QCOMPARE(tabs->currentIndex(), 1);
        f.trigger(QStringLiteral("mnuFilePrintCoupons"));
        QCOMPARE(tabs->currentIndex(), 0);
        f.dialogs.expectMessage(QStringLiteral("Expiration Date check complete."));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        QCOMPARE(tabs->currentIndex(), 2);
    }

    void navigationStoresEdits()
    {
        MainWindowFixture f;
        f.start();
        const QString path = f.filePath(QStringLiteral("c.cpn"));
        writeCoupons(path, {QStringLiteral("Acme"), QStringLiteral("Brite"), QStringLiteral("Cosy")});
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto* brand = f.widget<QComboBox>(QStringLiteral("dbcBrand"));
        f.click(QStringLiteral("datcouponsFirst"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));
        f.click(QStringLiteral("datcouponsPrevious"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));
        f.click(QStringLiteral("datcouponsNext"));
        QCOMPARE(brand->currentText(), QStringLiteral("Brite"));

        auto* comments = f.widget<QLineEdit>(QStringLiteral("txtComments"));
        comments->setText(QStringLiteral("in the blue envelope"));
        f.click(QStringLiteral("datcouponsLast"));
        QCOMPARE(brand->currentText(), QStringLiteral("Cosy"));
        auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        rs->moveTo(1);
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("in the blue envelope"));

        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        grid->setCurrentIndex(grid->model()->index(0, 1));
        settle();
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));

        brand->setEditText(QString());
        f.dialogs.expectMessage(QStringLiteral(
            "Error Processing Coupon File:\r\n3315\r\nThe field 'Brand' cannot be left empty."));
        f.click(QStringLiteral("datcouponsNext"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme")); // re-read: the first coupon as stored
        rs->Requery();
        QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Acme"));
    }

    void gridShowsTheLastCouponAfterOpening()
    {
        MainWindowFixture f;
        f.start();
        QStringList brands;
        for (int i = 0; i < 300; ++i)
            brands.append(QStringLiteral("Brand %1").arg(i));
        writeCoupons(f.filePath(QStringLiteral("c.cpn")), brands);
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QCOMPARE(grid->currentIndex().row(), 299);
        QCoreApplication::processEvents();
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QCOMPARE(grid->currentIndex().sibling(299, 1).data().toString(), QStringLiteral("Brand 299"));
    }

    void refreshShowsRecordsOfOthers()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString path = f.filePath(QStringLiteral("c.cpn"));
        writeCoupons(path, {QStringLiteral("Acme")});
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto other = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        addCoupon(*other, {QStringLiteral("Brite"), QStringLiteral("Soap"), QStringLiteral("Soap")});
        f.trigger(QStringLiteral("mnuOptionsRefresh"));
        QCOMPARE(f.widget<QTableView>(QStringLiteral("dbgCoupons"))->model()->rowCount(), 2);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Acme"));
        QCOMPARE(w.state().numcoupons, 1); // refreshing does not recount
    }

    // Another copy of the program (here the sqlite3 shell, a process of its own) changes the
    // coupon shown; the edit made here is refused with the current data shown, not stored over it.
    void editDoesNotOverwriteAnotherProgramsChange()
    {
        MainWindowFixture f;
        f.start();
        const QString path = f.filePath(QStringLiteral("c.cpn"));
        writeCoupons(path, {QStringLiteral("Acme"), QStringLiteral("Brite")});
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto* comments = f.widget<QLineEdit>(QStringLiteral("txtComments"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Brite"));
        QProcess other;
        other.start(QStringLiteral("sqlite3"),
                    {path, QStringLiteral("UPDATE Coupons SET Comments = 'theirs' WHERE Brand = 'Brite'")});
        QVERIFY(other.waitForFinished() && other.exitCode() == 0);

        comments->setText(QStringLiteral("mine"));
        f.dialogs.expectMessage(
            QStringLiteral("Error Processing Coupon File:\r\n3197\r\nThe record was changed "
                           "by another user since you read it; your changes were not stored."));
        f.click(QStringLiteral("datcouponsFirst"));
        f.click(QStringLiteral("datcouponsLast"));
        QCOMPARE(comments->text(), QStringLiteral("theirs"));
        auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        rs->MoveLast();
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("theirs"));
    }
};

QTEST_MAIN(TestDataFiles)
#include "tst_data_files.moc"
