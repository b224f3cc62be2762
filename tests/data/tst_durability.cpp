#include "../jet/jet_files.h"
#include "copy_checks.h"
#include "data/database.h"
#include "data/recordset.h"
#include "engine_fixture.h"
#include "platform/file_system.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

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

// What a child running a command reports on its standard output, besides the lines it shows.
const QByteArray startedMark = "<started>";
const QByteArray endedMark = "<ended>";
const QByteArray failedMark = "<failed>";

void report(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The files of a trial, made once and copied into the folder of each run.
const QString couponFile = QStringLiteral("coupons.cpn");
const QString listFile = QStringLiteral("trip.shl");
const QString csvFile = QStringLiteral("more.csv");
const QString jetFile = QStringLiteral("earlier.cpn"); // a coupon file of the Jet 4 format
const QString convertedFile = QStringLiteral("earlier (converted).cpn");
constexpr int coupons = 60000;
constexpr int csvRows = 40000;
constexpr int jetCoupons = 60000;

// Coupons with repeated and colliding values: brands, categories and locations that differ only in
// letter case, values and quantities in a few repeating steps, a fifth in use, a third expired
// (today is 2026-12-20 in the tests), locations not set. Each product, P00001 and up, names one
// coupon in the lines the commands write.
void makeCouponFile(const QString& path)
{
    createDataFile(path, DataFileKind::Coupon)
        ->execute(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                      "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                      "Location, \"In Use\") SELECT "
                      "CASE i % 4 WHEN 0 THEN 'Acme' WHEN 1 THEN 'ACME' WHEN 2 THEN 'Sunny Acres Farms' "
                      "ELSE 'Meadow' END, printf('P%05d', i), "
                      "CASE i % 7 WHEN 0 THEN 'Dairy' WHEN 1 THEN 'dairy' WHEN 2 THEN 'Cereal' "
                      "WHEN 3 THEN 'Soap' WHEN 4 THEN 'Baby''s Food' WHEN 5 THEN 'Frozen' ELSE 'DAIRY' END, "
                      "(i % 90 + 10) * 500, "
                      "CASE i % 3 WHEN 0 THEN '2026-06-30 00:00:00' ELSE '2027-06-30 00:00:00' END, "
                      "i % 4 + 1, CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'Drawer ' || (i % 3) END, "
                      "i % 5 = 0 FROM n")
                      .arg(coupons));
}

void makeShoppingList(const QString& path)
{
    auto rs =
        createDataFile(path, DataFileKind::ShoppingList)->openRecordset(QStringLiteral("Shopping List"));
    for (const char* item : {"Dairy", "Cereal", "Meat", "Baby's Food", "Frozen"})
        addValue(*rs, QStringLiteral("Item"), QString::fromUtf8(item));
}

