#include "data/database.h"
#include "data/engine_error.h"
#include "data/recordset.h"
#include "engine_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <sqlite3.h>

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

// What SQLite itself says of a file: the result of PRAGMA quick_check or integrity_check, run on a
// copy so that the file under test is not touched.
QString checkOfCopy(const QString& path, const QString& scratchDir, const char* check)
{
    const QString copy = scratchDir + QStringLiteral("/oracle.db");
    for (const QString& f : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        QFile::remove(f);
    QFile::copy(path, copy);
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

// A log left by another database, as a crash of another program would leave it.
QByteArray foreignLog(const QString& dir)
{
    const QString other = dir + QStringLiteral("/other.db");
    sqlite3* db = nullptr;
    sqlite3_open(other.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE notes (t); INSERT INTO notes VALUES ('x');",
                 nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    return contentOf(other + QStringLiteral("-wal"));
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
        QTest::newRow("foreign log beside a good file") << "foreign log" << 3343 << notOurs;
    }

    void refusedFilesStayAsTheyWere()
    {
        QFETCH(QString, damage);
        QFETCH(int, error);
        QFETCH(QString, description);
        const QString file = path(QTest::currentDataTag() + QStringLiteral(".cpn"));
        const QString log = file + QStringLiteral("-wal");
        const QString id = QString::number(Database::applicationId);
        if (damage == QLatin1String("columns")) {
            QVERIFY(
                shell(file,
                      QStringLiteral("PRAGMA application_id = %1; CREATE TABLE Coupons (x, y, z)").arg(id))
                    .isEmpty());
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
                writeContent(log, foreignLog(m_dir.path()));
        }
        const QByteArray before = contentOf(file);
        const QByteArray logBefore = contentOf(log);
        const OpenResult result = tryOpen(file);
        QCOMPARE(result.error, error);
        QCOMPARE(result.description, description);
        QCOMPARE(contentOf(file), before);
        QCOMPARE(contentOf(log), logBefore);
        QCOMPARE(QFile::exists(file + QStringLiteral("-shm")), false);
    }

    // Random damage to a real file: whatever SQLite finds damaged is refused and left byte for byte
    // as it was; what is opened takes an edit and stays intact.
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
            const bool intact = checkOfCopy(file, m_dir.path(), "quick_check") == QLatin1String("ok");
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
            // Damage only a full check finds (an index entry gone) shows at the first write that meets
            // it, which SQLite refuses; an intact file takes the edit and stays intact.
            const bool fullyIntact =
                checkOfCopy(file, m_dir.path(), "integrity_check") == QLatin1String("ok");
            try {
                auto rs = Database::open(file)->openRecordset(QStringLiteral("Coupons"));
                addCoupon(*rs, {QStringLiteral("New"), QStringLiteral("Coupon"), QStringLiteral("Dairy")});
            } catch (const EngineError& error) {
                QVERIFY2(!fullyIntact && error.number() == EngineError::FileDamaged,
                         qPrintable(tag + QStringLiteral(": opened, then failed: ") + error.what()));
            }
            if (fullyIntact)
                QVERIFY2(checkOfCopy(file, m_dir.path(), "integrity_check") == QLatin1String("ok"),
                         qPrintable(tag));
        }
        QVERIFY2(refused > 0, "no variant was damaged enough to be refused");
    }
};

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
