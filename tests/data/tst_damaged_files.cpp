#include "data/database.h"
#include "data/engine_error.h"
#include "data/recordset.h"
#include "engine_fixture.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QString shell(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// What SQLite itself says of a file and its log: the result of PRAGMA quick_check or
// integrity_check, run on a copy so that the file under test is not touched.
QString checkOfCopy(const QString& path, const QString& scratchDir, const char* check)
{
    const QString copy = scratchDir + QStringLiteral("/oracle.db");
    for (const QString& f : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        QFile::remove(f);
    QFile::copy(path, copy);
    QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QString result = QStringLiteral("error");
    if (sqlite3_prepare_v2(db, QByteArray("PRAGMA ") + check, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// A coupon file large enough to span several table and index pages.
void writeGoodCouponFile(const QString& path)
{
    auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
    for (int i = 0; i < 300; ++i) {
        addCoupon(*rs, {QStringLiteral("Brand %1").arg(i % 37), QStringLiteral("Product %1").arg(i),
                        QStringLiteral("Category %1").arg(i % 11)});
    }
}

// Changes a file as a program stopped before it closed the file would leave it: the change stands
// only in the log beside it and the log's index.
void changeWithoutClosing(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// A log left by another database, as a crash of another program would leave it.
QByteArray foreignLog(const QString& dir)
{
    const QString other = dir + QStringLiteral("/other.db");
    for (const QString& f : {other, other + QStringLiteral("-wal"), other + QStringLiteral("-shm")})
        QFile::remove(f);
    changeWithoutClosing(other, QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE notes (t); "
                                               "INSERT INTO notes VALUES ('x');"));
    return contentOf(other + QStringLiteral("-wal"));
}

// A field list file with 100 values in each pick list.
void writeFieldListFile(const QString& path)
{
    auto database = createDataFile(path, DataFileKind::FieldList);
    for (const TableDef& table : pickListTables()) {
        auto rs = database->openRecordset(table.name);
        for (int i = 1; i <= 100; ++i)
            addValue(*rs, table.fields[1].name, QStringLiteral("%1 %2").arg(table.name).arg(i));
    }
}

// A shopping list of the items ITEM1, ITEM2 ... stored in one go.
void writeShoppingList(const QString& path, int items)
{
    createDataFile(path, DataFileKind::ShoppingList)
        ->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO \"Shopping List\" (Item) SELECT 'ITEM' || i FROM n")
                .arg(items));
}

// Puts beside `path` the log, and with `index` the log's index too, of a shopping list of 1,000
// items whose program was stopped right after it added MILK: a log whose pages a quick check of a
// field list file takes for its own.
void putShoppingListLogBeside(const QString& path, const QString& scratchDir, bool index)
{
    const QString list = scratchDir + QStringLiteral("/trip.shl");
    for (const QString& f : {list, list + QStringLiteral("-wal"), list + QStringLiteral("-shm")})
        QFile::remove(f);
    writeShoppingList(list, 1000);
    changeWithoutClosing(list, QStringLiteral("INSERT INTO \"Shopping List\" (Item) VALUES ('MILK')"));
    QVERIFY(QFile::copy(list + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    if (index)
        QVERIFY(QFile::copy(list + QStringLiteral("-shm"), path + QStringLiteral("-shm")));
}

// A shopping list of 200 items whose index no longer finds ITEM12: only a full check, which
// compares each index with its table, sees it.
void damageTheIndex(const QString& path)
{
    writeShoppingList(path, 200);
    const int pageSize = shell(path, QStringLiteral("PRAGMA page_size")).toInt();
    const int root =
        shell(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Shopping Index'"))
            .toInt();
    QByteArray bytes = contentOf(path);
    const qsizetype at = bytes.indexOf("ITEM12", qsizetype(root - 1) * pageSize);
    QVERIFY(at >= 0 && at < qsizetype(root) * pageSize);
    bytes[at + 5] = 'Z';
    writeContent(path, bytes);
}

// The data file and the files SQLite keeps beside it, each "<missing>" when it is not there.
QByteArrayList filesOf(const QString& path)
{
    QByteArrayList files;
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        files.append(contentOf(path + QLatin1String(side)));
    return files;
}

// Makes a file refuse to be written to, by root too; false where that cannot be done here.
bool protect(const QString& path, bool on)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, on ? QFileDevice::ReadOwner
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QProcess::execute(QStringLiteral("chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), path}) == 0;
}

QString logRefusal(const QString& logName)
{
    return QStringLiteral("The log file %1 beside the file does not belong to it; taking it in would damage "
                          "the file. Move the log file elsewhere to open the file without it.")
        .arg(logName);
}

// Coupons enough for a check that takes a while.
void writeLargeCouponFile(const QString& path, int coupons)
{
    createDataFile(path, DataFileKind::Coupon)
        ->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity) "
                           "SELECT 'Brand ' || (i % 50), 'Product ' || (i % 700), 'Category ' || (i % 9), "
                           "5000, '2027-06-30 00:00:00', 1 FROM n")
                .arg(coupons));
}

struct OpenResult
{
    int error = 0;
    QString description;
};

OpenResult tryOpen(const QString& path)
{
    try {
        Database::open(path);
    } catch (const EngineError& error) {
        return {error.number(), error.description()};
    }
    return {};
}

} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Makes `file` a data file with the damage named.
    void damageFile(const QString& damage, const QString& file)
    {
        const QString id = QString::number(Database::applicationId);
        if (damage == QLatin1String("columns")) {
            QVERIFY(
                shell(file,
                      QStringLiteral("PRAGMA application_id = %1; CREATE TABLE Coupons (x, y, z)").arg(id))
                    .isEmpty());
        } else if (damage == QLatin1String("empty of ours")) {
            QVERIFY(shell(file, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                                    .arg(id)
                                    .arg(Database::formatVersion))
                        .isEmpty());
            QCOMPARE(shell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        } else if (damage == QLatin1String("index")) {
            damageTheIndex(file);
            QCOMPARE(checkOfCopy(file, m_dir.path(), "quick_check"), QStringLiteral("ok"));
        } else if (damage.startsWith(QLatin1String("shopping log"))) {
            writeFieldListFile(file);
            putShoppingListLogBeside(file, m_dir.path(), damage == QLatin1String("shopping log"));
            QCOMPARE(checkOfCopy(file, m_dir.path(), "quick_check"), QStringLiteral("ok"));
        } else if (damage == QLatin1String("empty with log")) {
            writeContent(file, QByteArray());
            writeContent(file + QStringLiteral("-wal"), foreignLog(m_dir.path()));
        } else {
            writeGoodCouponFile(file);
            QByteArray bytes = contentOf(file);
            if (damage == QLatin1String("page"))
                bytes.replace(4096 + 8, 4000, QByteArray(4000, '\x7f'));
            else if (damage == QLatin1String("truncated"))
                bytes.truncate(bytes.size() / 2);
            writeContent(file, bytes);
            if (damage == QLatin1String("trigger"))
                shell(file, QStringLiteral("CREATE TRIGGER t AFTER INSERT ON Coupons BEGIN SELECT 1; END"));
            else if (damage == QLatin1String("two kinds"))
                shell(file, createTableStatements(shoppingListTable()).join(QLatin1Char(';')));
            else if (damage == QLatin1String("newer"))
                shell(file, QStringLiteral("PRAGMA user_version = %1").arg(Database::formatVersion + 1));
            else if (damage == QLatin1String("foreign log"))
                writeContent(file + QStringLiteral("-wal"), foreignLog(m_dir.path()));
            else if (damage == QLatin1String("unwritable log")) {
                changeWithoutClosing(file,
                                     QStringLiteral("UPDATE Coupons SET Brand = 'Changed' WHERE ID = 1"));
                QVERIFY(QFile::remove(file + QStringLiteral("-shm")));
            }
        }
    }

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void refusedFilesStayAsTheyWere_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("description");
        const QString damaged = QStringLiteral("The file is damaged.");
        const QString notOurs = EngineError::notOurDatabase().description();
        QTest::newRow("overwritten page") << "page" << 3049 << damaged;
        QTest::newRow("truncated") << "truncated" << 3049 << damaged;
        QTest::newRow("our mark, other columns") << "columns" << 3343 << notOurs;
        QTest::newRow("our mark, a trigger added") << "trigger" << 3343 << notOurs;
        QTest::newRow("our mark, tables of two kinds") << "two kinds" << 3343 << notOurs;
        QTest::newRow("newer format")
            << "newer" << 3343 << QStringLiteral("The file was made by a newer version of Snipkeeper.");
        QTest::newRow("foreign log beside a good file")
            << "foreign log" << 3343 << logRefusal(QStringLiteral("foreign log beside a good file.cpn-wal"));
        QTest::newRow("an index that no longer matches its table") << "index" << 3049 << damaged;
        QTest::newRow("a shopping list's log beside a field list")
            << "shopping log" << 3343
            << logRefusal(QStringLiteral("a shopping list's log beside a field list.cpn-wal"));
        QTest::newRow("the same log without its index")
            << "shopping log alone" << 3343
            << logRefusal(QStringLiteral("the same log without its index.cpn-wal"));
        QTest::newRow("a log beside an empty file") << "empty with log" << 3343 << notOurs;
    }

    void refusedFilesStayAsTheyWere()
    {
        QFETCH(QString, damage);
        QFETCH(int, error);
        QFETCH(QString, description);
        const QString file = path(QTest::currentDataTag() + QStringLiteral(".cpn"));
        damageFile(damage, file);
        const QByteArrayList before = filesOf(file);
        const OpenResult result = tryOpen(file);
        QCOMPARE(result.error, error);
        QCOMPARE(result.description, description);
        QCOMPARE(filesOf(file), before);
    }

    // A log that belongs to the file, as a program stopped before it closed the file leaves it, is
    // taken in: with its index, without it, and when the program was stopped while it made the file.
    void ownLogIsTakenIn_data()
    {
        QTest::addColumn<bool>("index");
        QTest::addColumn<bool>("madeByTheStoppedProgram");
        QTest::newRow("with its index") << true << false;
        QTest::newRow("without its index") << false << false;
        QTest::newRow("while the file was made") << true << true;
    }

    void ownLogIsTakenIn()
    {
        QFETCH(bool, index);
        QFETCH(bool, madeByTheStoppedProgram);
        const QString file = path(QTest::currentDataTag() + QStringLiteral(".cpn"));
        QString change = QStringLiteral("INSERT INTO Coupons (Brand, Product, Category, Value, Expiration) "
                                        "VALUES ('Kept', 'Soap', 'Soap', 5000, '2027-06-30 00:00:00');");
        if (madeByTheStoppedProgram) {
            Database::create(file); // our mark, no tables yet
            change.prepend(createTableStatements(couponsTable()).join(QLatin1Char(';')) + QLatin1Char(';'));
        } else {
            writeGoodCouponFile(file);
        }
        changeWithoutClosing(file, change);
        if (!index)
            QVERIFY(QFile::remove(file + QStringLiteral("-shm")));
        {
            auto rs = Database::open(file)->openRecordset(QStringLiteral("Coupons"));
            rs->MoveLast();
            QCOMPARE(rs->value(QStringLiteral("Brand")).toString(), QStringLiteral("Kept"));
        }
        QCOMPARE(shell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(shell(file, QStringLiteral("SELECT count(*) FROM Coupons WHERE Brand = 'Kept'")),
                 QStringLiteral("1"));
    }

    // Through the real window: the file is refused and, once the window has closed, it and the
    // files beside it are byte for byte as they were.
    void refusedThroughTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        const QString unable = QStringLiteral("Unable to open file.\r");
        QTest::newRow("a shopping list's log beside a field list")
            << "fields.fld"
            << "shopping log" << unable + logRefusal(QStringLiteral("fields.fld-wal"));
        QTest::newRow("the same log without its index")
            << "fields.fld"
            << "shopping log alone" << unable + logRefusal(QStringLiteral("fields.fld-wal"));
        QTest::newRow("its own log, which cannot be written to")
            << "coupons.cpn"
            << "unwritable log"
            << unable +
                   QStringLiteral("coupons.cpn-wal, which Snipkeeper keeps beside the data file while it "
                                  "is open, cannot be written to.");
        QTest::newRow("our mark, no tables, rollback journal")
            << "empty.cpn"
            << "empty of ours"
            << QStringLiteral(
                   "Error loading file:\r\n3078\r\nThe table 'Coupons' was not found in the file.");
    }

    void refusedThroughTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString file = f.filePath(name);
        damageFile(damage, file);
        const bool unwritable = damage == QLatin1String("unwritable log");
        if (unwritable && !protect(file + QStringLiteral("-wal"), true))
            QSKIP("no file can be made unwritable here");
        auto unprotect = qScopeGuard([&] {
            if (unwritable)
                protect(file + QStringLiteral("-wal"), false);
        });
        const QByteArrayList before = filesOf(file);
        f.openFile(name, message);
        QVERIFY(!window.state().GotCFile && !window.state().GotFields);
        f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                 QStringLiteral("Exit Snipkeeper?"), true);
        window.close();
        QCOMPARE(filesOf(file), before);
    }

    // The check of a large file shows a progress display until it ends; a file checked in a
    // moment shows none.
    void longCheckShowsProgress()
    {
        MainWindowFixture f;
        f.start();
        writeGoodCouponFile(f.filePath(QStringLiteral("small.cpn")));
        writeLargeCouponFile(f.filePath(QStringLiteral("large.cpn")), 20000);
        f.openFile(QStringLiteral("small.cpn"), QStringLiteral("Coupon Database opened"));
        QVERIFY(f.dialogs.busyShown().isEmpty());
        f.openFile(QStringLiteral("large.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(f.dialogs.busyShown().size(), 1);
        const ScriptedDialogs::BusyShown shown = f.dialogs.busyShown().first();
        QCOMPARE(shown.text, QStringLiteral("Checking large.cpn ..."));
        QVERIFY2(shown.advances >= 2, qPrintable(QString::number(shown.advances)));
        // gone before "Coupon Database opened", the last prompt
        QCOMPARE(shown.promptsWhenGone, f.dialogs.prompts().size() - 1);
    }

    // Random damage to a real file: whatever SQLite's full check finds damaged is refused and left
    // byte for byte as it was; what is opened takes an edit and stays intact.
    void randomDamage()
    {
        const QString good = path(QStringLiteral("good.cpn"));
        writeGoodCouponFile(good);
        const QByteArray original = contentOf(good);
        QRandomGenerator random(20261220);
        int refused = 0;
        for (int variant = 0; variant < 300; ++variant) {
            QByteArray bytes = original;
            const int runs = 1 + random.bounded(4);
            for (int r = 0; r < runs; ++r) {
                const int at = random.bounded(static_cast<int>(bytes.size()));
                const int length = 1 + random.bounded(24);
                for (int i = at; i < qMin(at + length, static_cast<int>(bytes.size())); ++i)
                    bytes[i] = static_cast<char>(random.bounded(256));
            }
            if (random.bounded(10) == 0)
                bytes.truncate(random.bounded(static_cast<int>(bytes.size())));
            const QString file = path(QStringLiteral("variant%1.cpn").arg(variant));
            writeContent(file, bytes);
            const bool intact = checkOfCopy(file, m_dir.path(), "integrity_check") == QLatin1String("ok");
            const OpenResult result = tryOpen(file);
            const QString tag = QStringLiteral("variant %1: error %2").arg(variant).arg(result.error);
            if (result.error != 0) {
                ++refused;
                QVERIFY2(contentOf(file) == bytes, qPrintable(tag));
                QVERIFY2(!QFile::exists(file + QStringLiteral("-wal")), qPrintable(tag));
                QVERIFY2(!QFile::exists(file + QStringLiteral("-shm")), qPrintable(tag));
                continue;
            }
            QVERIFY2(intact, qPrintable(tag + QStringLiteral(": opened a file SQLite finds damaged")));
            // What is opened takes an edit and stays intact.
            try {
                auto rs = Database::open(file)->openRecordset(QStringLiteral("Coupons"));
                addCoupon(*rs, {QStringLiteral("New"), QStringLiteral("Coupon"), QStringLiteral("Dairy")});
            } catch (const EngineError& error) {
                QFAIL(qPrintable(tag + QStringLiteral(": opened, then failed: ") + error.what()));
            }
            QVERIFY2(checkOfCopy(file, m_dir.path(), "integrity_check") == QLatin1String("ok"),
                     qPrintable(tag));
        }
        QVERIFY2(refused > 0, "no variant was damaged enough to be refused");
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