void makeCsvFile(const QString& path)
{
    QByteArray text = "Brand,Product,Category,Value,Expiration,Quantity,Location\r\n";
    for (int i = 1; i <= csvRows; ++i)
        text += QStringLiteral("Brand %1,Q%2,Category %3,0.%4,2027-0%5-15,%6,Shelf %7\r\n")
                    .arg(i % 9)
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .arg(i % 11)
                    .arg(i % 90 + 10)
                    .arg(i % 9 + 1)
                    .arg(i % 3 + 1)
                    .arg(i % 4)
                    .toUtf8();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// How the changes of a command reach the file.
enum class Writes
{
    // Record by record, in the order of the lines the command shows, each line naming the record
    // it changed: a kill keeps every change whose line was shown, and changes only in order.
    InOrderOfItsLines,
    // All of them or none.
    AllOrNone,
    // Into a new file, written through the run under a name of its own and put in place complete:
    // after a kill the file is complete or not there, and the file it is made from is untouched.
    IntoANewFile
};

// The file a command writes.
QString writtenFile(Writes writes)
{
    return writes == Writes::IntoANewFile ? convertedFile : couponFile;
}

// A command of the main window, run in a child process and killed while it works.
struct KilledCommand
{
    Writes writes;
    // In the child, before the command: opens its files from `dir` and sets its options.
    std::function<void(MainWindowFixture&, const QString& dir)> prepare;
    // In the child: runs the command as the user does, answering its prompts.
    std::function<void(MainWindowFixture&, const QString& dir)> run;
};

void openInWindow(MainWindowFixture& f, const QString& path, const QString& message)
{
    f.dialogs.expectOpenFile(path);
    f.dialogs.expectMessage(message);
    f.trigger(QStringLiteral("mnuFileOpen"));
}

void openCoupons(MainWindowFixture& f, const QString& dir)
{
    openInWindow(f, QDir(dir).filePath(couponFile), QStringLiteral("Coupon Database opened"));
}

void openCouponsAndList(MainWindowFixture& f, const QString& dir)
{
    openCoupons(f, dir);
    openInWindow(f, QDir(dir).filePath(listFile), QStringLiteral("Shopping List Database opened"));
}

// The files open as they do on a network drive: in the rollback journal.
void onANetworkDrive(const std::function<void(MainWindowFixture&, const QString&)>& prepare,
                     MainWindowFixture& f, const QString& dir)
{
    fileSystem::setTypeOf([](const QString&) { return qint64(0x6969); }); // NFS
    prepare(f, dir);
}

void goShopping(MainWindowFixture& f, const QString&)
{
    f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                            Dialogs::Icon::Information);
    f.trigger(QStringLiteral("mnuFileGoShopping"));
}

void setPurgeOptions(MainWindowFixture& f, const QString& dir)
{
    openCoupons(f, dir);
    f.click(QStringLiteral("optPurgeItem2")); // expired and used
    f.click(QStringLiteral("optPurgeMode1")); // remove one
}

void purge(MainWindowFixture& f, const QString&)
{
    f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
    f.trigger(QStringLiteral("mnuFilePurge"));
}

// File > Open of the Jet file, converted into the name the save form offers.
void convertJetFile(MainWindowFixture& f, const QString& dir)
{
    const QString title = QStringLiteral("Convert File");
    f.dialogs.expectOpenFile(QDir(dir).filePath(jetFile));
    f.dialogs.expectQuestion(
        QStringLiteral("%1 is a coupon file in the Jet 4 format of earlier versions.\rConvert "
                       "it into a new file? The file itself stays as it is.")
            .arg(jetFile),
        title, true);
    f.dialogs.expectSaveFile(QDir(dir).filePath(convertedFile));
    f.dialogs.expectProgress(QStringLiteral("Converting %1...").arg(jetFile), title);
    f.dialogs.expectMessage(
        QStringLiteral("%1 converted into %2: %3 coupons.").arg(jetFile, convertedFile).arg(jetCoupons),
        title);
    f.dialogs.expectMessage(QStringLiteral("Coupon Database opened"));
    f.trigger(QStringLiteral("mnuFileOpen"));
}

