/*
 * Drives the main window through scripted dialogs to check how data files are created, opened,
 * refreshed, edited and copied. A test starts a MainWindowFixture, prepares files in the fixture's
 * folder, queues the dialogs it expects before the action that raises them, and then checks the
 * window's state, its widgets and what is on disk. The sqlite3 shell and direct SQLite connections
 * play other programs that hold, change or abandon a file. The pretended file system type and the
 * full disk are set through free functions and not through the fixture, so scope objects and
 * guards must clear them when a test ends, even after a failed check.
 */
#include "app/frm_main.h"
#include "app/settings_keys.h"
#include "copy_checks.h"
#include "data/engine_error.h"
#include "engine_fixture.h"
#include "platform/file_system.h"
#include "support/file_modes.h"
#include "support/full_disk.h"
#include "support/main_window_fixture.h"
#include "support/part_holder.h"
#include "support/test_environment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Expected when a file opened as a field list has no Brands table. The ending of the name decides
// the kind, so a coupon file named coupons.fld is tried as a field list and ends with this report.
const QString brandsMissing =
    QStringLiteral("Error loading file:\r\n3078\r\nThe table 'Brands' was not found in the file.");

// Stores one coupon per entry in the order given, so the position in `brands` is the row in the
// grid: {Acme, Brite, Cosy} puts Cosy in row 2, with the ID 3. Repeated brands give repeated
// coupons, and an empty list leaves a file whose Coupons table has no rows.
void writeCoupons(const QString& path, const QStringList& brands)
{
    // The database handle is not kept; the recordset alone is used from here on. It is released
    // when the function returns, so the helper holds nothing open when the window or the shell
    // gets the file.
    auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
    for (const QString& brand : brands)
        addCoupon(*rs, {brand, brand + QStringLiteral(" product"), QStringLiteral("Dairy")});
}

// `table` must be one that a file of `kind` has, and `field` a column of it. A field list has five
// tables (Brands, Products, Categories, SubCategories, Locations) and a call fills just one of
// them; the others stay empty. Values are stored in the order given, repeats included.
void writeList(const QString& path, DataFileKind kind, const QString& table, const QString& field,
               const QStringList& values)
{
    auto rs = createDataFile(path, kind)->openRecordset(table);
    for (const QString& value : values)
        addValue(*rs, field, value);
}

// Panel 1 shows the coupon total and panel 2 the number of list items. The text comes back with
// its label, so tests compare the whole of "Total Coupons: 3" and not a number.
QString panel(MainWindowFixture& f, int number)
{
    return f.widget<QLabel>(QStringLiteral("StatusBarMainPanel%1").arg(number))->text();
}

const QString copyChoice = QStringLiteral("Save a copy of which open file?");
// The position here is the answer handed to expectChoice and the `kind` column of
// saveCopyOfEachKind: 0 coupon file, 1 shopping list, 2 field list. Reordering the entries changes
// what those tests pick.
const QStringList copyKinds{QStringLiteral("Coupon File"), QStringLiteral("Shopping List"),
                            QStringLiteral("Field List")};

// A coupon file of 5,000 coupons with colliding brands, a shopping list and a field list, open
// in the window.
void openOneOfEachKind(MainWindowFixture& f)
{
    QStringList brands;
    // The remainder gives seven names, Brand 0 to Brand 6, each used more than 700 times.
    // saveCopyOfEachKind relies on both numbers when it expects "5000 7" from the copy.
    for (int i = 0; i < 5000; ++i)
        brands.append(QStringLiteral("Brand %1").arg(i % 7));
    writeCoupons(f.filePath(QStringLiteral("c.cpn")), brands);
    writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
              QStringLiteral("Shopping List"), QStringLiteral("Item"),
              {QStringLiteral("Dairy"), QStringLiteral("Soap")});
    writeList(f.filePath(QStringLiteral("f.fld")), DataFileKind::FieldList, QStringLiteral("Brands"),
              QStringLiteral("Brand"), {QStringLiteral("Acme")});
    // The second argument is the message the window must show for that file. The three messages
    // are dealt with here, so a test that calls this helper starts queueing its own dialogs with
    // none of these left over.
    f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
    f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
    f.openFile(QStringLiteral("f.fld"), QStringLiteral("Fields List Database Opened"));
}

// The prompt has the question first and then one line per open file, in the order of copyKinds,
// parted by carriage returns. The three names are those openOneOfEachKind uses, so this text fits
// a window prepared by that helper and no other set of files.
QString copyChoiceText(MainWindowFixture& f)
{
    return QStringList{
        copyChoice,
        QStringLiteral("Coupon File: ") + QDir::toNativeSeparators(f.filePath(QStringLiteral("c.cpn"))),
        QStringLiteral("Shopping List: ") + QDir::toNativeSeparators(f.filePath(QStringLiteral("s.shl"))),
        QStringLiteral("Field List: ") + QDir::toNativeSeparators(f.filePath(QStringLiteral("f.fld")))}
        .join(QLatin1Char('\r'));
}

// The names in `folder` with the sizes of the files SQLite does not keep beside a data file.
QStringList folderListing(const QString& folder)
{
    QStringList listing;
    // Hidden files are listed too, so that a leftover whose name starts with a dot would show as a
    // difference. Sorting by name makes two listings of an unchanged folder equal as lists.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // An open connection may resize the log and its index while the data stays the same, so a
        // size there would make equal folders look different. For these two endings the name alone
        // counts; for the rest "name size" is compared, as in "link.cpn" with the size of its
        // target.
        const bool sideFile = file.fileName().endsWith(QLatin1String("-wal")) ||
                              file.fileName().endsWith(QLatin1String("-shm"));
        listing.append(sideFile ? file.fileName()
                                : QStringLiteral("%1 %2").arg(file.fileName()).arg(file.size()));
    }
    return listing;
}

// Every folder seems to lie on a file system of the type (statfs's f_type) while it lives.
class FileSystemScope
{
public:
    explicit FileSystemScope(qint64 type)
    {
        // The number is captured by value because the function is called long after the
        // constructor has returned. The folder it is asked about is ignored, so the same type is
        // reported for any path.
        fileSystem::setTypeOf([type](const QString&) { return type; });
    }
    // An empty function takes the override away; it does not bring back an earlier one. Scopes
    // therefore must not be nested: the end of an inner scope would also end the pretence of the
    // outer one. The tests call writeCouponsKeptWithTheJournal, which has a scope of its own,
    // before they start theirs.
    ~FileSystemScope() { fileSystem::setTypeOf({}); }
    // A copy would have a destructor too, and the first of the two to go would clear the override
    // while the other still counts on it.
    FileSystemScope(const FileSystemScope&) = delete;
    FileSystemScope& operator=(const FileSystemScope&) = delete;
};

// The same value as in the NFS row of networkDriveKeepsTheRollbackJournal. The other tests need
// just one type that counts as a network drive and use this one.
constexpr qint64 nfs = 0x6969;

// Expected for a file in WAL mode that another process holds open. SQLite can leave WAL mode only
// with the file to itself, so the window cannot switch such a file to the rollback journal and has
// to refuse it.
const QString inUseOnANetworkDrive = QStringLiteral(
    "Unable to open file.\rThe file is on a network drive, where Snipkeeper keeps no log file beside it, "
    "and another program has it open with one. Open it once that program has closed it.");

