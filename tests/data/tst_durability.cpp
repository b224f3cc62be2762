#include "data/database.h"
#include "data/recordset.h"
#include "engine_fixture.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>

namespace {

// Child mode: stores coupons one by one, printing the count after each store, until killed.
int writeUntilKilled(const QString& path)
{
    TestEnvironment environment;
    auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
    for (int i = 1;; ++i) {
        addCoupon(*rs,
                  {QStringLiteral("Brand %1").arg(i), QStringLiteral("Product"), QStringLiteral("Dairy")});
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesEveryStoredRecord()
    {
        TestEnvironment environment;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("coupons.cpn"));
        createDataFile(path, DataFileKind::Coupon);
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), path});
            QVERIFY(writer.waitForStarted());
            int reported = 0;
            const int target = 200 + 137 * round;
            while (reported < target && writer.waitForReadyRead(10000)) {
                const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
                for (const QByteArray& line : lines) {
                    if (!line.isEmpty())
                        reported = line.toInt();
                }
            }
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            writer.waitForFinished();
            QVERIFY(reported >= target);

            auto database = Database::open(path); // refuses a file that fails its check
            auto rs = database->openRecordset(QStringLiteral("Coupons"));
            QVERIFY2(
                rs->RecordCount() >= reported,
                qPrintable(QStringLiteral("%1 stored, %2 reported").arg(rs->RecordCount()).arg(reported)));
            rs->MoveLast();
            QVERIFY(rs->value(QStringLiteral("Brand")).toString().startsWith(QStringLiteral("Brand ")));

            QProcess check;
            check.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA integrity_check")});
            check.waitForFinished();
            QCOMPARE(check.readAllStandardOutput().trimmed(), QByteArray("ok"));
        }
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write")
        return writeUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