// The commands the trials kill, by name. Another command joins with an entry here and a row in
// killedCommandKeepsAConsistentFile_data().
const std::map<QString, KilledCommand>& killedCommands()
{
    static const std::map<QString, KilledCommand> commands{
        {QStringLiteral("Go Shopping"), {Writes::InOrderOfItsLines, openCouponsAndList, goShopping}},
        {QStringLiteral("Go Shopping on a network drive"),
         {Writes::InOrderOfItsLines, std::bind_front(onANetworkDrive, openCouponsAndList), goShopping}},
        {QStringLiteral("Purge"), {Writes::InOrderOfItsLines, setPurgeOptions, purge}},
        {QStringLiteral("Purge on a network drive"),
         {Writes::InOrderOfItsLines, std::bind_front(onANetworkDrive, setPurgeOptions), purge}},
        {QStringLiteral("Clear All In-Use"),
         {Writes::InOrderOfItsLines, openCoupons,
          [](MainWindowFixture& f, const QString&) { f.trigger(QStringLiteral("mnuOptionsClearUsed")); }}},
        {QStringLiteral("Import Coupons from CSV"),
         {Writes::AllOrNone, openCoupons,
          [](MainWindowFixture& f, const QString& dir) {
              const QString title = QStringLiteral("Import Coupons");
              const QString rows = QStringLiteral("%1 coupons").arg(csvRows);
              f.dialogs.expectOpenFile(QDir(dir).filePath(csvFile));
              f.dialogs.expectProgress(QStringLiteral("Reading %1...").arg(csvFile), title);
              f.dialogs.expectChoice(QStringLiteral("%1 of %2 can be imported.").arg(rows, csvFile), title,
                                     {QStringLiteral("Import ") + rows}, 0);
              f.dialogs.expectProgress(QStringLiteral("Storing %1...").arg(rows), title);
              f.dialogs.expectMessage(QStringLiteral("%1 imported from %2.").arg(rows, csvFile));
              f.trigger(QStringLiteral("mnuFileImportCsvCoupons"));
          }}},
        {QStringLiteral("Convert a Jet file"),
         {Writes::IntoANewFile, [](MainWindowFixture&, const QString&) {}, convertJetFile}}};
    return commands;
}

// Child mode: runs a command on the real main window, reporting each line of the query output as
// it shows, then waits to be killed.
class CommandUntilKilled : public QObject
{
    Q_OBJECT
public:
    CommandUntilKilled(QString command, QString dir) : m_command(std::move(command)), m_dir(std::move(dir)) {}

private Q_SLOTS:
    void run()
    {
        const KilledCommand& command = killedCommands().at(m_command);
        TestEnvironment environment;
        MainWindowFixture f;
        f.start();
        command.prepare(f, m_dir);
        const QAbstractItemModel* lines = f.widget<QListView>(QStringLiteral("lstQuery"))->model();
        connect(lines, &QAbstractItemModel::rowsInserted, lines,
                [lines](const QModelIndex&, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        report(lines->index(row, 0).data().toString().toUtf8());
                });
        report(startedMark);
        command.run(f, m_dir);
        f.dialogs.verifyAllUsed();
        report(QTest::currentTestFailed() ? failedMark : endedMark);
        for (;;)
            ::pause();
    }

private:
    QString m_command;
    QString m_dir;
};

// What a child reported: the lines it showed and whether the command ran to its end.
struct ChildRun
{
    QByteArrayList lines;
    bool started = false;
    bool ended = false;
    bool failed = false;
    qint64 runMs = 0; // from its start to its end or its kill
};

// Runs the command in a child in `dir` and kills it `killAfterMs` after the command started, or
// once it has ended.
ChildRun runChild(const QString& command, const QString& dir, std::optional<qint64> killAfterMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), dir); // what the killed child leaves goes with the folder
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-command"), command, dir});
    ChildRun run;
    if (!child.waitForStarted())
        return run;
    QElapsedTimer sinceStart;
    QElapsedTimer watchdog;
    watchdog.start();
    QByteArray pending;
    const auto readLines = [&] {
        pending += child.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == startedMark) {
                run.started = true;
                sinceStart.start();
            } else if (line == endedMark || line == failedMark) {
                run.ended = true;
                run.failed = line == failedMark;
                run.runMs = sinceStart.elapsed();
            } else if (run.started && !run.ended) {
                run.lines.append(line);
            }
        }
    };
    constexpr qint64 longestRunMs = 120000; // a child that hangs fails the trial
    while (!run.ended && watchdog.elapsed() < longestRunMs && child.state() == QProcess::Running) {
        qint64 wait = 1000;
        if (run.started && killAfterMs) {
            wait = *killAfterMs - sinceStart.elapsed();
            if (wait <= 0)
                break;
        }
        child.waitForReadyRead(static_cast<int>(wait));
        readLines();
    }
    if (run.started && !run.ended)
        run.runMs = sinceStart.elapsed();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    readLines(); // what it wrote before the kill
    return run;
}