// The sqlite3 shell as another program that keeps the file open: it runs `sql` and waits, until
// killed, once it has printed "ready".
bool startOtherProgram(QProcess& other, const QString& file, const QString& sql)
{
    other.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    // Standard input is left open after this, so the shell waits for more and keeps its
    // connection, and any transaction begun in `sql`, until it is killed. `sql` must end with a
    // semicolon: without one the SELECT would become part of the caller's last statement and
    // "ready" would not be printed.
    other.write((sql + QStringLiteral(" SELECT 'ready';\n")).toUtf8());
    // Seeing "ready" proves that the statements before it have run, since the shell works through
    // its input in order. The wait also lets QProcess start the shell and send it the text. It
    // gives false when ten seconds bring no output or the process has ended, for example because
    // there is no sqlite3 to start, and the caller's QVERIFY then fails.
    while (!other.readAllStandardOutput().contains("ready")) {
        if (!other.waitForReadyRead(10000))
            return false;
    }
    return true;
}

// Leaves `file` as a program stopped in the middle of `change` leaves it in the rollback journal:
// the change half written into it, the journal of its pages as they were beside it.
void stopWhileChanging(const QString& file, const QString& change)
{
    // The change must touch more pages than the tiny cache holds, otherwise it would stay in
    // memory and the file would not be half written. The callers change a thousand rows or more.
    // `change` needs its own closing semicolon, and there is no COMMIT: the transaction has to be
    // open when the process dies.
    QProcess writer;
    // A cache of a few pages makes SQLite write the change into the file before its commit.
    QVERIFY(startOtherProgram(writer, file, QStringLiteral("PRAGMA cache_size = 2; BEGIN; ") + change));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    // The kill leaves SQLite no chance to roll back or to remove its journal. Waiting for the end
    // matters as well: SQLite treats a journal as left over only when no live process holds the
    // lock of a writer, so an open that came too early would find the file busy and not abandoned.
    writer.waitForFinished();
    // Without a filled journal there would be nothing to roll back, and the tests built on this
    // helper would pass without having tried anything.
    QVERIFY(QFileInfo(file + QStringLiteral("-journal")).size() > 0);
}

// Coupons of seven brands in a file that keeps the rollback journal, made as on a network drive.
void writeCouponsKeptWithTheJournal(const QString& file, int coupons = 3000)
{
    // The journal mode is settled when the file is made, so the pretence has to start before
    // writeCoupons. It ends with this function, and the caller decides anew whether the window
    // later sees a network drive or a local disk.
    const FileSystemScope fileSystem(nfs);
    QStringList brands;
    for (int i = 0; i < coupons; ++i)
        brands.append(QStringLiteral("Brand %1").arg(i % 7));
    writeCoupons(file, brands);
    // "delete" is SQLite's name for the ordinary rollback journal, which is deleted at each
    // commit. The check makes sure the mode sticks to the file's later use: the tests need a file
    // that is not in WAL mode.
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

void exitWindow(MainWindowFixture& f)
{
    // Queued before close(), since closing the window raises the question at once. The last
    // argument answers yes; with no the files would stay open, and the checks that read them from
    // outside afterwards would not see them as the program leaves them.
    f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                             QStringLiteral("Exit Snipkeeper?"), true);
    f.window().close();
}

// Runs `sql` on the file with the sqlite3 shell, as another program would; its output.
QString runShell(const QString& file, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file, sql});
    shell.waitForFinished();
    // Output and errors are joined, so an empty result means that the statements printed nothing
    // and also reported no error. Tests use that to check an UPDATE, and a failing statement shows
    // its message in the comparison.
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(shell.readAllStandardError()).trimmed();
}

