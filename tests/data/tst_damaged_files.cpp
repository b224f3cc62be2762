#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/recordset.h"
#include "engine_fixture.h"
#include "platform/file_system.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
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

// Runs `sql` on the file with SQLite's guard of its own names and its schema turned off, as
// another program may put objects into a file: SQLite loads each of them, whatever its name.
void writeIntoSchema(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, ("PRAGMA writable_schema = ON; " + sql).toUtf8().constData(), nullptr,
                                nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(sql + QStringLiteral(": ") + message));
}

// Whether some process holds a lock on the bytes SQLite locks in a database file (from the
// pending byte on), as another process sees them: a child process asks with F_GETLK.
bool lockedForOtherProcesses(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock probe
        {
        };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000;
        probe.l_len = 512;
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// What stands under a side file's name, read without opening anything but a regular file: a pipe
// is never opened.
QByteArray sideFileState(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymbolicLink())
        return "link to " + QFile::encodeName(info.symLinkTarget());
    if (!info.exists())
        return "<missing>";
    if (info.isDir())
        return "folder";
    if (!info.isFile())
        return "not a file";
    return contentOf(path);
}

// The data file and what stands beside it under the names of its side files.
QByteArrayList filesAndSideFilesOf(const QString& path)
{
    QByteArrayList files{contentOf(path)};
    for (const char* side : {"-wal", "-shm", "-journal"})
        files.append(sideFileState(path + QLatin1String(side)));
    return files;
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
    const int pageSize = sqliteShell(path, QStringLiteral("PRAGMA page_size")).toInt();
    const int root =
        sqliteShell(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Shopping Index'"))
            .toInt();
    QByteArray bytes = contentOf(path);
    const qsizetype at = bytes.indexOf("ITEM12", qsizetype(root - 1) * pageSize);
    QVERIFY(at >= 0 && at < qsizetype(root) * pageSize);
    bytes[at + 5] = 'Z';
    writeContent(path, bytes);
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

// A damaged copy of a good file: its bytes, the side files SQLite keeps beside it, and which of
// them (by ending, "" for the file itself) cannot be written to.
struct Variant
{
    QByteArray file;
    std::optional<QByteArray> log;
    std::optional<QByteArray> logIndex;
    QStringList unwritable;
};

void writeVariant(const Variant& variant, const QString& path)
{
    writeContent(path, variant.file);
    if (variant.log)
        writeContent(path + QStringLiteral("-wal"), *variant.log);
    if (variant.logIndex)
        writeContent(path + QStringLiteral("-shm"), *variant.logIndex);
    for (const QString& side : variant.unwritable)
        protect(path + side, true);
}

// Removes a variant written at `path`, with whatever SQLite left beside it.
void removeVariant(const QString& path)
{
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(side);
        const QFileInfo info(file);
        if (info.exists() && !info.isWritable())
            protect(file, false);
        QFile::remove(file);
    }
}

// A file of each kind made by the program, closed and complete: records enough for many pages,
// values that repeat and collide in letter case, and the gaps deleted records leave.
struct GoodFile
{
    QString name;
    DataFileKind kind;
    QByteArray bytes;
    int pageSize = 0;
    QList<int> indexRoots; // the first page of each index
};

void makeGoodCoupons(Database& database)
{
    auto rs = database.openRecordset(QStringLiteral("Coupons"));
    const QStringList brands{QStringLiteral("Acme"), QStringLiteral("ACME"), QStringLiteral("Café Noir"),
                             QStringLiteral("CAFÉ NOIR"), QStringLiteral("Sunny Acres Farms")};
    const QStringList categories{QStringLiteral("Dairy"), QStringLiteral("dairy"), QStringLiteral("Cereal"),
                                 QStringLiteral("Baby's Food"), QStringLiteral("Soap")};
    const QVariantList locations{QVariant(), QString(), QStringLiteral("Drawer"), QStringLiteral("drawer")};
    for (int i = 0; i < 4000; ++i) {
        CouponRow c{i % 7 == 0 ? brands[i % 5] : QStringLiteral("Brand %1").arg(i % 37),
                    QStringLiteral("Product %1").arg(i % 250), categories[i % 5]};
        c.value = 0.25 * (1 + i % 8);
        c.expiration = QStringLiteral("%1/15/%2").arg(1 + i % 12).arg(2026 + i % 3);
        c.location = locations[i % 4];
        c.inUse = i % 4 == 0;
        c.quantity = 1 + i % 3;
        c.comments = i % 9 == 0 ? QVariant(QString(75, QLatin1Char('c'))) : QVariant();
        addCoupon(*rs, c);
    }
    database.execute(QStringLiteral("DELETE FROM Coupons WHERE ID % 13 = 0"));
}

void makeGoodShoppingList(Database& database)
{
    auto rs = database.openRecordset(QStringLiteral("Shopping List"));
    for (int i = 0; i < 1500; ++i)
        addValue(*rs, QStringLiteral("Item"),
                 i % 50 == 0 ? QStringLiteral("Crème %1").arg(i) : QStringLiteral("Item %1").arg(i));
    database.execute(QStringLiteral("DELETE FROM \"Shopping List\" WHERE \"Item#\" % 11 = 0"));
}

void makeGoodFieldList(Database& database)
{
    for (const TableDef& table : pickListTables()) {
        auto rs = database.openRecordset(table.name);
        for (int i = 0; i < 300; ++i)
            addValue(*rs, table.fields[1].name, QStringLiteral("%1 %2").arg(table.name).arg(i));
    }
}

GoodFile makeGoodFile(const QString& path, DataFileKind kind)
{
    {
        auto database = createDataFile(path, kind);
        if (kind == DataFileKind::Coupon)
            makeGoodCoupons(*database);
        else if (kind == DataFileKind::ShoppingList)
            makeGoodShoppingList(*database);
        else
            makeGoodFieldList(*database);
        database->close();
    }
    GoodFile good{QFileInfo(path).fileName(), kind, contentOf(path)};
    good.pageSize = sqliteShell(path, QStringLiteral("PRAGMA page_size")).toInt();
    for (const QString& root :
         sqliteShell(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index'"))
             .split('\n'))
        good.indexRoots.append(root.toInt());
    return good;
}

int pageCount(const GoodFile& good)
{
    return static_cast<int>(good.bytes.size() / good.pageSize);
}

// Pages count from 1, as SQLite counts them.
qsizetype pageStart(const GoodFile& good, int page)
{
    return qsizetype(page - 1) * good.pageSize;
}

int randomPage(const GoodFile& good, QRandomGenerator& random)
{
    return 1 + random.bounded(pageCount(good));
}

// Where in a page its cells may be damaged: past the file header on the first page.
qsizetype randomOffsetInPage(const GoodFile& good, int page, QRandomGenerator& random)
{
    const int from = page == 1 ? 100 : 0;
    return pageStart(good, page) + from + random.bounded(good.pageSize - from);
}

// A place in the cells of a page of a tree (keys, records, child pages), from the start of the
// cell content area that the page's header names to the page's end.
qsizetype randomOffsetInCells(const GoodFile& good, int page, QRandomGenerator& random)
{
    const qsizetype header = pageStart(good, page) + (page == 1 ? 100 : 0);
    const int contentStart =
        (static_cast<uchar>(good.bytes[header + 5]) << 8) | static_cast<uchar>(good.bytes[header + 6]);
    const int from = contentStart == 0 ? good.pageSize : contentStart;
    return pageStart(good, page) + from + random.bounded(qMax(1, good.pageSize - from));
}

// A change in the tables of the kind, by SQL; `n` makes each change its own.
QString changeOf(DataFileKind kind, int n)
{
    switch (kind) {
    case DataFileKind::Coupon:
        return QStringLiteral(
                   "UPDATE Coupons SET Brand = 'Changed %1', \"In Use\" = 1 - \"In Use\" WHERE ID % 17 "
                   "= %2; DELETE FROM Coupons WHERE ID BETWEEN %3 AND %4;")
            .arg(n)
            .arg(n % 17)
            .arg(100 * (n % 30) + 1)
            .arg(100 * (n % 30) + 40);
    case DataFileKind::ShoppingList:
        return QStringLiteral("UPDATE \"Shopping List\" SET Item = Item || ' %1' WHERE \"Item#\" % 7 = %2; "
                              "DELETE FROM \"Shopping List\" WHERE \"Item#\" BETWEEN %3 AND %4;")
            .arg(n)
            .arg(n % 7)
            .arg(40 * (n % 30) + 1)
            .arg(40 * (n % 30) + 30);
    default:
        return QStringLiteral("UPDATE Brands SET Brand = Brand || ' %1' WHERE ID % 5 = %2; DELETE FROM "
                              "Locations WHERE ID BETWEEN %3 AND %4;")
            .arg(n)
            .arg(n % 5)
            .arg(10 * (n % 25) + 1)
            .arg(10 * (n % 25) + 20);
    }
}

// Adds `count` records to the first table of the kind, by SQL.
QString otherRecords(DataFileKind kind, int count)
{
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
            .arg(count);
    switch (kind) {
    case DataFileKind::Coupon:
        return numbers +
               QStringLiteral("INSERT INTO Coupons (Brand, Product, Category, Value, Expiration) SELECT "
                              "'Other ' || i, 'Tea', 'Tea', 5000, '2027-01-01 00:00:00' FROM n");
    case DataFileKind::ShoppingList:
        return numbers + QStringLiteral("INSERT INTO \"Shopping List\" (Item) SELECT 'Other ' || i FROM n");
    default:
        return numbers + QStringLiteral("INSERT INTO Brands (Brand) SELECT 'Other ' || i FROM n");
    }
}

// Writes `good` to `path`, runs `change` on it without closing (the change then stands only in
// the log), and returns the file with its log and the log's index.
Variant changedWithoutClosing(const QByteArray& bytes, const QString& path, const QString& change)
{
    removeVariant(path);
    writeContent(path, bytes);
    changeWithoutClosing(path, change);
    return {contentOf(path), contentOf(path + QStringLiteral("-wal")),
            contentOf(path + QStringLiteral("-shm"))};
}

// `good` with `change` taken into the file, closed and complete.
QByteArray changedAndClosed(const QByteArray& bytes, const QString& path, const QString& change)
{
    removeVariant(path);
    writeContent(path, bytes);
    const QString result = sqliteShell(path, change);
    return result.isEmpty() ? contentOf(path) : QByteArray();
}

// Runs SQL on a copy of the file through the C API, as another program might change it.
QByteArray alteredCopy(const QByteArray& bytes, const QString& path, const QString& sql)
{
    removeVariant(path);
    writeContent(path, bytes);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        qWarning("%s: %s", qPrintable(sql), error);
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? contentOf(path) : QByteArray();
}

// The SQL that gives a table of the kind other columns, another index or another name: the file
// stays intact and holds our mark.
QString wrongColumns(const GoodFile& good, QRandomGenerator& random)
{
    const std::vector<TableDef> tables = tablesOfKind(good.kind);
    const TableDef& table = tables[static_cast<size_t>(random.bounded(static_cast<int>(tables.size())))];
    const QString name = quotedIdentifier(table.name);
    const QString lastField = quotedIdentifier(table.fields.back().name);
    const QString valueField = quotedIdentifier(table.fields[1].name);
    // The table made again from changed statements, its records copied over.
    const auto rebuilt = [&](const QString& from, const QString& to) {
        QStringList statements = createTableStatements(table);
        statements[0].replace(statements[0].indexOf(from), from.size(), to);
        statements[0].replace(QStringLiteral("CREATE TABLE %1").arg(name),
                              QStringLiteral("CREATE TABLE \"rebuilt\""));
        return QStringLiteral(
                   "PRAGMA foreign_keys = OFF; BEGIN; %1; INSERT INTO \"rebuilt\" SELECT * FROM %2; "
                   "DROP TABLE %2; ALTER TABLE \"rebuilt\" RENAME TO %2; %3; COMMIT;")
            .arg(statements[0], name, statements.mid(1).join(QLatin1Char(';')));
    };
    switch (random.bounded(9)) {
    case 0:
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN \"Extra\" TEXT").arg(name);
    case 1: // an indexed field goes with its index
        return QStringLiteral("%3 ALTER TABLE %1 DROP COLUMN %2")
            .arg(name, lastField,
                 table.indexes.front().fields.contains(table.fields.back().name)
                     ? QStringLiteral("DROP INDEX %1;").arg(quotedIdentifier(table.indexes.front().name))
                     : QString());
    case 2:
        return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO \"Renamed\"").arg(name, lastField);
    case 3:
        return QStringLiteral("ALTER TABLE %1 RENAME TO \"Renamed\"").arg(name);
    case 4:
        return QStringLiteral("DROP INDEX %1").arg(quotedIdentifier(table.indexes.front().name));
    case 5:
        return QStringLiteral("CREATE INDEX \"Extra Index\" ON %1 (%2)").arg(name, lastField);
    case 6:
        return rebuilt(QStringLiteral(" NOT NULL"), QString());
    case 7:
        return rebuilt(QStringLiteral(" COLLATE NOCASE"), QString());
    default:
        return QStringLiteral("CREATE TABLE \"Extra\" (ID INTEGER PRIMARY KEY, %1 TEXT)").arg(valueField);
    }
}