// The coupons of a file by ID, each as one line of its fields; none when there is no file.
std::map<qint64, QString> couponsOf(const QString& path)
{
    std::map<qint64, QString> records;
    if (!QFileInfo::exists(path))
        return records;
    const QString all = sqliteShell(path, QStringLiteral("SELECT * FROM Coupons ORDER BY ID"));
    for (const QString& line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        records[line.section(QLatin1Char('|'), 0, 0).toLongLong()] = line;
    return records;
}

// The coupon a line of the query output names, by its product; 0 for other lines.
qint64 couponOfLine(const QByteArray& line)
{
    static const QRegularExpression product(QStringLiteral("P(\\d{5})"));
    const QRegularExpressionMatch match = product.match(QString::fromUtf8(line));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QList<qint64> couponsOfLines(const QByteArrayList& lines)
{
    QList<qint64> ids;
    for (const QByteArray& line : lines) {
        if (const qint64 id = couponOfLine(line))
            ids.append(id);
    }
    return ids;
}

QString describe(const QString& command, int trial, qint64 killAfterMs)
{
    return QStringLiteral("%1, kill %2 after %3 ms").arg(command).arg(trial).arg(killAfterMs);
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT
    QTemporaryDir m_templates;

    QString templatePath(const QString& name) const { return m_templates.filePath(name); }

    // A folder holding fresh copies of the trial files.
    QString copyTemplates(QTemporaryDir& runs, const QString& name) const
    {
        const QString dir = runs.filePath(name);
        QDir().mkpath(dir);
        for (const QString& file : {couponFile, listFile, csvFile, jetFile})
            QFile::copy(templatePath(file), QDir(dir).filePath(file));
        return dir;
    }

    // After a kill of the conversion: the Jet file as it was, with nothing beside it; no file but
    // the trial's own, the converted file complete, and the temporary files it is written into;
    // the converted file, when there, intact for the sqlite3 shell and holding every coupon. Then
    // the program, started again on a copy of the folder as the kill left it, converts the Jet
    // file again (convertAgain()). `state` tells what the kill left.
    void verifyConversionLeft(QTemporaryDir& runs, const QString& dir, const QString& tag,
                              const std::map<qint64, QString>& converted, QString& state)
    {
        const QString again = runs.filePath(QFileInfo(dir).fileName() + QStringLiteral(" again"));
        QDir().mkpath(again);
        const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& file : files)
            QVERIFY(QFile::copy(QDir(dir).filePath(file), QDir(again).filePath(file)));

        const QString jet = QDir(dir).filePath(jetFile);
        QVERIFY2(filesOf(jet) == (QByteArrayList{contentOf(templatePath(jetFile)), "<missing>", "<missing>",
                                                 "<missing>"}),
                 qPrintable(tag + QStringLiteral(": the Jet file changed")));
        const QStringList parts = partFiles(dir);
        const QStringList expected{couponFile,
                                   listFile,
                                   csvFile,
                                   jetFile,
                                   convertedFile,
                                   Database::logFileName(convertedFile),
                                   convertedFile + QStringLiteral("-shm")};
        for (const QString& file : files)
            QVERIFY2(expected.contains(file) || parts.contains(file),
                     qPrintable(tag + QStringLiteral(": %1 left").arg(file)));
        const QString path = QDir(dir).filePath(convertedFile);
        const bool inPlace = QFileInfo::exists(path);
        const bool withLog = QFileInfo::exists(Database::logFileName(path));
        if (inPlace) {
            QCOMPARE(sqliteShell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            QVERIFY2(couponsOf(path) == converted, qPrintable(tag + QStringLiteral(": converted in part")));
        }
        state = inPlace ? (withLog ? QStringLiteral("converted and open") : QStringLiteral("converted"))
                        : (parts.isEmpty() ? QStringLiteral("not begun") : QStringLiteral("part written"));

        convertAgain(again, withLog);
        if (QTest::currentTestFailed())
            return;
        const QString reconverted = QDir(again).filePath(convertedFile);
        QCOMPARE(sqliteShell(reconverted, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QVERIFY2(couponsOf(reconverted) == converted,
                 qPrintable(tag + QStringLiteral(": converted again in part")));
        QVERIFY2(contentOf(QDir(again).filePath(jetFile)) == contentOf(templatePath(jetFile)),
                 qPrintable(tag + QStringLiteral(": the Jet file changed when converted again")));
        // The new conversion's own part went into place, and it removed those the kill left.
        QCOMPARE(partFiles(again), QStringList());
    }

    // The program started again on the folder `dir`: File > Open of the Jet file converts it into
    // the name offered. The conversion refuses a name with a log beside it, which another program
    // may be writing; where a killed window left the converted file's log, the user first opens
    // that file, which opens whole and takes its log in when closed.
    static void convertAgain(const QString& dir, bool withLog)
    {
        if (withLog) {
            MainWindowFixture f;
            f.start();
            openInWindow(f, QDir(dir).filePath(convertedFile), QStringLiteral("Coupon Database opened"));
            QCOMPARE(f.window().state().numcoupons, jetCoupons);
        }
        MainWindowFixture f;
        f.start();
        convertJetFile(f, dir);
        QCOMPARE(f.window().state().numcoupons, jetCoupons);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestEnvironment environment;
        makeCouponFile(templatePath(couponFile));
        makeShoppingList(templatePath(listFile));
        makeCsvFile(templatePath(csvFile));
        QVERIFY(
            writeJetFile(templatePath(jetFile), 4,
                         {{QStringLiteral("Coupons"), jetCouponColumns(), jetBulkCoupons(jetCoupons, 1)}}));
    }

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

    // A command of the window killed at moments spread over its run: the file passes the sqlite3
    // shell's full check and opens again, every change whose line the window showed is in it, and
    // it holds the changes in the order the command made them, or, for an all-or-none command,
    // all of them or none.
    void killedCommandKeepsAConsistentFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kills");
        QTest::newRow("Go Shopping") << "Go Shopping" << 6;
        QTest::newRow("Go Shopping on a network drive") << "Go Shopping on a network drive" << 6;
        QTest::newRow("Purge") << "Purge" << 6;
        QTest::newRow("Purge on a network drive") << "Purge on a network drive" << 6;
        QTest::newRow("Clear All In-Use") << "Clear All In-Use" << 6;
        QTest::newRow("Import Coupons from CSV") << "Import Coupons from CSV" << 6;
        QTest::newRow("Convert a Jet file") << "Convert a Jet file" << 10;
    }

    void killedCommandKeepsAConsistentFile()
    {
        QFETCH(QString, command);
        QFETCH(int, kills);
        TestEnvironment environment;
        QTemporaryDir runs;
        const Writes writes = killedCommands().at(command).writes;
        const std::map<qint64, QString> before = couponsOf(templatePath(writtenFile(writes)));

        // A run to the end gives the command's lines and the file it leaves.
        const QString whole = copyTemplates(runs, QStringLiteral("whole"));
        const ChildRun complete = runChild(command, whole, std::nullopt);
        QVERIFY2(complete.ended && !complete.failed, "the command did not run to its end");
        const std::map<qint64, QString> after = couponsOf(QDir(whole).filePath(writtenFile(writes)));
        QVERIFY(after != before);
        const QList<qint64> inOrder = couponsOfLines(complete.lines);
        if (writes == Writes::InOrderOfItsLines)
            QVERIFY(inOrder.size() > 1000);
        if (writes == Writes::IntoANewFile)
            QCOMPARE(after.size(), size_t(jetCoupons));

        QRandomGenerator random(20261220);
        int midway = 0;
        QStringList figures;
        for (int trial = 0; trial < kills; ++trial) {
            // Spread over the run, the last one close to its end; an all-or-none command stores
            // at the end of its run, after it has read and checked what it stores. A conversion's
            // last kill comes once it has ended, while the window holds the new file open.
            const bool afterTheEnd = writes == Writes::IntoANewFile && trial == kills - 1;
            const int spreadOver = writes == Writes::IntoANewFile ? kills - 1 : kills;
            const double spread = (trial + random.generateDouble()) / spreadOver;
            const double share = afterTheEnd                   ? 2.0
                                 : writes == Writes::AllOrNone ? 0.6 + 0.4 * spread
                                                               : spread;
            const qint64 killAfterMs = qMax<qint64>(1, static_cast<qint64>(share * complete.runMs));
            const QString tag = describe(command, trial, killAfterMs);
            const QString dir = copyTemplates(runs, QStringLiteral("kill%1").arg(trial));
            const ChildRun killed = runChild(command, dir, killAfterMs);
            QVERIFY2(killed.started && !killed.failed, qPrintable(tag));
            if (!killed.ended)
                ++midway;
            if (writes == Writes::IntoANewFile) {
                QString state;
                verifyConversionLeft(runs, dir, tag, after, state);
                if (QTest::currentTestFailed())
                    return;
                figures.append(state);
                continue;
            }
            const QString path = QDir(dir).filePath(couponFile);
            QCOMPARE(sqliteShell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            Database::open(path)->close(); // the program opens it again

            const std::map<qint64, QString> left = couponsOf(path);
            if (writes == Writes::AllOrNone) {
                QVERIFY2(left == before || left == after, qPrintable(tag + QStringLiteral(": part stored")));
                if (killed.ended)
                    QVERIFY2(left == after, qPrintable(tag));
                figures.append(left == after ? QStringLiteral("all") : QStringLiteral("none"));
                continue;
            }
            // The records the command changed, by the order of its lines, and how many of them the
            // file holds as the command left them.
            const QList<qint64> shown = couponsOfLines(killed.lines);
            QVERIFY2(inOrder.mid(0, shown.size()) == shown,
                     qPrintable(tag + QStringLiteral(": other lines")));
            qsizetype changed = 0;
            while (
                changed < inOrder.size() && left.count(inOrder[changed]) == after.count(inOrder[changed]) &&
                (!after.count(inOrder[changed]) || left.at(inOrder[changed]) == after.at(inOrder[changed])))
                ++changed;
            QVERIFY2(changed >= shown.size(),
                     qPrintable(
                         tag + QStringLiteral(": %1 changes shown, %2 kept").arg(shown.size()).arg(changed)));
            // Nothing else changed: the records after those are as they were.
            const QList<qint64> keptChanges = inOrder.mid(0, changed);
            const QSet<qint64> kept(keptChanges.begin(), keptChanges.end());
            for (qint64 id = 1; id <= coupons; ++id) {
                const auto& expected = kept.contains(id) ? after : before;
                QVERIFY2(left.count(id) == expected.count(id) &&
                             (!left.count(id) || left.at(id) == expected.at(id)),
                         qPrintable(tag + QStringLiteral(": coupon %1 out of order").arg(id)));
            }
            figures.append(QStringLiteral("%1/%2 shown/kept").arg(shown.size()).arg(changed));
        }
        qInfo("%s: %d kills, %d while it ran (a run takes %lld ms); %s", qPrintable(command), kills, midway,
              complete.runMs, qPrintable(figures.join(QStringLiteral(", "))));
        QVERIFY2(midway > 0, "every kill came after the command had ended");
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write")
        return writeUntilKilled(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QByteArray(argv[1]) == "--killed-command") {
        CommandUntilKilled child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        // Its own test log goes to the standard error, and tells only of failures.
        char output[] = "-o";
        char toErrors[] = "/dev/stderr,txt";
        char silent[] = "-silent";
        char* arguments[] = {argv[0], output, toErrors, silent};
        return QTest::qExec(&child, 4, arguments);
    }
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