// A new coupon typed into the entry form after Add, and Save clicked.
void addCouponInForm(MainWindowFixture& f)
{
    f.click(QStringLiteral("cmdCAdd"));
    // The fields are filled in this order, and the values are typed as a user would write them:
    // the amount without a currency sign, the date with a two-digit year. The caller must have
    // opened a coupon file and queued any message that saving is to raise.
    const std::pair<const char*, const char*> entries[] = {
        {"dbcBrand", "Acme"}, {"dbcProduct", "Soap"},       {"dbcCategory", "Bath"},
        {"txtValue", "0.50"}, {"txtExpiration", "1/31/27"}, {"txtQuantity", "2"}};
    for (const auto& [name, text] : entries) {
        QWidget* control = f.widget<QWidget>(QLatin1String(name));
        // Focus arrives as if by the Tab key, which makes a line edit select its text, so the
        // typing replaces what was there. Moving the focus also lets the previous control see that
        // it was left, which setting the texts directly would not do.
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(control, QLatin1String(text));
    }
    f.click(QStringLiteral("cmdCSave"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // WriteOnly truncates an existing file, so `bytes` become its whole content. They are written
    // unchanged, with no conversion of line ends, and the file is closed when the function
    // returns.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. Tests share nothing but m_env: a row that needs a window builds a
// new fixture, so rows can be run singly or in another order.
class TestDataFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Runs once, before the first test. The environment is held by the object and so stays in
    // place until the last test has ended.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void createEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The filter of the file dialog that the name falls under: 1 for coupon files, 2 for
        // shopping lists, 3 for field lists, 4 for names that fit none of these filters. A .lst
        // name shows the difference between filter and kind: it makes a shopping list, yet its
        // index is 4.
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
        // Endings are matched with their case. A name ending in .CPN is of no kind, so no message
        // appears, no file counts as open and no tables are made, while the index still moves to
        // 4.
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
        // A connection of the test's own looks at the file while the window has it open, so the
        // tables are proved to be on disk and not just known to the window. The order of the names
        // is compared too.
        QCOMPARE(Database::open(f.filePath(name))->tableNames(), tables);
        // The autoload field follows the open field list. Creating a file of another kind must
        // leave it empty, or the next start would try to load a coupon file as a field list.
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 flags.contains('F') ? f.filePath(name) : QString());
        QCOMPARE(f.action(QStringLiteral("mnuOptionsRefresh"))->isEnabled(), !flags.isEmpty());
        QCOMPARE(f.widget<QPushButton>(QStringLiteral("cmdCAdd"))->isEnabled(), flags.contains('C'));
        QCOMPARE(f.widget<QPushButton>(QStringLiteral("cmdShoppingAdd"))->isEnabled(), flags.contains('S'));
        // Adding needs an open file, deleting needs a record as well. A file just created has
        // none, so this button is off for each of the rows, the coupon file included.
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
        // Read through a new connection, the count of 1 shows that the refused New neither emptied
        // the table nor put a fresh file in its place.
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
        // Creating a field list first moves the filter index to 3. The two cancelled dialogs,
        // given as std::nullopt, must leave it there, and lastFilterIndex shows that the New
        // dialog itself was opened on that filter.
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

        // The order of the three files is part of the test. With the shopping list alone, Go
        // Shopping is still off, and it comes on once the coupon file has joined it. The field
        // list comes last, to show what it changes in a window that already displays a coupon.
        f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 2"));
        QVERIFY(f.action(QStringLiteral("mnuFilePrintShopping"))->isEnabled());
        QVERIFY(f.widget<QPushButton>(QStringLiteral("cmdShoppingDelete"))->isEnabled());
        QVERIFY(!f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());

        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(w.state().numcoupons, 3);
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 3"));
        // Opening a coupon file goes to its last record: Cosy is the third of three, and the grid
        // below marks row 2.
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Cosy"));
        // The same amount has two forms: plain "0.5" in the entry field, "$0.50" with sign and two
        // places in the grid. The dates read alike in both.
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtValue"))->text(), QStringLiteral("0.5"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtExpiration"))->text(), QStringLiteral("12/31/2026"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->columnCount(), 11);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Sub-Category"));
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("$0.50"));
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("12/31/2026"));
        QCOMPARE(grid->currentIndex().row(), 2);
        // The model has eleven columns, of which the first and the last are not shown. Tests that
        // pick a cell therefore use column 1, the first visible one.
        QVERIFY(grid->isColumnHidden(0) && grid->isColumnHidden(10) && !grid->isColumnHidden(1));
        QVERIFY(f.widget<QTableView>(QStringLiteral("dbgShopping"))->isColumnHidden(0));
        for (const char* name : {"mnuFilePrintCoupons", "mnuFileExpCheck", "mnuFilePurge",
                                 "mnuOptionsClearUsed", "mnuFileGoShopping"})
            QVERIFY2(f.action(QLatin1String(name))->isEnabled(), name);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcItem"))->count(),
                 3); // one row per coupon, repeats included

        f.openFile(QStringLiteral("p.fld"), QStringLiteral("Fields List Database Opened"));
        QVERIFY(w.state().GotFields);
        // With a field list open, the choices come from it and no longer from the coupons: two
        // brands where there were three coupons.
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->count(), 2);
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->itemText(1), QStringLiteral("Zest"));
        // Cosy is not among the brands of the field list. The text belongs to the coupon on
        // display, so exchanging the choices must not touch it; a changed text would be taken for
        // an edit and stored.
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Cosy"));
        QCOMPARE(f.widget<QLineEdit>(QStringLiteral("txtAutoload"))->text(),
                 f.filePath(QStringLiteral("p.fld")));
        QVERIFY(f.action(QStringLiteral("mnuOptionsRefresh"))->isEnabled());
    }

    // A file on a network file system keeps the rollback journal, a new one and one opened: no log
    // beside it while it is open, each record in the file once stored. Local file systems keep
    // the log.
    void networkDriveKeepsTheRollbackJournal_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("journal");
        // The cast gives the value exactly the type of the column. Qt Test checks this when the
        // row is added, and a bare literal such as 0x6969 would be an int.
        QTest::newRow("NFS") << qint64(0x6969) << "delete";
        QTest::newRow("SMB") << qint64(0x517B) << "delete";
        QTest::newRow("CIFS") << qint64(0xFF534D42) << "delete";
        QTest::newRow("SMB2") << qint64(0xFE534D42) << "delete";
        QTest::newRow("FUSE, as sshfs and the desktop's shares") << qint64(0x65735546) << "delete";
        QTest::newRow("9P") << qint64(0x01021997) << "delete";
        QTest::newRow("ext4") << qint64(0xEF53) << "wal";
        QTest::newRow("tmpfs") << qint64(0x01021994) << "wal";
        QTest::newRow("btrfs") << qint64(0x9123683E) << "wal";
        // A type that is not recognised as a network file system counts as local and gets the log,
        // zero included.
        QTest::newRow("unknown") << qint64(0) << "wal";
    }

    void networkDriveKeepsTheRollbackJournal()
    {
        QFETCH(qint64, type);
        QFETCH(QString, journal);
        // Declared before the fixture and so destroyed after it: both files are made, opened and
        // closed under the same type, and the window is gone when the override is cleared.
        const FileSystemScope fileSystem(type);
        MainWindowFixture f;
        frmMain& w = f.start();
        writeCoupons(f.filePath(QStringLiteral("old.cpn")), {QStringLiteral("Acme"), QStringLiteral("ACME")});
        f.createFile(QStringLiteral("new.cpn"), QStringLiteral("Coupon Database Created"));
        // new.cpn is still open from createFile, so its pass adds to the new file at once; the
        // second pass opens old.cpn in its place. The record goes in through the window's own
        // recordset, and the mode and the log are looked at while the file is open, because
        // closing it would remove a log again.
        for (const char* name : {"new.cpn", "old.cpn"}) {
            if (QLatin1String(name) == QLatin1String("old.cpn"))
                f.openFile(QStringLiteral("old.cpn"), QStringLiteral("Coupon Database opened"));
            addCoupon(w.data().datcoupons.records(),
                      {QStringLiteral("Brite"), QStringLiteral("Soap"), QStringLiteral("Soap")});
            const QString file = f.filePath(QLatin1String(name));
            QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), journal);
            // The log must exist exactly when the mode is "wal". Checking both directions catches
            // a file on a network drive that has a log beside it as well as a local one that lost
            // its log.
            QCOMPARE(QFile::exists(file + QStringLiteral("-wal")), journal == QLatin1String("wal"));
        }
        exitWindow(f);
        const QString old = f.filePath(QStringLiteral("old.cpn"));
        QCOMPARE(sqliteShell(old, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Acme and ACME differ only in case and must both come out as stored. Brite was added
        // through the window, so its presence shows that the change reached the file by the time
        // the program had closed.
        QCOMPARE(sqliteShell(old, QStringLiteral("SELECT group_concat(Brand) FROM Coupons")),
                 QStringLiteral("Acme,ACME,Brite"));
    }

    // A file in WAL mode on a network drive, with the log a program stopped before closing left
    // beside it, is checked with its log, switched to the rollback journal and keeps the change.
    // One that another program has open is refused and left as it was.
    void walFileOnANetworkDrive_data()
    {
        QTest::addColumn<bool>("openElsewhere");
        QTest::newRow("left with its log") << false;
        QTest::newRow("open in another program") << true;
    }

    void walFileOnANetworkDrive()
    {
        QFETCH(bool, openElsewhere);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString file = f.filePath(QStringLiteral("c.cpn"));
        // No file system scope is active yet, so the file is made in WAL mode, as on a local disk.
        // Under the nfs scope it would have the rollback journal from the start, and there would
        // be no log to take over.
        writeCoupons(file, {QStringLiteral("Acme")});
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        // The last connection to close normally copies the log into the file and deletes it. This
        // switch prevents that, so the log stays behind as after a program that was stopped. The
        // coupon 'Kept' is then found in the log and not yet in the data file.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db,
                              "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration) "
                              "VALUES ('Kept', 'Soap', 'Soap', 5000, '2027-06-30 00:00:00')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QProcess other;
        // The SELECT is needed because SQLite opens a file only when a statement first uses it.
        // After it the shell sits idle with its connection open, which is enough to keep the file
        // from leaving WAL mode.
        if (openElsewhere)
            QVERIFY(startOtherProgram(other, file, QStringLiteral("SELECT count(*) FROM Coupons;")));
        // Taken after the other program has opened the file, because opening can change the files
        // beside it. The check below guards the setup: with nothing left beside the data file,
        // neither row would try what it is meant to.
        const QByteArrayList before = filesOf(file);
        QVERIFY(before[1] != "<missing>");

        const FileSystemScope fileSystem(nfs);
        f.openFile(QStringLiteral("c.cpn"),
                   openElsewhere ? inUseOnANetworkDrive : QStringLiteral("Coupon Database opened"));
        if (openElsewhere) {
            // The comparison is made while the other program is still running, so the files are
            // seen before its end can change them. The kill and the wait then stop it within the
            // test, ahead of the fixture's folder going away.
            QVERIFY(!w.state().GotCFile);
            QCOMPARE(filesOf(file), before);
            ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
            other.waitForFinished();
            return;
        }
        // One coupon comes from the data file and one from the log. A total of 1 would mean that
        // the log was dropped and not taken in.
        QCOMPARE(w.state().numcoupons, 2);
        // The window still has the file open here, so the log is gone because the mode was
        // switched on opening and not because the last connection closed.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(file + QStringLiteral("-shm")));
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        exitWindow(f);
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM Coupons WHERE Brand = 'Kept'")),
                 QStringLiteral("1"));
    }

    // A program stopped while it wrote a file in the rollback journal leaves the journal beside
    // it and the file half written: opening rolls the unfinished change back, then checks it. So
    // it does where the file, kept with the journal, was copied with it onto a local disk: the
    // journal is the file's own, played into a copy first, then into the file.
    void unfinishedChangeIsRolledBack_data()
    {
        QTest::addColumn<bool>("networked");
        QTest::newRow("on a network drive") << true;
        QTest::newRow("copied onto a local disk") << false;
    }

    void unfinishedChangeIsRolledBack()
    {
        QFETCH(bool, networked);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString file = f.filePath(QStringLiteral("c.cpn"));
        writeCouponsKeptWithTheJournal(file);
        stopWhileChanging(file,
                          QStringLiteral("UPDATE Coupons SET Brand = 'Half ' || Brand, Product = 'Half';"));
        // std::in_place builds the scope inside the optional, since it can be neither copied nor
        // moved. In the local row the optional is empty and the folder's real type applies. It
        // starts after the file was prepared, because the helper's own scope would have cleared
        // it.
        const std::optional<FileSystemScope> fileSystem =
            networked ? std::optional<FileSystemScope>(std::in_place, nfs) : std::nullopt;

        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(w.state().numcoupons, 3000);
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
        exitWindow(f);
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // The total of 3000 would be the same with or without the rollback, as the UPDATE adds and
        // removes no rows. That no product reads 'Half' is what shows the unfinished change was
        // undone.
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM Coupons WHERE Product = 'Half'")),
                 QStringLiteral("0"));
    }

    // The hot journal of another database, or of another coupon file, beside a good coupon file:
    // played into it, its pages would overwrite the file's. Beside a file kept with the log
    // (which has no journal of its own) it is refused at once; on a network drive it is played
    // into a copy first, which is then not a whole file of ours. Either way the file and the
    // journal stay byte for byte as they were.
    void foreignJournalChangesNothing_data()
    {
        QTest::addColumn<bool>("networked");
        QTest::addColumn<bool>("ofACouponFile");
        QTest::newRow("local, another database's journal") << false << false;
        QTest::newRow("local, another coupon file's journal") << false << true;
        QTest::newRow("network drive, another database's journal") << true << false;
        QTest::newRow("network drive, another coupon file's journal") << true << true;
    }

    void foreignJournalChangesNothing()
    {
        QFETCH(bool, networked);
        QFETCH(bool, ofACouponFile);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString other =
            f.filePath(ofACouponFile ? QStringLiteral("other.cpn") : QStringLiteral("other.db"));
        if (ofACouponFile) {
            writeCouponsKeptWithTheJournal(other);
            // The donor goes through the same steps as a real interrupted writer, so its journal
            // is a valid one that SQLite would play back. What makes it wrong is just the file it
            // is put beside.
            stopWhileChanging(
                other, QStringLiteral("UPDATE Coupons SET Brand = 'Half ' || Brand WHERE ID <= 1000;"));
        } else {
            // The recursive query counts from 1 to 4000 and stores a note for each number, far
            // more than a cache of two pages holds, so the later UPDATE spills into the file. The
            // shell must print nothing; an error text would fail the comparison.
            QCOMPARE(sqliteShell(other, QStringLiteral("CREATE TABLE notes (t); WITH RECURSIVE n(i) AS "
                                                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                                       "4000) INSERT INTO notes SELECT 'note ' || i FROM n")),
                     QString());
            stopWhileChanging(other, QStringLiteral("UPDATE notes SET t = 'changed ' || t;"));
        }
        const QString file = f.filePath(QStringLiteral("c.cpn"));
        // The target has to suit its place: on the pretended network drive it keeps the rollback
        // journal, on the local disk it is in WAL mode. That decides which of the two ways of
        // refusing the journal is tried.
        if (networked) {
            writeCouponsKeptWithTheJournal(file, 1200);
        } else {
            writeCoupons(file, {QStringLiteral("Acme"), QStringLiteral("Brite")});
        }
        // SQLite finds a journal by name alone, the data file's name with "-journal" added, so
        // this copy now looks like the file's own. QFile::copy does not overwrite, so success also
        // shows that the target had no journal of its own.
        QVERIFY(QFile::copy(other + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
        const QByteArrayList before = filesOf(file);
        const std::optional<FileSystemScope> fileSystem =
            networked ? std::optional<FileSystemScope>(std::in_place, nfs) : std::nullopt;
        f.openFile(QStringLiteral("c.cpn"),
                   QStringLiteral("Unable to open file.\rThe journal file c.cpn-journal beside the file does "
                                  "not belong to it; taking it in would damage the file. Move the journal "
                                  "file elsewhere to open the file without it."));
        QVERIFY(!w.state().GotCFile);
        // The snapshot was taken with the foreign journal already in place. Equality therefore
        // covers the data file and the journal: neither was played back, deleted or shortened by
        // the refused open.
        QCOMPARE(filesOf(file), before);
    }

    void openReplacesSameKind()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        // The files hold two coupons and one, so records or counts left over from the first would
        // show: the total has to be 1, not 2 or 3.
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
        // The old list has two locations and the new one none. The count must drop to 0, which
        // shows that the choices are emptied and not merely added to or left alone when the list
        // that replaces them has no entries.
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
        // A file without coupons opens like another, but there is no record to show. Adding is
        // possible, while deleting and printing, which need a record, stay off, and the brand is
        // blank.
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
        // The kind comes from the ending .lst and the filter index from the dialog's filters,
        // which is why a shopping list is open and the index is yet 4. The New dialog afterwards
        // starts on that same filter.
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
        // For most rows this is a keyword that tells openWithoutResult how to prepare the file,
        // such as "folder" or "locked". Where no branch knows the text, as with the random bytes,
        // the empty array and the notes, it is written to the file as it stands.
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
        // A sound SQLite database that even has a table named Brands. It must be refused as not
        // being a data file of this program, so having the right table name is not enough.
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
        // Left open during the attempt in the "locked" row, whose lock must last until the window
        // has given up. The "sqlite" row closes its connection first and resets the pointer, so
        // the cleanup below passes it by.
        sqlite3* locker = nullptr;
        if (content == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (content == "protected") {
            // Immutable: even root may not write it.
            writeCoupons(path, {QStringLiteral("Acme")});
            // Setting the flag needs privileges and a file system that supports it. Where chattr
            // fails the row is skipped and not counted as a failure, since the condition it tests
            // could not be brought about.
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
                QSKIP("chattr is not available here");
        } else if (content == "unreadable") {
            // Root is not held back by permission bits, so clearing them would leave the file
            // readable and the expected message would not come.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            writeCoupons(path, {QStringLiteral("Acme")});
            QFile::setPermissions(path, QFileDevice::Permissions());
        } else if (content == "read-only folder") {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            writeCoupons(path, {QStringLiteral("Acme")});
            // An immutable folder takes no new files, while c.cpn in it can still be written. That
            // separates this row from the write-protected one: what fails is making the log beside
            // the file, and the message names the folder.
            if (QProcess::execute(QStringLiteral("chattr"),
                                  {QStringLiteral("+i"), QFileInfo(path).absolutePath()}) != 0)
                QSKIP("chattr is not available here");
        } else if (content == "damaged") {
            writeCoupons(path, {QStringLiteral("Acme")});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites bytes 4104 to 8103 and leaves those before them alone, SQLite's header
            // among them. The file can still be recognised by its start, so the expected answer is
            // "damaged" and not "not a Snipkeeper data file".
            file.seek(4096 + 8);
            file.write(QByteArray(4000, '\x7f'));
        } else if (content == "coupons" || content == "locked") {
            writeCoupons(path, {QStringLiteral("Acme")});
            if (content == "locked") {
                sqlite3_open(path.toUtf8().constData(), &locker);
                // In WAL mode BEGIN EXCLUSIVE alone would still let others read. The exclusive
                // locking mode shuts readers out as well, so the window cannot get at the file at
                // all. The DELETE is never committed and is rolled back further down.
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
            // Creates the file even when `content` is empty, which gives a file of no length. The
            // "missing" row is the one that creates nothing.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        f.openFile(name, message);
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
        }
        // The flag has to go before the checks that follow. A failed check returns from the test
        // at once, and a file or folder left immutable could not be removed with the fixture's
        // folder.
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
        // Named as a field list but made as a coupon file, so it passes as one of the program's
        // own files and fails only when its Brands table is looked for.
        writeCoupons(f.filePath(QStringLiteral("coupons.fld")), {QStringLiteral("Zest")});
        f.openFile(QStringLiteral("p.fld"), QStringLiteral("Fields List Database Opened"));
        f.openFile(QStringLiteral("coupons.fld"), brandsMissing);
        QVERIFY(w.state().GotFields);
        // One choice, Acme, means that p.fld is still in use. The list that was open must not be
        // given up before the new file has proved to have the tables it needs, and the autoload
        // path must not move to the rejected file.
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
        // With autoload asked for and the file gone, no message is queued: the start goes on
        // without the list. A file that is there but cannot be opened is reported, as in the
        // damaged row.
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
        // Written before start(), because the window reads its settings while it starts. Both keys
        // are set in each row, so the rows marked "0" test the switch itself and not an absent
        // path.
        for (const auto& [section, key, value] :
             {std::tuple{settings::AutoloadFields.section, settings::AutoloadFields.key, autoload},
              std::tuple{settings::FieldsPath.section, settings::FieldsPath.key, path}})
            f.settings.write(settings::appName, section, key, value);
        frmMain& w = f.start();
        QCOMPARE(w.state().GotFields, opened);
        // The start must run to its end whether or not the field list could be loaded.
        QVERIFY(w.state().GotInit);
        // The path is shown only if the list was opened, but the check box keeps the stored wish:
        // with a missing or damaged file the field is empty and the box still checked.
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
        // Five messages for six names, in the order of the names: the one ending in .CPN raises
        // none. The field list from the settings raises none either. They are queued before
        // start(), which opens the files before it returns.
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
        // Two brands are those of p.fld; start.fld, loaded first because of the settings, has one.
        // In the same way the two list items below come from trip.lst, which replaced s.shl with
        // its single item.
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
        // Printing has to get as far as the question for the font, so a printer must seem to be
        // installed. The cancelled font dialogs end both print commands after the tab was chosen,
        // which is what this test looks at.
        f.printOutput.installed = true;
        f.dialogs.expectFont(std::nullopt); // each Print asks for the font; Cancel ends it
        f.dialogs.expectFont(std::nullopt);
        // Shopping comes first because its tab has index 1. The coupon command then has to bring
        // the window back to tab 0, so a command that left the tab alone would be noticed in
        // either case.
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
        // Already on the first coupon, so Previous must stay there and neither wrap round nor
        // leave the fields blank.
        f.click(QStringLiteral("datcouponsPrevious"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));
        f.click(QStringLiteral("datcouponsNext"));
        QCOMPARE(brand->currentText(), QStringLiteral("Brite"));

        auto* comments = f.widget<QLineEdit>(QStringLiteral("txtComments"));
        // Changes the field without saving. The move to the last coupon is what stores the edit,
        // in the record being left, which is Brite.
        comments->setText(QStringLiteral("in the blue envelope"));
        f.click(QStringLiteral("datcouponsLast"));
        QCOMPARE(brand->currentText(), QStringLiteral("Cosy"));
        auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        // Positions count from 0, so 1 is Brite, the coupon that was shown when the comment was
        // entered. Reading through another connection shows that the edit is in the file and not
        // just in the window.
        rs->moveTo(1);
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("in the blue envelope"));

        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        // Column 1 because column 0 is hidden. Choosing a row in the grid has to move the entry
        // fields too, and settle() is called before they are read.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        settle();
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));

        // A coupon must have a brand, so the move is expected to fail: the error is shown, the
        // window stays on the first coupon, and the emptied field is filled again from the file.
        brand->setEditText(QString());
        f.dialogs.expectMessage(QStringLiteral(
            "Error Processing Coupon File:\r\n3315\r\nThe field 'Brand' cannot be left empty."));
        f.click(QStringLiteral("datcouponsNext"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme")); // re-read: the first coupon as stored
        // The recordset was read before the failed edit, so it is queried again to compare what
        // the file holds now.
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
        // Lets pending layout and scroll events run first. Until then the position of a row may
        // not yet be the one the user gets to see.
        QCoreApplication::processEvents();
        // The current row must lie wholly inside the visible part of the grid. With 300 coupons
        // row 299 is far below the first screenful, so being current is not enough; the grid has
        // to have scrolled to it.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QCOMPARE(grid->currentIndex().sibling(299, 1).data().toString(), QStringLiteral("Brand 299"));
    }

    // Another program (the sqlite3 shell, a process of its own) adds coupons, more than a block of
    // them, and list items; Refresh Databases shows them, counts them in the status bar and makes
    // the commands they allow available, and the entry fields stay on the first coupon.
    void refreshShowsRecordsOfOthers()
    {
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString coupons = f.filePath(QStringLiteral("c.cpn"));
        writeCoupons(coupons, {QStringLiteral("Acme")});
        writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"), {});
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 1"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 0"));
        // Both files are open, yet Go Shopping is off because the list has no items. The refresh
        // must turn it on once items have arrived from outside.
        QVERIFY(!f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());
        auto* brand = f.widget<QComboBox>(QStringLiteral("dbcBrand"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));

        QProcess other;
        // One shell process fills both files: ATTACH gives it the shopping list beside the
        // coupons. The recursive query produces 4200 coupons, so with the one already there the
        // total after the refresh has to be 4201, and the two items make the list's count 2.
        other.start(
            QStringLiteral("sqlite3"),
            {coupons, QStringLiteral("ATTACH '%1' AS list; "
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                     "WHERE i < 4200) INSERT INTO Coupons (Brand, Product, Category, "
                                     "Value, Expiration, Quantity, \"In Use\") SELECT 'Brite', 'Soap', "
                                     "'Soap', 5000, '2026-12-31 00:00:00', 1, 0 FROM n; "
                                     "INSERT INTO list.\"Shopping List\" (Item) VALUES ('Soap'), "
                                     "('Dairy');")
                          .arg(f.filePath(QStringLiteral("s.shl")))});
        // Checks the exit code too: if the insert had failed, the counts after the refresh would
        // be blamed on the window.
        QVERIFY(other.waitForFinished() && other.exitCode() == 0);
        f.trigger(QStringLiteral("mnuOptionsRefresh"));
        QCOMPARE(panel(f, 1), QStringLiteral("Total Coupons: 4201"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 2"));
        QCOMPARE(w.state().numcoupons, 4201);
        QCOMPARE(w.state().numshopping, 2);
        QVERIFY(f.action(QStringLiteral("mnuFileGoShopping"))->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 4201);
        QCOMPARE(f.widget<QTableView>(QStringLiteral("dbgShopping"))->model()->rowCount(), 2);
        QCOMPARE(brand->currentText(), QStringLiteral("Acme"));
        // Opening a file goes to the last record, refreshing must not. Row 0 and key 1 show that
        // the window found its coupon again among 4201.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(w.data().datcoupons.records().currentKey(), 1);
    }

    // Another copy of the program (here the sqlite3 shell, a process of its own) changes the
    // coupon shown; the edit made here is refused, not stored over it, and the window then shows
    // that coupon as it now stands, wherever the user was moving to. Past a block of the keyset,
    // among coupons of the same brand.
    void editDoesNotOverwriteAnotherProgramsChange_data()
    {
        // Either the name of a button to click or the word "grid", which stands for an arrow key
        // pressed in the grid. These are different ways of leaving an edited coupon, and each has
        // to go through the same check before storing.
        QTest::addColumn<QString>("move");
        QTest::newRow("the bar's first button") << "datcouponsFirst";
        QTest::newRow("the bar's previous button") << "datcouponsPrevious";
        QTest::newRow("a row up in the grid") << "grid";
    }

    void editDoesNotOverwriteAnotherProgramsChange()
    {
        QFETCH(QString, move);
        MainWindowFixture f;
        frmMain& w = f.start();
        const QString path = f.filePath(QStringLiteral("c.cpn"));
        QStringList brands;
        // The last coupon has i = 4999 and so the brand "Brand 9", the row 4999 and the ID 5000.
        // The shell's UPDATE and the checks at the end rely on these. Brands repeat every ten
        // coupons, so the brand cannot tell the window which record it was on; the key has to.
        for (int i = 0; i < 5000; ++i)
            brands.append(QStringLiteral("Brand %1").arg(i % 10));
        writeCoupons(path, brands);
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        auto* comments = f.widget<QLineEdit>(QStringLiteral("txtComments"));
        auto* grid = f.widget<QTableView>(QStringLiteral("dbgCoupons"));
        QCOMPARE(grid->currentIndex().row(), 4999);
        // The change is made after the window has read the coupon and before the user types. The
        // window still shows the old, empty comment, which is the state in which a plain store
        // would wipe out the other program's text.
        QProcess other;
        other.start(QStringLiteral("sqlite3"),
                    {path, QStringLiteral("UPDATE Coupons SET Comments = 'theirs' WHERE ID = 5000")});
        QVERIFY(other.waitForFinished() && other.exitCode() == 0);

        comments->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(comments, QStringLiteral("mine"));
        // Queued before the move, because leaving the coupon is what tries to store the edit.
        f.dialogs.expectMessage(
            QStringLiteral("Error Processing Coupon File:\r\n3197\r\nThe record was changed "
                           "by another user since you read it; your changes were not stored."));
        if (move == QLatin1String("grid")) {
            grid->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grid, Qt::Key_Up);
            settle();
        } else {
            f.click(move);
        }
        QCOMPARE(comments->text(), QStringLiteral("theirs"));
        QCOMPARE(f.widget<QComboBox>(QStringLiteral("dbcBrand"))->currentText(), QStringLiteral("Brand 9"));
        // The move is given up along with the edit: the window stays on the coupon in conflict and
        // shows "theirs", so the user can see what happened and type the change again.
        QCOMPARE(grid->currentIndex().row(), 4999);
        QCOMPARE(w.data().datcoupons.records().currentKey(), 5000);
        // Read past the window, the record must hold the other program's text. The display alone
        // could be right while "mine" had been stored.
        auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        rs->MoveLast();
        QCOMPARE(rs->value(QStringLiteral("Comments")).toString(), QStringLiteral("theirs"));
    }

    void saveCopyOfEachKind_data()
    {
        QTest::addColumn<int>("kind"); // the choice: 0 coupon file, 1 shopping list, 2 field list
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("count"); // the records of the copy, counted by the shell
        QTest::newRow("coupon file") << 0 << "c.cpn"
                                     << "Coupon File (*.cpn)|*.cpn"
                                     << "SELECT count(*) || ' ' || count(DISTINCT Brand) FROM Coupons";
        QTest::newRow("shopping list") << 1 << "s.shl"
                                       << "Shopping List (*.shl)|*.shl"
                                       << "SELECT group_concat(Item, ' ') FROM \"Shopping List\"";
        QTest::newRow("field list") << 2 << "f.fld"
                                    << "Field List (*.fld)|*.fld"
                                    << "SELECT group_concat(Brand, ' ') FROM Brands";
    }

    // With every kind open, the user picks one; the save form offers a dated name beside it in the
    // kind's filter, and the copy replaces an earlier file of the name it is given.
    void saveCopyOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        QFETCH(QString, filter);
        QFETCH(QString, count);
        MainWindowFixture f;
        frmMain& w = f.start();
        openOneOfEachKind(f);
        const QString target = f.filePath(QStringLiteral("backup ") + source);
        {
            // The inner block closes the file, so the old content is on disk before the copy is
            // asked to replace it. It is no database, so anything of it left over would also spoil
            // verifyCopy.
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier copy");
        }
        f.dialogs.expectChoice(copyChoiceText(f), QStringLiteral("Save a Copy"), copyKinds, kind);
        f.dialogs.expectSaveFile(target);
        f.dialogs.expectMessage(
            QStringLiteral("Copy saved.\r%1 is copied to %2.").arg(source, QDir::toNativeSeparators(target)));
        f.trigger(QStringLiteral("mnuFileSaveCopy"));
        // The message about the finished copy is the last prompt recorded, so the save form is the
        // one before it. Its record has the filter as its text and the suggested path as its
        // title. The path is built from the source's base name, a date and its ending, in the
        // folder of the source.
        const ScriptedDialogs::Prompt saveForm = f.dialogs.prompts().at(f.dialogs.prompts().size() - 2);
        QCOMPARE(saveForm.text, filter);
        QCOMPARE(saveForm.title, f.filePath(QFileInfo(source).completeBaseName() +
                                            QStringLiteral(" 2026-12-20.") + QFileInfo(source).suffix()));

        // The choices count from 0 and the values of DataFileKind start one higher, so choice 0 is
        // checked as the kind with the value 1.
        verifyCopy(target, static_cast<DataFileKind>(kind + 1));
        // In the order of `kind`. The coupon entry is the count of records and of different brands
        // that openOneOfEachKind wrote; the others are the values joined by blanks.
        const QStringList expected{QStringLiteral("5000 7"), QStringLiteral("Dairy Soap"),
                                   QStringLiteral("Acme")};
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {target, count});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput().trimmed()), expected[kind]);
        // The copy is written under the name of a part first; none may remain once it has
        // succeeded.
        QVERIFY(partFiles(f.filePath(QString())).isEmpty());
        QCOMPARE(w.state().numcoupons, 5000); // the files stay open and in use
        f.dialogs.expectQuestion(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?"),
                                 true);
        // Deleting an item after the copy shows that the open shopping list can still be written
        // to. It had two items, so one is left.
        f.click(QStringLiteral("cmdShoppingDelete"));
        QCOMPARE(panel(f, 2), QStringLiteral("List Items: 1"));
    }

    void saveCopyRefusesNamesInUse_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("inUseBy"); // the open data file named in the message
        // Empty for a name that belongs to an open file, and then inUseBy fills the message.
        // Otherwise this is the text of the error report, with %1 for the path, and inUseBy is
        // unused.
        QTest::addColumn<QString>("error");   // or the error report's number and description
        QTest::newRow("the open coupon file") << "c.cpn"
                                              << "c.cpn"
                                              << "";
        // The path differs as text but leads to the same file. Together with the link below it
        // shows that comparing names is not enough to recognise an open file.
        QTest::newRow("another spelling of it") << "./c.cpn"
                                                << "c.cpn"
                                                << "";
        QTest::newRow("a link to it") << "link.cpn"
                                      << "c.cpn"
                                      << "";
        QTest::newRow("another open file") << "s.shl"
                                           << "s.shl"
                                           << "";
        // The names SQLite keeps beside an open file count as in use too. A copy written there
        // would take the place of the log, its index or a journal, and SQLite would read it as
        // such. The journal's name is refused although no such file need exist at that moment.
        QTest::newRow("the log of one") << "s.shl-wal"
                                        << "s.shl"
                                        << "";
        QTest::newRow("the index of one") << "f.fld-shm"
                                          << "f.fld"
                                          << "";
        QTest::newRow("its journal's name") << "c.cpn-journal"
                                            << "c.cpn"
                                            << "";
        QTest::newRow("a file with a log beside it")
            << "other.cpn"
            << ""
            << "3260\r\n%1 has a log file beside it: another program may have it open. Close it there, "
               "or choose another name.";
    }

    // A name in use by an open data file is refused before anything is written, whatever the
    // spelling; so is a file another program may have open. The folder stays as it was.
    void saveCopyRefusesNamesInUse()
    {
        QFETCH(QString, target);
        QFETCH(QString, inUseBy);
        QFETCH(QString, error);
        MainWindowFixture f;
        frmMain& w = f.start();
        openOneOfEachKind(f);
        QVERIFY(QFile::link(f.filePath(QStringLiteral("c.cpn")), f.filePath(QStringLiteral("link.cpn"))));
        // The file and its log are plain text here, as the refusal rests on the log being there
        // and not on its content. Both must come out unchanged, too.
        for (const char* name : {"other.cpn", "other.cpn-wal"}) {
            QFile file(f.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("another program's");
        }
        // Taken after the link and the other files were made, so the refused copy is the only
        // thing between the two listings.
        const QStringList before = folderListing(f.filePath(QString()));
        const QString path = QDir::toNativeSeparators(f.filePath(target));
        f.dialogs.expectChoice(copyChoiceText(f), QStringLiteral("Save a Copy"), copyKinds, 0);
        f.dialogs.expectSaveFile(f.filePath(target));
        if (error.isEmpty())
            f.dialogs.expectMessage(
                QStringLiteral("Unable to save a copy.\r%1 is in use by the open data file %2. "
                               "Choose another name for the copy.")
                    .arg(path, QDir::toNativeSeparators(f.filePath(inUseBy))));
        else
            f.dialogs.expectMessage(QStringLiteral("Error saving a copy:\r\n") + error.arg(path));
        f.trigger(QStringLiteral("mnuFileSaveCopy"));
        QCOMPARE(folderListing(f.filePath(QString())), before);
        // After the refusal the open files must still work: the refresh reads them again and has
        // to find 5000 coupons and two items.
        f.trigger(QStringLiteral("mnuOptionsRefresh"));
        QCOMPARE(f.widget<QTableView>(QStringLiteral("dbgCoupons"))->model()->rowCount(), 5000);
        QCOMPARE(w.state().numshopping, 2);
    }

    void usedUpRecordNumbersAreToldFromAFullDisk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sql"); // run on the file before the window opens it
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("report");
        const QString largest = QStringLiteral("9223372036854775807");
        // The %1 is filled with the table's name, once for the coupons and once for the list. Each
        // command then puts its own heading in front, so the same cause is recognised from four
        // different commands.
        const QString usedUp = QStringLiteral("3180\r\nThe file cannot number another record of the table "
                                              "'%1': its record numbers are used up.");
        const QString coupons = QStringLiteral("Error Processing Coupon File:\r\n") + usedUp.arg("Coupons");
        const QString items = usedUp.arg("Shopping List");
        // SQLite keeps the last number it gave to an AUTOINCREMENT table in sqlite_sequence and
        // gives the next one above it. Setting it to the largest possible number leaves none to
        // give, without the need to store that many records.
        const QString couponNumbers =
            QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Coupons'");
        const QString itemNumbers =
            QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Shopping List'").arg(largest);
        QTest::newRow("coupon saved, numbers used up")
            << "save" << couponNumbers.arg(largest) << false << coupons;
        // The other way to run out: the counter is untouched by hand, but a record already has the
        // largest number, and the next one would have to lie above it.
        QTest::newRow("coupon saved, the largest number stored")
            << "save" << QStringLiteral("UPDATE Coupons SET ID = %1 WHERE ID = 2").arg(largest) << false
            << coupons;
        // One number is left here, so numbering the record is possible and the full disk is the
        // real cause. The report must then speak of space, which keeps the two errors apart in the
        // other direction as well.
        QTest::newRow("coupon saved, numbers left on a full disk")
            << "save" << couponNumbers.arg(QStringLiteral("9223372036854775806")) << true
            << "Error Processing Coupon File:\r\n3026\r\nThere is not enough space on the disk.";
        QTest::newRow("coupons imported")
            << "import coupons" << couponNumbers.arg(largest) << false << coupons;
        QTest::newRow("list item added")
            << "add item" << itemNumbers << false << QStringLiteral("Unable to Add entry:\r\n") + items;
        QTest::newRow("list items imported") << "import items" << itemNumbers << false
                                             << QStringLiteral("Error Processing Shopping List:\r\n") + items;
    }

    // A file whose record numbers have reached the largest one SQLite gives takes no record more:
    // the command says so, not that the disk is full, and the file keeps what it held.
    void usedUpRecordNumbersAreToldFromAFullDisk()
    {
        QFETCH(QString, command);
        QFETCH(QString, sql);
        QFETCH(bool, diskFull);
        QFETCH(QString, report);
        MainWindowFixture f;
        f.start();
        const bool coupons = command == QLatin1String("save") || command == QLatin1String("import coupons");
        const QString path = f.filePath(coupons ? QStringLiteral("c.cpn") : QStringLiteral("s.shl"));
        const QString table = coupons ? QStringLiteral("Coupons") : QStringLiteral("\"Shopping List\"");
        if (coupons)
            writeCoupons(path, {QStringLiteral("Acme"), QStringLiteral("Acme"), QStringLiteral("Best")});
        else
            writeList(path, DataFileKind::ShoppingList, QStringLiteral("Shopping List"),
                      QStringLiteral("Item"), {QStringLiteral("Dairy"), QStringLiteral("Soap")});
        QCOMPARE(runShell(path, sql), QString());
        // The whole table as the window will find it, after the preparing statement. The same
        // query at the end shows that the failed command neither added nor changed a record.
        const QString before = runShell(path, QStringLiteral("SELECT * FROM %1").arg(table));
        f.openFile(QFileInfo(path).fileName(), coupons ? QStringLiteral("Coupon Database opened")
                                                       : QStringLiteral("Shopping List Database opened"));
        fullDisk::install();
        fullDisk::setFull(diskFull, true);
        // Makes room again even when a check fails and returns early; otherwise the tests that
        // follow would run on a disk that seems full.
        const auto notFull = qScopeGuard([] { fullDisk::setFull(false); });

        if (command == QLatin1String("save")) {
            f.dialogs.expectMessage(report);
            addCouponInForm(f);
            QVERIFY(f.widget<QPushButton>(QStringLiteral("cmdCSave"))->isEnabled()); // the entry stays
        } else if (command == QLatin1String("add item")) {
            // The entry field for items is on the second tab, which has to be in front before the
            // field can take the focus and the typing.
            f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(1);
            auto* item = f.widget<QComboBox>(QStringLiteral("dbcItem"));
            item->setFocus();
            QTest::keyClicks(item, QStringLiteral("Tea"));
            f.dialogs.expectMessage(report);
            f.click(QStringLiteral("cmdShoppingAdd"));
        } else {
            const QString title =
                coupons ? QStringLiteral("Import Coupons") : QStringLiteral("Import Shopping List");
            const QString counted = coupons ? QStringLiteral("2 coupons") : QStringLiteral("2 list items");
            // Both files are valid and hold two records, so nothing but the storing can fail. The
            // two coupons are alike on purpose of the count: repeats are counted as "2 coupons"
            // and not merged.
            writeFile(
                f.filePath(QStringLiteral("new.csv")),
                coupons
                    ? QByteArray("Brand,Product,Category,Value,Expiration,Quantity\r\n"
                                 "Acme,Soap,Bath,0.50,2027-01-31,1\r\nAcme,Soap,Bath,0.50,2027-01-31,1\r\n")
                    : QByteArray("Item\r\nTea\r\nMilk\r\n"));
            // The dialogs come in this order: the file, the progress of reading, the choice of
            // what to import, the progress of storing, and then the report. The import gets as far
            // as storing before it fails, and must leave none of the two records behind.
            f.dialogs.expectOpenFile(f.filePath(QStringLiteral("new.csv")));
            f.dialogs.expectProgress(QStringLiteral("Reading new.csv..."), title);
            f.dialogs.expectChoice(QStringLiteral("%1 of new.csv can be imported.").arg(counted), title,
                                   {QStringLiteral("Import ") + counted}, 0);
            f.dialogs.expectProgress(QStringLiteral("Storing %1...").arg(counted), title);
            f.dialogs.expectMessage(report);
            f.trigger(coupons ? QStringLiteral("mnuFileImportCsvCoupons")
                              : QStringLiteral("mnuFileImportCsvShopping"));
        }
        f.dialogs.verifyAllUsed();
        fullDisk::setFull(false);
        QCOMPARE(runShell(path, QStringLiteral("SELECT * FROM %1").arg(table)), before);
        // The counts in the window must match the file as well: three coupons or two items as
        // before, and 0 for the kind that is not open.
        QCOMPARE(f.window().state().numcoupons, coupons ? 3 : 0);
        QCOMPARE(f.window().state().numshopping, coupons ? 0 : 2);
    }

    void saveCopyTakesTheModeOfTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("sourceMode");
        // The source's mode with the bits of the mask removed. 0644 under 077 gives 0600, and 0600
        // under 022 stays 0600. Under 002 a new file could be 0664, but its source is 0644 and the
        // copy may not allow more, so it is 0644.
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 022 << 0644 << 0644;
        QTest::newRow("umask 077") << 077 << 0644 << 0600;
        QTest::newRow("umask 022, a private source") << 022 << 0600 << 0600;
        QTest::newRow("umask 002, a source others may read") << 002 << 0644 << 0644;
    }

    // A copy is a new file of the user's: the umask sets what others may do with it, and no one
    // may read it who may not read its source. A part a killed copy left beside it goes; one that
    // another copy is writing stays.
    void saveCopyTakesTheModeOfTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, sourceMode);
        QFETCH(int, mode);
        MainWindowFixture f;
        f.start();
        writeList(f.filePath(QStringLiteral("s.shl")), DataFileKind::ShoppingList,
                  QStringLiteral("Shopping List"), QStringLiteral("Item"),
                  {QStringLiteral("Dairy"), QStringLiteral("Soap"), QStringLiteral("Dairy ")});
        QCOMPARE(::chmod(QFile::encodeName(f.filePath(QStringLiteral("s.shl"))).constData(),
                         static_cast<mode_t>(sourceMode)),
                 0);
        f.openFile(QStringLiteral("s.shl"), QStringLiteral("Shopping List Database opened"));
        const QString target = f.filePath(QStringLiteral("backup.shl"));
        // Two parts for the same target: the first belongs to a copy still being written, the
        // second to one whose process is killed. The new copy has to tell them apart, and
        // partFiles at the end must name the first alone.
        const PartHolder writing(target);
        PartHolder killed(target);
        killed.kill();
        // Set after the files of the setup were made, so it acts on the copy and not on them. The
        // object limits the changed mask to this test.
        const UmaskScope umask(static_cast<mode_t>(mask));
        // Only one file is open, so the window does not ask which one to copy and the save form is
        // the first dialog.
        f.dialogs.expectSaveFile(target);
        f.dialogs.expectMessage(
            QStringLiteral("Copy saved.\rs.shl is copied to %1.").arg(QDir::toNativeSeparators(target)));
        f.trigger(QStringLiteral("mnuFileSaveCopy"));
        QCOMPARE(fileMode(target), mode);
        QCOMPARE(fileMode(f.filePath(QStringLiteral("s.shl"))), sourceMode);
        QCOMPARE(partFiles(f.filePath(QString())), QStringList{QFileInfo(writing.partName()).fileName()});
        verifyCopy(target, DataFileKind::ShoppingList);
    }

    // Save a Copy comes after the items of the original program, and needs an open file of any kind.
    void saveCopyFollowsTheFileMenuItems()
    {
        MainWindowFixture f;
        f.start();
        QAction* saveCopy = f.action(QStringLiteral("mnuFileSaveCopy"));
        QCOMPARE(saveCopy->text(), QStringLiteral("&Save a Copy..."));
        QStringList names;
        // Separators appear as "-" so that positions are counted with them. An item without an
        // object name gives an empty string.
        for (QAction* item : f.widget<QMenu>(QStringLiteral("mnuFile"))->actions())
            names.append(item->isSeparator() ? QStringLiteral("-") : item->objectName());
        const QStringList original{QStringLiteral("mnuFileNew"),
                                   QStringLiteral("mnuFileOpen"),
                                   QString(), // the Print submenu
                                   QStringLiteral("mnuFileGoShopping"),
                                   QStringLiteral("mnuFileExpCheck"),
                                   QStringLiteral("mnuFilePurge"),
                                   QStringLiteral("mnuFileExit")};
        for (int i = 0; i < original.size(); ++i) {
            // An empty entry marks a position whose name is not compared, but it still takes up
            // its place, so the items after it are checked at the right index. value() gives an
            // empty string past the end, so a menu that is too short fails the comparison and does
            // not crash.
            if (!original[i].isEmpty())
                QCOMPARE(names.value(i), original[i]);
        }
        QVERIFY(names.indexOf(QStringLiteral("mnuFileSaveCopy")) >
                names.indexOf(QStringLiteral("mnuFileExit")));
        // With no file open there is nothing to copy. A field list, the kind with no records to
        // browse, is enough to turn the item on.
        QVERIFY(!saveCopy->isEnabled());
        writeList(f.filePath(QStringLiteral("f.fld")), DataFileKind::FieldList, QStringLiteral("Brands"),
                  QStringLiteral("Brand"), {QStringLiteral("Acme")});
        f.openFile(QStringLiteral("f.fld"), QStringLiteral("Fields List Database Opened"));
        QVERIFY(saveCopy->isEnabled());
        f.dialogs.expectSaveFile(std::nullopt); // one file open: no choice; Cancel writes nothing
        f.trigger(QStringLiteral("mnuFileSaveCopy"));
        QVERIFY(partFiles(f.filePath(QString())).isEmpty());
    }
};

// Makes the application object, which widgets need, and runs the slots of the class. The moc
// output is included below because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestDataFiles)
#include "tst_data_files.moc"