// SQL that stores text, a blob or a fraction in number fields of a few coupons, past the fields'
// rules as another program may.
QString textInNumbers(QRandomGenerator& random)
{
    const QStringList fields{QStringLiteral("Value"), QStringLiteral("Expiration"),
                             QStringLiteral("Quantity"), QStringLiteral("\"In Use\"")};
    const QStringList values{QStringLiteral("'abc'"),  QStringLiteral("''"),
                             QStringLiteral("' 12'"),  QStringLiteral("'1,5'"),
                             QStringLiteral("'0x10'"), QStringLiteral("'9e999'"),
                             QStringLiteral("'é'"),    QStringLiteral("x'00ff'"),
                             QStringLiteral("1.5"),    QStringLiteral("'2027-02-30 00:00:00'"),
                             QStringLiteral("-1e300")};
    QString sql = QStringLiteral("PRAGMA ignore_check_constraints = 1;");
    const int changes = 1 + random.bounded(3);
    for (int i = 0; i < changes; ++i)
        sql += QStringLiteral("UPDATE Coupons SET %1 = %2 WHERE ID IN (%3, %4);")
                   .arg(fields[random.bounded(static_cast<int>(fields.size()))],
                        values[random.bounded(static_cast<int>(values.size()))])
                   .arg(1 + random.bounded(4000))
                   .arg(1 + random.bounded(4000));
    return sql;
}

// The text field an edit changes in each kind, in the first table of the kind.
QString editedField(DataFileKind kind)
{
    return kind == DataFileKind::Coupon         ? QStringLiteral("Brand")
           : kind == DataFileKind::ShoppingList ? QStringLiteral("Item")
                                                : pickListTables().front().fields[1].name;
}

QString integrityOf(sqlite3* connection)
{
    sqlite3_stmt* statement = nullptr;
    QString result = QStringLiteral("error");
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return result;
}

qint64 storedCount(Database& database, const QString& table)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "SELECT count(*) FROM " + quotedIdentifier(table).toUtf8();
    qint64 count = -1;
    if (sqlite3_prepare_v2(database.connection(), sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// Reads every record of the recordset, field by field, from the first to the last; returns
// how many it read.
qint64 walk(Recordset& rs)
{
    qint64 read = 0;
    if (rs.bof() && rs.eof())
        return 0;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        for (const FieldDef& field : rs.table().fields)
            rs.value(field.name);
        ++read;
    }
    return read;
}

// One edit of a record, as the entry form stores it: a text field of a record chosen by `seed`,
// or a new record in an empty table.
void editOne(Recordset& rs, DataFileKind kind, int seed)
{
    const QString field = editedField(kind);
    const QString text = QStringLiteral("Edited %1").arg(seed);
    if (rs.RecordCount() == 0) {
        if (kind == DataFileKind::Coupon)
            addCoupon(rs, {text, QStringLiteral("Soap"), QStringLiteral("Soap")});
        else
            addValue(rs, field, text);
        return;
    }
    rs.moveTo(seed % rs.RecordCount());
    rs.Edit();
    rs.setValue(field, text);
    rs.Update();
}

// Ends the test program, naming what it was doing, should one piece of work not end in time: an
// opening that hangs fails the run rather than stalling it.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void start(const QString& what)
    {
        const std::lock_guard lock(m_mutex);
        m_what = what.toUtf8();
        m_since = std::chrono::steady_clock::now();
    }
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_what.clear();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (!m_what.isEmpty() && std::chrono::steady_clock::now() - m_since > m_limit) {
                std::fprintf(stderr, "Hung for %lld s: %s\n", static_cast<long long>(m_limit.count()),
                             m_what.constData());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QByteArray m_what;
    std::chrono::steady_clock::time_point m_since;
    std::thread m_thread;
};

// How opening went: refused with the error's number and description, or opened.
struct Opening
{
    int error = 0;
    QString description;
    QStringList failures;
};

// Opens a variant as File > Open does, and checks what follows: a refused file left byte for
// byte as it was with the files beside it; an opened one intact by SQLite's own check before
// the opening, every record read through the recordset, intact after one edit and after closing.
Opening openAndCheck(const QString& path, DataFileKind kind, const QString& scratch, int seed)
{
    Opening opening;
    const QByteArrayList before = filesOf(path);
    const bool intact = checkOfCopy(path, scratch, "integrity_check") == QLatin1String("ok");
    std::shared_ptr<Database> database;
    try {
        database = Database::open(path);
    } catch (const EngineError& error) {
        opening.error = error.number();
        opening.description = error.description();
        if (filesOf(path) != before)
            opening.failures.append(QStringLiteral("refused with %1, but changed").arg(error.number()));
        return opening;
    }
    if (!intact)
        opening.failures.append(QStringLiteral("opened a file SQLite finds damaged"));
    try {
        std::vector<std::unique_ptr<Recordset>> tables;
        for (const TableDef& table : tablesOfKind(kind)) {
            tables.push_back(database->openRecordset(table.name));
            const qint64 read = walk(*tables.back());
            const qint64 stored = storedCount(*database, table.name);
            if (read != stored)
                opening.failures.append(
                    QStringLiteral("read %1 of the %2 records of %3").arg(read).arg(stored).arg(table.name));
        }
        editOne(*tables.front(), kind, seed);
        const QString afterEdit = integrityOf(database->connection());
        if (afterEdit != QLatin1String("ok"))
            opening.failures.append(QStringLiteral("after an edit: ") + afterEdit);
        tables.clear();
        if (database->close() != Database::Closed::Complete)
            opening.failures.append(QStringLiteral("not closed completely"));
    } catch (const EngineError& error) {
        opening.failures.append(
            QStringLiteral("opened, then failed: %1 %2").arg(error.number()).arg(error.description()));
    }
    database.reset();
    if (const QString afterClosing = checkOfCopy(path, scratch, "integrity_check");
        afterClosing != QLatin1String("ok"))
        opening.failures.append(QStringLiteral("after closing: ") + afterClosing);
    return opening;
}

QString openedMessage(DataFileKind kind)
{
    return kind == DataFileKind::Coupon         ? QStringLiteral("Coupon Database opened")
           : kind == DataFileKind::ShoppingList ? QStringLiteral("Shopping List Database opened")
                                                : QStringLiteral("Fields List Database Opened");
}

// The recordsets the window bound for a file of the kind.
std::vector<Recordset*> boundRecordsets(frmMain& window, DataFileKind kind)
{
    DataSources& data = window.data();
    if (kind == DataFileKind::Coupon)
        return {&data.datcoupons.records()};
    if (kind == DataFileKind::ShoppingList)
        return {&data.datShopping.records()};
    std::vector<Recordset*> lists;
    for (DataSource* source : data.pickLists())
        lists.push_back(&source->records());
    return lists;
}

} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The good files the variants are made from, one of each kind.
    std::map<QString, GoodFile> m_good;

    QString scratch(const QString& name) const { return path(QStringLiteral("scratch/") + name); }

    // The `n`th variant of `good` with the damage named.
    Variant damaged(const QString& damage, const GoodFile& good, int n, QRandomGenerator& random)
    {
        Variant variant{good.bytes};
        QByteArray& bytes = variant.file;
        const QString work = scratch(good.name);
        if (damage == QLatin1String("truncation")) {
            const int page = randomPage(good, random) - 1;
            const qsizetype sizes[] = {0, random.bounded(100), pageStart(good, page + 1),
                                       pageStart(good, page + 1) + 1 + random.bounded(good.pageSize - 1)};
            bytes.truncate(qMax<qsizetype>(0, qMin(sizes[n % 4], bytes.size() - 1)));
        } else if (damage == QLatin1String("byte flips in pages")) {
            for (int p = 1 + random.bounded(3); p > 0; --p) {
                const int page = randomPage(good, random);
                for (int b = 1 + random.bounded(8); b > 0; --b)
                    bytes[randomOffsetInPage(good, page, random)] ^=
                        static_cast<char>(1 + random.bounded(255));
            }
        } else if (damage == QLatin1String("zeroed pages")) {
            for (int p = 1 + random.bounded(2); p > 0; --p)
                bytes.replace(pageStart(good, randomPage(good, random)), good.pageSize,
                              QByteArray(good.pageSize, 0));
        } else if (damage == QLatin1String("swapped pages")) {
            const int first = randomPage(good, random);
            int second = randomPage(good, random);
            if (second == first)
                second = first % pageCount(good) + 1;
            const QByteArray firstPage = bytes.mid(pageStart(good, first), good.pageSize);
            bytes.replace(pageStart(good, first), good.pageSize,
                          bytes.mid(pageStart(good, second), good.pageSize));
            bytes.replace(pageStart(good, second), good.pageSize, firstPage);
        } else if (damage == QLatin1String("damaged index pages")) {
            const int root = good.indexRoots[random.bounded(static_cast<int>(good.indexRoots.size()))];
            // A bit of a letter, which only a comparison of the index with its table sees, or a byte.
            const bool letter = n % 2 == 0;
            for (int b = 1 + random.bounded(3); b > 0; --b)
                bytes[randomOffsetInCells(good, root, random)] ^=
                    letter ? static_cast<char>(1) : static_cast<char>(1 + random.bounded(255));
        } else if (damage == QLatin1String("another file's log")) {
            Variant other;
            switch (n % 3) {
            case 0: // another program's database
                other.log = foreignLog(path(QStringLiteral("scratch")));
                break;
            case 1: { // a file of ours of another kind
                const QString names[] = {QStringLiteral("trip.shl"), QStringLiteral("fields.fld"),
                                         QStringLiteral("coupons.cpn")};
                const GoodFile& another = m_good.at(names[static_cast<int>(good.kind) - 1]);
                other =
                    changedWithoutClosing(another.bytes, scratch(QStringLiteral("another ") + another.name),
                                          changeOf(another.kind, n));
                break;
            }
            default: { // another file of the same kind, with records of its own
                const QString name = scratch(QStringLiteral("same kind ") + good.name);
                removeVariant(name);
                createDataFile(name, good.kind)->close();
                const QByteArray another =
                    changedAndClosed(contentOf(name), name, otherRecords(good.kind, 50 + 90 * n));
                other = changedWithoutClosing(another, name, changeOf(good.kind, n));
            }
            }
            variant.log = other.log;
            if (n % 2 == 1)
                variant.logIndex = other.logIndex;
        } else if (damage == QLatin1String("an older copy's log")) {
            // The log of an older copy of the file beside the newer one, or the newer one's log
            // beside an older copy put back.
            const QByteArray newer = changedAndClosed(good.bytes, work, changeOf(good.kind, n + 100));
            const Variant log =
                changedWithoutClosing(n % 2 == 0 ? good.bytes : newer, work, changeOf(good.kind, n));
            variant.file = n % 2 == 0 ? newer : good.bytes;
            variant.log = log.log;
            if (n % 4 < 2)
                variant.logIndex = log.logIndex;
        } else if (damage == QLatin1String("unwritable side files")) {
            const QStringList sides[] = {{QString()},
                                         {QStringLiteral("-wal")},
                                         {QStringLiteral("-shm")},
                                         {QStringLiteral("-wal"), QStringLiteral("-shm")}};
            variant.unwritable = sides[n % 4];
            if (n % 4 != 0)
                variant = changedWithoutClosing(good.bytes, work, changeOf(good.kind, n));
            variant.unwritable = sides[n % 4];
        } else if (damage == QLatin1String("wrong columns")) {
            bytes = alteredCopy(good.bytes, work, wrongColumns(good, random));
        } else if (damage == QLatin1String("text in number columns")) {
            bytes = alteredCopy(good.bytes, work, textInNumbers(random));
        }
        return variant;
    }

    // The random runs of bytes, some with the file cut short, of the first trials on damaged files.
    static Variant randomRuns(const GoodFile& good, QRandomGenerator& random)
    {
        QByteArray bytes = good.bytes;
        const int runs = 1 + random.bounded(4);
        for (int r = 0; r < runs; ++r) {
            const int at = random.bounded(static_cast<int>(bytes.size()));
            const int length = 1 + random.bounded(24);
            for (int i = at; i < qMin(at + length, static_cast<int>(bytes.size())); ++i)
                bytes[i] = static_cast<char>(random.bounded(256));
        }
        if (random.bounded(10) == 0)
            bytes.truncate(random.bounded(static_cast<int>(bytes.size())));
        return {bytes};
    }

    // Opens the variant with File > Open of the real window, which must end as `expected` did:
    // refused with its message and left as it was once the window has closed, or bound, read
    // through the window's recordsets, edited and intact after the window has closed.
    QStringList openThroughTheWindow(const Variant& variant, const GoodFile& good, const Opening& expected)
    {
        QStringList failures;
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString file = f.filePath(good.name);
        writeVariant(variant, file);
        const auto removeIt = qScopeGuard([&] { removeVariant(file); });
        const QByteArrayList before = filesOf(file);
        f.openFile(good.name, expected.error != 0
                                  ? QStringLiteral("Unable to open file.\r") + expected.description
                                  : openedMessage(good.kind));
        if (expected.error == 0) {
            try {
                const std::vector<Recordset*> bound = boundRecordsets(window, good.kind);
                for (Recordset* rs : bound) {
                    if (walk(*rs) != rs->RecordCount())
                        failures.append(QStringLiteral("not every record read"));
                }
                editOne(*bound.front(), good.kind, 1);
            } catch (const EngineError& error) {
                failures.append(QStringLiteral("opened, then failed: %1 %2")
                                    .arg(error.number())
                                    .arg(error.description()));
            }
        }
        f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                 QStringLiteral("Exit Snipkeeper?"), true);
        window.close();
        if (expected.error != 0 && filesOf(file) != before)
            failures.append(QStringLiteral("refused, but changed"));
        if (expected.error == 0) {
            if (const QString check = checkOfCopy(file, path(QStringLiteral("scratch")), "integrity_check");
                check != QLatin1String("ok"))
                failures.append(QStringLiteral("after closing: ") + check);
        }
        return failures;
    }

    // Makes `file` a data file with the damage named.
    void damageFile(const QString& damage, const QString& file)
    {
        const QString id = QString::number(Database::applicationId);
        if (damage == QLatin1String("columns")) {
            QVERIFY(sqliteShell(
                        file,
                        QStringLiteral("PRAGMA application_id = %1; CREATE TABLE Coupons (x, y, z)").arg(id))
                        .isEmpty());
        } else if (damage == QLatin1String("empty of ours")) {
            QVERIFY(sqliteShell(file, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                                          .arg(id)
                                          .arg(Database::formatVersion))
                        .isEmpty());
            QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        } else if (damage == QLatin1String("broken rule")) {
            writeGoodCouponFile(file);
            QVERIFY(sqliteShell(file, QStringLiteral("PRAGMA ignore_check_constraints = 1; "
                                                     "UPDATE Coupons SET Quantity = 'many' WHERE ID = 7"))
                        .isEmpty());
            QCOMPARE(checkOfCopy(file, m_dir.path(), "integrity_check"), QStringLiteral("ok"));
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
                sqliteShell(file,
                            QStringLiteral("CREATE TRIGGER t AFTER INSERT ON Coupons BEGIN SELECT 1; END"));
            else if (damage == QLatin1String("two kinds"))
                sqliteShell(file, createTableStatements(shoppingListTable()).join(QLatin1Char(';')));
            else if (damage == QLatin1String("newer"))
                sqliteShell(file,
                            QStringLiteral("PRAGMA user_version = %1").arg(Database::formatVersion + 1));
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
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QDir().mkpath(path(QStringLiteral("good")));
        for (const auto& [name, kind] : {std::pair{QStringLiteral("coupons.cpn"), DataFileKind::Coupon},
                                         std::pair{QStringLiteral("trip.shl"), DataFileKind::ShoppingList},
                                         std::pair{QStringLiteral("fields.fld"), DataFileKind::FieldList}})
            m_good[name] = makeGoodFile(path(QStringLiteral("good/") + name), kind);
        const QString first = path(QStringLiteral("good/good.cpn"));
        writeGoodCouponFile(first);
        m_good[QStringLiteral("good.cpn")] = {QStringLiteral("good.cpn"), DataFileKind::Coupon,
                                              contentOf(first)};
    }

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
        QTest::newRow("text in a whole-number field, past its rule") << "broken rule" << 3049 << damaged;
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
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM Coupons WHERE Brand = 'Kept'")),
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

    // Objects another program put into the schema, under SQLite's reserved names or others: each
    // would run or be read on our connection (a trigger that deletes every record on the first
    // edit), so the file is refused, through the window, and left byte for byte as it was.
    void hostileSchemasAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("object");
        const QList<std::pair<const char*, QString>> objects{
            {"sqlite_evil deletes all on an edit",
             QStringLiteral("CREATE TRIGGER sqlite_evil AFTER UPDATE ON %1 BEGIN DELETE FROM %1; END")},
            {"SQLITE_x overwrites every value",
             QStringLiteral("CREATE TRIGGER SQLITE_x AFTER UPDATE ON %1 BEGIN UPDATE %1 SET %2 = 'x'; END")},
            {"a trigger whose WHEN calls snip_fold",
             QStringLiteral(
                 "CREATE TRIGGER sqlite_fold AFTER UPDATE ON %1 WHEN snip_fold(new.%2) IS NOT NULL "
                 "BEGIN DELETE FROM %1; END")},
            {"an AFTER INSERT trigger",
             QStringLiteral(
                 "CREATE TRIGGER sqlite_insert AFTER INSERT ON %1 BEGIN DELETE FROM %1 WHERE rowid "
                 "<> new.rowid; END")},
            {"a trigger that ignores deletes",
             QStringLiteral(
                 "CREATE TRIGGER sqlite_keep BEFORE DELETE ON %1 BEGIN SELECT RAISE(IGNORE); END")},
            {"an ordinary trigger",
             QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON %1 BEGIN SELECT 1; END")},
            {"a view named sqlite_*", QStringLiteral("CREATE VIEW sqlite_view AS SELECT * FROM %1")},
            {"an ordinary view", QStringLiteral("CREATE VIEW \"All\" AS SELECT * FROM %1")},
            {"a table named sqlite_*", QStringLiteral("CREATE TABLE sqlite_extra (x)")},
            {"an index named sqlite_*", QStringLiteral("CREATE INDEX sqlite_index ON %1 (%2)")},
            {"sqlite_sequence made otherwise",
             QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE TABLE sqlite_sequence(name,seq,extra)' "
                            "WHERE name = 'sqlite_sequence'")}};
        for (const char* name : {"coupons.cpn", "trip.shl", "fields.fld"}) {
            for (const auto& [object, sql] : objects)
                QTest::addRow("%s, %s", name, object) << QString::fromLatin1(name) << sql;
        }
    }

    void hostileSchemasAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, object);
        const GoodFile& good = m_good.at(name);
        const TableDef table = tablesOfKind(good.kind).front();
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString file = f.filePath(name);
        writeContent(file, good.bytes);
        writeIntoSchema(file, object.replace(QStringLiteral("%1"), quotedIdentifier(table.name))
                                  .replace(QStringLiteral("%2"), quotedIdentifier(table.fields[1].name)));
        const QByteArrayList before = filesOf(file);
        QVERIFY(before != filesOf(path(QStringLiteral("good/")) + name));
        f.openFile(name,
                   QStringLiteral("Unable to open file.\r") + EngineError::notOurDatabase().description());
        QVERIFY(!window.state().GotCFile && !window.state().GotSFile && !window.state().GotFields);
        QVERIFY(!lockedForOtherProcesses(file));
        QCOMPARE(filesOf(file), before);
        f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                 QStringLiteral("Exit Snipkeeper?"), true);
        window.close();
        QCOMPARE(filesOf(file), before);
    }

    // The second wall, should a trigger come into a file the program has open: another program
    // adds one that calls a function of ours; the edit it would follow fails, and nothing is
    // deleted. The functions are direct-only, so the trigger cannot call them even where the
    // schema is trusted; our connection trusts no schema and is defensive.
    void schemaObjectsCannotCallOurFunctions_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("trustTheSchema");
        for (const bool trust : {false, true}) {
            const char* how = trust ? "schema trusted" : "as opened";
            QTest::addRow("snip_fold, %s", how) << "snip_fold(new.Brand) IS NOT NULL" << trust;
            QTest::addRow("snip_is_date, %s", how) << "snip_is_date(new.Expiration) IN (0, 1)" << trust;
            QTest::addRow("snip_contains, %s", how) << "snip_contains('a', new.Brand) IN (0, 1)" << trust;
        }
    }

    void schemaObjectsCannotCallOurFunctions()
    {
        QFETCH(QString, call);
        QFETCH(bool, trustTheSchema);
        const QString file = path(QTest::currentDataTag() + QStringLiteral(".cpn"));
        writeGoodCouponFile(file);
        auto database = Database::open(file);
        int trusted = -1;
        int defensive = -1;
        sqlite3_db_config(database->connection(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
        sqlite3_db_config(database->connection(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        QCOMPARE(trusted, 0);
        QCOMPARE(defensive, 1);
        if (trustTheSchema)
            sqlite3_db_config(database->connection(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
        auto rs = database->openRecordset(QStringLiteral("Coupons"));
        QCOMPARE(sqliteShell(file, QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON Coupons WHEN %1 BEGIN "
                                                  "DELETE FROM Coupons; END")
                                       .arg(call)),
                 QString());
        rs->moveTo(5);
        rs->Edit();
        rs->setValue(QStringLiteral("Brand"), QStringLiteral("Edited"));
        QVERIFY_THROWS_EXCEPTION(EngineError, rs->Update());
        QCOMPARE(storedCount(*database, QStringLiteral("Coupons")), 300);
    }

    // A pipe, a folder or a link under the name of a side file: refused before SQLite opens
    // anything, so no opening blocks on a pipe and no side file is made, with a message naming it.
    // A link to a file is refused too: SQLite would write the log or the journal through it into a
    // file elsewhere. The watchdog fails the run should an opening block.
    void sideFilesThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("stands");
        QTest::addColumn<bool>("networked");
        QTest::addColumn<bool>("throughALink");
        for (const char* name : {"coupons.cpn", "trip.shl", "fields.fld"}) {
            for (const char* side : {"-journal", "-wal", "-shm"}) {
                for (const char* stands : {"pipe", "folder", "link to a file", "link to nothing"})
                    QTest::addRow("%s%s, %s", name, side, stands)
                        << QString::fromLatin1(name) << QString::fromLatin1(side)
                        << QString::fromLatin1(stands) << false << false;
            }
        }
        // where a journal may be the file's own
        for (const char* stands : {"pipe", "folder"})
            QTest::addRow("coupons.cpn-journal on a network drive, %s", stands)
                << "coupons.cpn"
                << "-journal" << QString::fromLatin1(stands) << true << false;
        // SQLite follows the link: the side files are those beside the file it leads to
        for (const char* side : {"-journal", "-wal", "-shm"})
            QTest::addRow("coupons.cpn%s, pipe, opened through a link", side)
                << "coupons.cpn" << QString::fromLatin1(side) << "pipe" << false << true;
    }

    void sideFilesThatAreNoFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, side);
        QFETCH(QString, stands);
        QFETCH(bool, networked);
        QFETCH(bool, throughALink);
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString file = f.filePath(name);
        writeContent(file, m_good.at(name).bytes);
        const QString opened = throughALink ? QStringLiteral("shortcut to ") + name : name;
        if (throughALink)
            QVERIFY(QFile::link(file, f.filePath(opened)));
        if (networked)
            fileSystem::setTypeOf([](const QString&) { return qint64(0x6969); }); // NFS
        const auto local = qScopeGuard([] { fileSystem::setTypeOf({}); });
        const QString sideFile = file + side;
        const QString elsewhere = f.filePath(QStringLiteral("elsewhere"));
        if (stands == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(sideFile).constData(), 0600), 0);
        else if (stands == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(sideFile));
        else if (stands == QLatin1String("link to a file")) {
            writeContent(elsewhere, QByteArray());
            QVERIFY(QFile::link(elsewhere, sideFile));
        } else
            QVERIFY(QFile::link(elsewhere, sideFile));
        const QByteArrayList before = filesAndSideFilesOf(file);
        const QStringList folder = QDir(f.filePath(QString())).entryList(QDir::AllEntries | QDir::System);
        Watchdog watchdog(std::chrono::seconds(20));
        watchdog.start(QTest::currentDataTag());
        f.openFile(opened, QStringLiteral(
                               "Unable to open file.\r%1%2 beside the data file is not a file (a folder, a "
                               "link or a pipe, say). Move it elsewhere to open the data file.")
                               .arg(name, side));
        watchdog.stop();
        QVERIFY(!window.state().GotCFile && !window.state().GotSFile && !window.state().GotFields);
        QCOMPARE(filesAndSideFilesOf(file), before);
        QCOMPARE(QDir(f.filePath(QString())).entryList(QDir::AllEntries | QDir::System), folder);
        QCOMPARE(sideFileState(elsewhere),
                 stands == QLatin1String("link to a file") ? QByteArray() : QByteArray("<missing>"));
    }

    // A header asking for a newer format than SQLite's own (write version, byte 18, or read
    // version, byte 19, above 2) is refused at opening, through the window, and not held open: a
    // file of ours as made by a newer version, another as not ours.
    void newerFormatsAreRefused_data()
    {
        QTest::addColumn<int>("writeVersion");
        QTest::addColumn<int>("readVersion");
        QTest::addColumn<bool>("ours");
        QTest::newRow("write version 3") << 3 << 2 << true;
        QTest::newRow("read version 3") << 2 << 3 << true;
        QTest::newRow("both 3") << 3 << 3 << true;
        QTest::newRow("write version 255") << 255 << 1 << true;
        QTest::newRow("rollback journal, read version 4") << 1 << 4 << true;
        QTest::newRow("another program's, write version 3") << 3 << 2 << false;
        QTest::newRow("another program's, read version 3") << 2 << 3 << false;
    }

    void newerFormatsAreRefused()
    {
        QFETCH(int, writeVersion);
        QFETCH(int, readVersion);
        QFETCH(bool, ours);
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString file = f.filePath(QStringLiteral("coupons.cpn"));
        QByteArray bytes = m_good.at(QStringLiteral("coupons.cpn")).bytes;
        bytes[18] = static_cast<char>(writeVersion);
        bytes[19] = static_cast<char>(readVersion);
        if (!ours)
            bytes.replace(68, 4, QByteArray(4, '\0'));
        writeContent(file, bytes);
        const QByteArrayList before = filesOf(file);
        f.openFile(QStringLiteral("coupons.cpn"),
                   QStringLiteral("Unable to open file.\r") +
                       (ours ? QStringLiteral("The file was made by a newer version of Snipkeeper.")
                             : EngineError::notOurDatabase().description()));
        QVERIFY(!window.state().GotCFile);
        QVERIFY(!lockedForOtherProcesses(file));
        QCOMPARE(filesOf(file), before);
    }

    // Opening a file again, or another file, while the window has one open reads nothing of it
    // past SQLite: closing a descriptor of the process's own would drop SQLite's locks, and
    // another program could then take the live log away. Another process still sees the lock.
    void openingKeepsTheLocksOfOpenFiles()
    {
        MainWindowFixture f;
        frmMain& window = f.start();
        const QString coupons = f.filePath(QStringLiteral("coupons.cpn"));
        writeContent(coupons, m_good.at(QStringLiteral("coupons.cpn")).bytes);
        writeContent(f.filePath(QStringLiteral("trip.shl")), m_good.at(QStringLiteral("trip.shl")).bytes);
        writeContent(f.filePath(QStringLiteral("other.cpn")), m_good.at(QStringLiteral("good.cpn")).bytes);
        QVERIFY(!lockedForOtherProcesses(coupons));
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        QVERIFY(lockedForOtherProcesses(coupons));
        f.openFile(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        QVERIFY(lockedForOtherProcesses(coupons));
        // The same file under another name, refused for a pipe beside it: nothing reads it to
        // tell whether it is a file of an earlier version.
        QVERIFY(QFile::link(coupons, f.filePath(QStringLiteral("alias.cpn"))));
        const QByteArray pipe = QFile::encodeName(coupons + QStringLiteral("-journal"));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        f.openFile(
            QStringLiteral("alias.cpn"),
            QStringLiteral("Unable to open file.\rcoupons.cpn-journal beside the data file is not a file (a "
                           "folder, a link or a pipe, say). Move it elsewhere to open the data file."));
        QCOMPARE(::unlink(pipe.constData()), 0);
        QVERIFY(lockedForOtherProcesses(coupons));
        f.openFile(QStringLiteral("trip.shl"), QStringLiteral("Shopping List Database opened"));
        QVERIFY(lockedForOtherProcesses(coupons));
        const QString trip = f.filePath(QStringLiteral("trip.shl"));
        QVERIFY(lockedForOtherProcesses(trip));
        f.openFile(QStringLiteral("other.cpn"), QStringLiteral("Coupon Database opened"));
        QVERIFY(lockedForOtherProcesses(trip));
        QVERIFY(!lockedForOtherProcesses(coupons));
        // Another program's opening and closing of the file leaves the live log where it is.
        QCOMPARE(sqliteShell(trip, QStringLiteral("SELECT count(*) > 0 FROM \"Shopping List\"")),
                 QStringLiteral("1"));
        QVERIFY(QFile::exists(trip + QStringLiteral("-wal")));
        QCOMPARE(window.state().numcoupons, 300);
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

    // Damage of each kind done to real files of each kind, a fixed-seed set of variants a kind:
    // whatever is refused stays byte for byte as it was, its log and the log's index included;
    // whatever opens was intact by SQLite's own check, reads every record, and stays intact after
    // an edit and after closing; nothing crashes or hangs. The first variant of each file goes
    // through the real window's File > Open too.
    void damagedVariants_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("variantsPerFile");
        QTest::addColumn<bool>("allRefused");
        const QStringList allKinds{QStringLiteral("coupons.cpn"), QStringLiteral("trip.shl"),
                                   QStringLiteral("fields.fld")};
        const auto row = [](const char* damage, const QStringList& files, int variants, bool allRefused) {
            QTest::newRow(damage) << QString::fromLatin1(damage) << files << variants << allRefused;
        };
        row("truncation", allKinds, 12, true);
        row("byte flips in pages", allKinds, 25, false);
        row("zeroed pages", allKinds, 12, false);
        row("swapped pages", allKinds, 12, false);
        row("damaged index pages", allKinds, 20, false);
        row("another file's log", allKinds, 6, true);
        row("an older copy's log", allKinds, 8, false);
        row("unwritable side files", allKinds, 4, true);
        row("wrong columns", allKinds, 12, true);
        row("text in number columns", {QStringLiteral("coupons.cpn")}, 30, false);
        row("random runs of bytes", {QStringLiteral("good.cpn")}, 300, false);
    }

    void damagedVariants()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, files);
        QFETCH(int, variantsPerFile);
        QFETCH(bool, allRefused);
        if (damage == QLatin1String("unwritable side files") && ::geteuid() != 0)
            QSKIP("only root can make a file that refuses root's writes");
        QDir().mkpath(path(QStringLiteral("scratch")));
        QDir().mkpath(path(QStringLiteral("variants")));
        Watchdog watchdog(std::chrono::seconds(60));
        QRandomGenerator random(20261220);
        int variants = 0;
        int refused = 0;
        QStringList failures;
        for (const QString& name : files) {
            const GoodFile& good = m_good.at(name);
            for (int n = 0; n < variantsPerFile; ++n) {
                const QString tag = QStringLiteral("%1, variant %2 of %3").arg(damage).arg(n).arg(name);
                const Variant variant = damage == QLatin1String("random runs of bytes")
                                            ? randomRuns(good, random)
                                            : damaged(damage, good, n, random);
                if (variant.file.isEmpty() && damage != QLatin1String("truncation")) {
                    failures.append(tag + QStringLiteral(": not made"));
                    continue;
                }
                const QString file = path(QStringLiteral("variants/") + name);
                writeVariant(variant, file);
                watchdog.start(tag);
                const Opening opening = openAndCheck(file, good.kind, path(QStringLiteral("scratch")), n);
                if (n == 0) {
                    watchdog.start(tag + QStringLiteral(", through the window"));
                    for (const QString& failure : openThroughTheWindow(variant, good, opening))
                        failures.append(tag + QStringLiteral(", through the window: ") + failure);
                }
                watchdog.stop();
                removeVariant(file);
                ++variants;
                if (opening.error != 0)
                    ++refused;
                else if (allRefused)
                    failures.append(tag + QStringLiteral(": opened"));
                for (const QString& failure : opening.failures)
                    failures.append(tag + QStringLiteral(": ") + failure);
            }
        }
        qInfo("%-24s %4d variants %4d refused %4d opened %4lld failures", qPrintable(damage), variants,
              refused, variants - refused, static_cast<long long>(failures.size()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        if (!allRefused && damage != QLatin1String("an older copy's log") &&
            damage != QLatin1String("text in number columns"))
            QVERIFY2(refused > 0, "no variant was damaged enough to be refused");
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
