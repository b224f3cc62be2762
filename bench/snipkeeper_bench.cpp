// Times the engine layer and the main window's commands on large files, each figure beside the
// least SQLite itself needs for the same work, and prints the ratios, "MISS" beside a ratio over its
// target, and the peak memory of each command.
//
// A command is timed from its menu item's trigger, as the menu calls it, to the end of its handler
// (its last message box) and the showing of its output. Its SQLite baseline is the same work as
// plain statements through SQLite's C API on a file in the same state: one transaction, prepared
// statements, every result column read, nothing of the program's own code.

#include "app/frm_main.h"
#include "data/database.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "platform/clock.h"
#include "platform/collecting_printer.h"
#include "platform/date_text.h"
#include "platform/dialogs.h"
#include "platform/freed_memory.h"
#include "platform/qt/qt_printer.h"
#include "platform/settings_store.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mdbtools.h>
#include <sqlite3.h>
#include <tuple>
#include <vector>
#include <zlib.h>

namespace {

constexpr double ratioTarget = 3.0;
// A single edit, such as a Save, that takes less than this is not felt, however many times its
// plain SQL it takes.
constexpr double feltMs = 100;
// Qt's PDF engine writes each glyph with its own position, several times the bytes a plain writer's
// line of text takes, and deflates them: a PDF export's target against the plain C writer.
constexpr double pdfRatioTarget = 30.0;

// The shares of a progress bar's work it showed, each with when it showed it, from the start of
// the command.
struct BarTrace
{
    std::vector<std::pair<double, double>> shown; // (ms, share)
    double closedMs = -1;                         // when the window closed; -1 while open

    // The share shown at the middle of the bar's time, from its first value to its last (or its
    // closing), and that middle's share of the bar's time.
    double shareAtMiddle() const
    {
        if (shown.empty())
            return 0;
        const double start = shown.front().first;
        const double end = closedMs >= 0 ? closedMs : shown.back().first;
        const double middle = (start + end) / 2;
        double share = 0;
        for (const auto& [ms, value] : shown) {
            if (ms > middle)
                break;
            share = value;
        }
        return share;
    }
};

// The bars a command showed, timed from its start.
struct ProgressTraces
{
    QElapsedTimer clock;
    std::vector<BarTrace> bars;
};

class SilentDialogs final : public Dialogs
{
public:
    void message(const QString& text, const QString&, Icon) override
    {
        lastMessage = text;
        if (onMessage)
            onMessage(text);
    }
    bool askYesNo(const QString&, const QString&) override { return true; }
    std::optional<QString> openFileName(const QString&, int) override { return openName; }
    std::optional<QString> saveFileName(const QString&, const QString&) override { return saveName; }
    std::optional<int> askChoice(const QString&, const QString&, const QStringList&) override
    {
        return std::nullopt;
    }
    std::optional<int> askChoiceWithDetails(const QString&, const QString&, const QStringList&,
                                            const QString&) override
    {
        return choice;
    }
    std::unique_ptr<Progress> showProgress(const QString&, const QString&, qint64 maximum) override
    {
        if (!traces || maximum <= 0)
            return std::make_unique<RunningProgress>(nullptr, 0, 0);
        traces->bars.emplace_back();
        return std::make_unique<RunningProgress>(traces, traces->bars.size() - 1, maximum);
    }
    std::optional<FontChoice> chooseFont(const FontChoice&) override { return font; }
    void showHelp(const QString&, const QString&) override {}
    void beep() override {}

    std::optional<FontChoice> font;  // the font dialog's answer; Cancel when empty
    std::optional<QString> saveName; // the save dialog's answer; Cancel when empty
    std::optional<int> choice;       // the answer to a choice with details; Cancel when empty
    std::optional<QString> openName; // the open dialog's answer; Cancel when empty
    QString lastMessage;
    std::function<void(const QString&)> onMessage; // hears each message as it closes
    ProgressTraces* traces = nullptr;              // records the progress windows when set

private:
    class RunningProgress final : public Progress
    {
    public:
        RunningProgress(ProgressTraces* traces, size_t bar, qint64 maximum)
            : m_traces(traces), m_bar(bar), m_maximum(maximum)
        {
        }
        ~RunningProgress() override
        {
            if (m_traces)
                m_traces->bars[m_bar].closedMs = m_traces->clock.nsecsElapsed() / 1e6;
        }
        bool setValue(qint64 value) override
        {
            if (m_traces)
                m_traces->bars[m_bar].shown.emplace_back(m_traces->clock.nsecsElapsed() / 1e6,
                                                         double(value) / double(m_maximum));
            return true;
        }

    private:
        ProgressTraces* m_traces;
        size_t m_bar;
        qint64 m_maximum;
    };
};

class FixedClock final : public Clock
{
public:
    QDate today() const override { return {2026, 12, 20}; }
    QTime now() const override { return {12, 0}; }
};

// The peak resident memory of the process since the last reset: the kernel's high-water mark,
// reset to what is resident now. The allocator keeps what it holds, as in a user's run.
namespace peak {

void reset()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A figure of /proc/self/status in megabytes, as "VmHWM:" or "VmRSS:".
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

double megabytes()
{
    return statusMegabytes("VmHWM:");
}

// What the process holds now.
double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

} // namespace peak

// Limits on a command's peak memory: 150 MB for a file of 100,000 coupons, 300 MB up to 1,000,000.
double memoryLimit(int records)
{
    return records <= 100000 ? 150 : 300;
}

int g_records = 100000;

struct Timing
{
    double ms = 0;
    double peakMB = 0;
};

// A piece of work to time, after an untimed setup.
struct Work
{
    std::function<void()> setup;
    std::function<void()> run;
};

// The medians of `runs` timings of each of `works`, taken in turn so that each sees the same load
// of the machine, and the highest peak of memory during any run of each.
std::vector<Timing> measureEach(int runs, const std::vector<Work>& works)
{
    std::vector<std::vector<double>> times(works.size());
    std::vector<Timing> timings(works.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            if (works[w].setup)
                works[w].setup();
            peak::reset();
            QElapsedTimer timer;
            timer.start();
            works[w].run();
            times[w].push_back(timer.nsecsElapsed() / 1e6);
            timings[w].peakMB = std::max(timings[w].peakMB, peak::megabytes());
        }
    }
    for (size_t w = 0; w < works.size(); ++w) {
        std::sort(times[w].begin(), times[w].end());
        timings[w].ms = times[w][times[w].size() / 2];
    }
    return timings;
}

Timing measure(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    return measureEach(runs, {{setup, work}}).front();
}

Timing measure(int runs, const std::function<void()>& work)
{
    return measure(runs, {}, work);
}

double medianMs(int runs, const std::function<void()>& work)
{
    return measure(runs, work).ms;
}

void header(const char* baseline)
{
    std::printf("\n%-58s %13s %13s %10s %9s\n", "work", "Snipkeeper", baseline, "ratio", "peak");
}

// A line of the table, "MISS" beside a time that missed its target and a peak over the limit; a
// peak of 0 is left out.
void printLine(const QString& what, double ours, double baseline, double peakMB, bool missed)
{
    std::printf("%-58s %10.1f ms %10.1f ms %8.2fx%-5s", qPrintable(what), ours, baseline,
                baseline > 0 ? ours / baseline : 0, missed ? " MISS" : "");
    if (peakMB > 0)
        std::printf(" %6.0f MB%s", peakMB, peakMB > memoryLimit(g_records) ? " MISS" : "");
    std::printf("\n");
}

// A line whose target is a ratio; a line without a target has none to miss.
void report(const QString& what, double ours, double baseline, double peakMB = 0,
            std::optional<double> target = ratioTarget)
{
    printLine(what, ours, baseline, peakMB, target && baseline > 0 && ours / baseline > *target);
}

// A line whose target is a time a user does not feel waiting for, `targetMs`, however it compares
// with its baseline: "MISS" marks a time over it.
void reportFelt(const QString& what, double ours, double baseline, double targetMs)
{
    printLine(what, ours, baseline, 0, ours > targetMs);
}

// A figure of the engine layer alone beside SQLite, out of the table: no target is set for it, as
// the commands that use it carry theirs; it tells where a command's time goes.
void inform(const QString& what, double ours, double baseline)
{
    std::printf("  %-56s %10.1f ms %10.1f ms %8.2fx (no target)\n", qPrintable(what), ours, baseline,
                baseline > 0 ? ours / baseline : 0);
}

// A command of the main window beside its SQLite baseline, timed in turn.
void compare(const QString& what, int runs, const Work& ours, const Work& sqlite, double target = ratioTarget)
{
    const std::vector<Timing> t = measureEach(runs, {ours, sqlite});
    report(what, t[0].ms, t[1].ms, t[0].peakMB, target);
}

void note(const QString& text)
{
    std::printf("%-58s (%s)\n", "", qPrintable(text));
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
    }
}

sqlite3* openRaw(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA synchronous=NORMAL");
    return db;
}

// Steps `statement` to its end, reading every column of every row.
void readAll(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            (void)sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
}

void selectAll(sqlite3* db, const char* sql, const QByteArray& text = {})
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (!text.isNull())
        sqlite3_bind_text(s, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    readAll(s);
}

int countOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    sqlite3_step(s);
    const int count = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return count;
}

// A coupon file of `records` coupons: brands, categories, values and dates as `columns` gives them.
void buildCoupons(const QString& path, const QString& columns)
{
    QFile::remove(path);
    auto database = Database::create(path);
    database->createTable(couponsTable());
    database->execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, Quantity, "
            "Location, Comments, \"In Use\") SELECT %2 FROM n")
            .arg(g_records)
            .arg(columns));
}

void buildCouponFile(const QString& path)
{
    buildCoupons(path, QStringLiteral("'Brand ' || (i % 500), 'Product ' || i, 'Category ' || (i % 40), '', "
                                      "5000 + (i % 100) * 100, '2027-06-30 00:00:00', 1 + i % 5, 'Drawer', "
                                      "'', 0"));
}

// The main window on the offscreen platform, with silent dialogs and the files it works on.
struct Window
{
    explicit Window(SilentDialogs& d) : dialogs(d), frm(d, settings) { frm.show(); }

    QAction* action(const char* name) { return frm.findChild<QAction*>(QLatin1String(name)); }

    // File > Open, as the menu opens a file.
    void open(const QString& path)
    {
        dialogs.openName = path;
        trigger("mnuFileOpen");
        QCoreApplication::processEvents();
        dialogs.openName.reset();
    }

    // A command from its menu item to the end of its handler and the showing of its output.
    void run(const char* name)
    {
        trigger(name);
        QCoreApplication::processEvents();
    }

    // File > Import > Coupons from CSV... of `csvFile`, every row taken.
    void importCsvCoupons(const QString& csvFile)
    {
        dialogs.openName = csvFile;
        dialogs.choice = 0;
        run("mnuFileImportCsvCoupons");
        dialogs.openName.reset();
        dialogs.choice.reset();
    }

    void sayWhenNotAllImported() const
    {
        if (frm.state().numcoupons != g_records)
            std::printf("The import stored %d coupons of %d\n", frm.state().numcoupons, g_records);
    }

    void trigger(const char* name)
    {
        const QScopedValueRollback busy(inCommand, true);
        action(name)->trigger();
    }

    SilentDialogs& dialogs;
    SettingsStore settings;
    frmMain frm;
    bool inCommand = false; // while a menu item's handler runs
};

// ---------------------------------------------------------------------------------------------
// The engine and File Open

// Opening as the least a careful program does: check the file as the program's opening does (every
// page and every index against its table, on a connection that writes nothing beside the file), then
// open it, count, read the last record.
void rawOpenAndCount(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    selectAll(db, "PRAGMA integrity_check");
    sqlite3_close(db);
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    selectAll(db, "SELECT count(*) FROM Coupons");
    selectAll(db, "SELECT * FROM Coupons ORDER BY rowid DESC LIMIT 1");
    sqlite3_close(db);
}

void engineOpenAndCount(const QString& path)
{
    auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
    rs->MoveLast();
    (void)rs->RecordCount();
    for (int i = 0; i < static_cast<int>(rs->table().fields.size()); ++i)
        (void)rs->value(i);
}

double rawRowCommits(const QString& path, const char* journal, const char* synchronous, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, (std::string("PRAGMA journal_mode=") + journal).c_str());
    exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str());
    exec(db, "CREATE TABLE IF NOT EXISTS t (x TEXT)");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (x) VALUES ('Brand')", -1, &s, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows / seconds;
}

// A walk from the first record to the end reading three fields of each.
void engineWalk(Recordset& rs)
{
    const int brand = rs.table().fieldIndex(QStringLiteral("Brand"));
    const int value = rs.table().fieldIndex(QStringLiteral("Value"));
    const int expiration = rs.table().fieldIndex(QStringLiteral("Expiration"));
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        (void)rs.value(brand);
        (void)rs.value(value);
        (void)rs.value(expiration);
    }
}

// Deletes every tenth coupon (the first of each ten) in one walk, inside one transaction.
void engineDeleteEveryTenth(const QString& path)
{
    auto database = Database::open(path);
    auto rs = database->openRecordset(QStringLiteral("Coupons"));
    Transaction transaction(*database);
    int n = 0;
    for (rs->MoveFirst(); !rs->eof(); rs->MoveNext()) {
        if (++n % 10 == 1)
            rs->Delete();
    }
    transaction.commit();
}

void rawDeleteEveryTenth(const QString& path)
{
    sqlite3* db = openRaw(path);
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Coupons ORDER BY rowid", -1, &keys, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM Coupons WHERE rowid = ?1", -1, &remove, nullptr);
    std::vector<sqlite3_int64> all;
    while (sqlite3_step(keys) == SQLITE_ROW)
        all.push_back(sqlite3_column_int64(keys, 0));
    for (size_t i = 0; i < all.size(); i += 10) {
        sqlite3_bind_int64(remove, 1, all[i]);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    sqlite3_finalize(keys);
    sqlite3_finalize(remove);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

double timedOnce(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Add, fill in and Save one coupon in the main window; only the Save is timed.
double windowSaveMs(frmMain& window, int runs)
{
    auto* add = window.findChild<QPushButton*>(QStringLiteral("cmdCAdd"));
    auto* save = window.findChild<QPushButton*>(QStringLiteral("cmdCSave"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        add->click();
        QCoreApplication::processEvents();
        for (const char* name : {"dbcBrand", "dbcProduct", "dbcCategory"})
            window.findChild<QComboBox*>(QLatin1String(name))->setEditText(QStringLiteral("Bench %1").arg(i));
        window.findChild<QLineEdit*>(QStringLiteral("txtValue"))->setText(QStringLiteral("0.50"));
        window.findChild<QLineEdit*>(QStringLiteral("txtExpiration"))
            ->setText(text::shortDate(QDate(2027, 12, 31)));
        window.findChild<QLineEdit*>(QStringLiteral("txtQuantity"))->setText(QStringLiteral("1"));
        times.push_back(timedOnce([&] {
            save->click();
            QCoreApplication::processEvents();
        }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void benchEngine(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString path = dir.filePath(QStringLiteral("large.cpn"));
    buildCouponFile(path);
    header("SQLite");
    {
        Window window(dialogs);
        compare(QStringLiteral("File Open of the coupon file"), 5, {{}, [&] { window.open(path); }},
                {{}, [&] { rawOpenAndCount(path); }});
        const double save = windowSaveMs(window.frm, 9);
        sqlite3* db = openRaw(path);
        reportFelt(
            QStringLiteral("Save of an added coupon"), save,
            medianMs(
                9,
                [&] {
                    exec(db, "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, "
                             "\"In Use\") VALUES ('Bench', 'Bench', 'Bench', 5000, '2027-12-31 00:00:00', 1, "
                             "0)");
                }),
            feltMs);
        note(QStringLiteral("target: within %1 ms; SQLite: the INSERT alone").arg(feltMs));
        std::printf("%-58s %10.1f ms   (what a Save's painting costs at most)\n",
                    "  a full repaint of the main window alone", medianMs(9, [&] { window.frm.repaint(); }));
        sqlite3_close(db);
    }

    std::printf("\nThe engine layer alone, beside SQLite (no targets: the commands carry them)\n");
    inform(QStringLiteral("open, check, count, read the last record"),
           medianMs(9, [&] { engineOpenAndCount(path); }), medianMs(9, [&] { rawOpenAndCount(path); }));
    auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
    sqlite3* raw = openRaw(path);
    inform(QStringLiteral("grid block of 256 rows at the end"),
           medianMs(9, [&] { (void)rs->rows(rs->size() - 256, 256); }), medianMs(9, [&] {
               sqlite3_stmt* s = nullptr;
               sqlite3_prepare_v2(raw,
                                  "SELECT rowid, * FROM Coupons WHERE rowid > ?1 ORDER BY rowid LIMIT 256",
                                  -1, &s, nullptr);
               sqlite3_bind_int(s, 1, g_records - 256);
               readAll(s);
           }));
    inform(
        QStringLiteral("walk MoveFirst..EOF reading three fields"), medianMs(5, [&] { engineWalk(*rs); }),
        medianMs(5, [&] { selectAll(raw, "SELECT Brand, Value, Expiration FROM Coupons ORDER BY rowid"); }));
    auto findAll = [&](const QString& category) {
        const Conditions conditions{{QStringLiteral("Category"), category}, {inUseField, false}};
        for (rs->FindFirst(conditions); !rs->NoMatch(); rs->FindNext(conditions)) {
        }
    };
    const char* findSql =
        "SELECT rowid FROM Coupons WHERE Category = ?1 COLLATE NOCASE AND \"In Use\" = 0 ORDER BY rowid";
    inform(QStringLiteral("find every coupon of a category (2.5%)"),
           medianMs(5, [&] { findAll(QStringLiteral("category 7")); }),
           medianMs(5, [&] { selectAll(raw, findSql, "category 7"); }));
    inform(QStringLiteral("find an accented category (none stored)"),
           medianMs(5, [&] { findAll(QStringLiteral("Crème")); }),
           medianMs(5, [&] { selectAll(raw, findSql, "Crème"); }));
    sqlite3_close(raw);
    rs.reset();

    {
        const QString ours = dir.filePath(QStringLiteral("delete-ours.cpn"));
        const QString theirs = dir.filePath(QStringLiteral("delete-raw.cpn"));
        buildCouponFile(ours);
        buildCouponFile(theirs);
        inform(QStringLiteral("delete every tenth coupon in one walk"),
               timedOnce([&] { engineDeleteEveryTenth(ours); }),
               timedOnce([&] { rawDeleteEveryTenth(theirs); }));
    }

    {
        // A unique text with letters beyond ASCII is checked against the case folds of the stored
        // values; the built-in collation covers the rest.
        const QString brandsPath = dir.filePath(QStringLiteral("brands.fld"));
        auto database = Database::create(brandsPath);
        for (const TableDef& table : pickListTables())
            database->createTable(table);
        database->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Brands (Brand) SELECT 'Brand ' || i FROM n")
                .arg(g_records));
        auto brands = database->openRecordset(QStringLiteral("Brands"));
        int next = 0;
        auto store = [&](const QString& prefix) {
            brands->AddNew();
            brands->setValue(QStringLiteral("Brand"), prefix + QString::number(++next));
            brands->Update();
        };
        const double accented = medianMs(5, [&] { store(QStringLiteral("Café ")); });
        const double plain = medianMs(5, [&] { store(QStringLiteral("Cafe ")); });
        header("no accent");
        reportFelt(QStringLiteral("store a pick-list value with an accent"), accented, plain, feltMs);
        note(QStringLiteral("target: within %1 ms; the second column: the same value without the accent")
                 .arg(feltMs));
    }

    const int rows = 3000;
    const double ours = [&] {
        auto database = Database::create(dir.filePath(QStringLiteral("write.shl")));
        database->createTable(shoppingListTable());
        auto list = database->openRecordset(QStringLiteral("Shopping List"));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i) {
            list->AddNew();
            list->setValue(QStringLiteral("Item"), QStringLiteral("Item %1").arg(i));
            list->Update();
        }
        return rows / (timer.nsecsElapsed() / 1e9);
    }();
    std::printf("\nOne commit per stored record, records per second:\n");
    std::printf("  Recordset::Update, WAL + synchronous=NORMAL: %10.0f\n", ours);
    std::printf("  SQLite, WAL + synchronous=NORMAL:            %10.0f\n",
                rawRowCommits(dir.filePath(QStringLiteral("wal.db")), "WAL", "NORMAL", rows));
    std::printf("  SQLite, rollback journal + synchronous=FULL: %10.0f\n",
                rawRowCommits(dir.filePath(QStringLiteral("full.db")), "DELETE", "FULL", 1000));
}

// ---------------------------------------------------------------------------------------------
// Go Shopping and Clear All In-Use

constexpr int categories = 1000;

// A coupon file whose every coupon is in a category of that list, expiring as `expiration` says.
void buildListedCoupons(const QString& path, const QString& expiration)
{
    buildCoupons(path, QStringLiteral("'Brand ' || (i % 500), 'Product ' || i, 'Category ' || (i % %1), '', "
                                      "2500 + (i % 100) * 100, %2, 1 + i % 5, 'Drawer', '', 0")
                           .arg(QString::number(categories), expiration));
}

// A shopping list of the items "CATEGORY 0" to "CATEGORY 999".
void buildShoppingList(const QString& listPath)
{
    QFile::remove(listPath);
    auto list = Database::create(listPath);
    list->createTable(shoppingListTable());
    list->execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO \"Shopping List\" (Item) SELECT 'CATEGORY ' || i FROM n")
            .arg(categories - 1));
}

void rawSearch(sqlite3* db)
{
    exec(db, "BEGIN IMMEDIATE");
    selectAll(db, "SELECT c.rowid, s.Item, c.Brand, c.Product, c.Value, c.Quantity, c.Expiration, c.Location "
                  "FROM list.\"Shopping List\" s JOIN Coupons c ON c.Category = s.Item COLLATE NOCASE "
                  "WHERE c.\"In Use\" = 0 ORDER BY s.rowid, c.rowid");
    exec(db, "UPDATE Coupons SET \"In Use\" = 1 WHERE \"In Use\" = 0 AND Category IN (SELECT Item FROM "
             "list.\"Shopping List\")");
    exec(db, "COMMIT");
}

void rawClearInUse(sqlite3* db)
{
    exec(db, "BEGIN IMMEDIATE");
    selectAll(db, "SELECT Brand, Product, Location FROM Coupons WHERE \"In Use\" = 1 ORDER BY rowid");
    exec(db, "UPDATE Coupons SET \"In Use\" = 0 WHERE \"In Use\" = 1");
    exec(db, "COMMIT");
}

// The least a PDF report needs, written in plain C without Qt: lines of text in the PDF's own
// Courier at 10 points on A4 pages with half an inch of margin, BT/Tf/Td/Tj for each page, one
// content stream per page, deflated by zlib as Qt's PDF engine deflates its streams.
class CPdfWriter
{
public:
    explicit CPdfWriter(const char* fileName) : m_file(std::fopen(fileName, "wb"))
    {
        std::fputs("%PDF-1.4\n", m_file);
        startObject(fontObject);
        std::fputs(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\nendobj\n",
            m_file);
    }

    ~CPdfWriter()
    {
        if (m_lines > 0)
            endPage();
        startObject(pagesObject);
        std::fputs("<< /Type /Pages /Kids [", m_file);
        for (int page : m_pages)
            std::fprintf(m_file, " %d 0 R", page);
        std::fprintf(m_file, " ] /Count %zu >>\nendobj\n", m_pages.size());
        startObject(catalogObject);
        std::fprintf(m_file, "<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", pagesObject);
        const long xref = std::ftell(m_file);
        std::fprintf(m_file, "xref\n0 %zu\n0000000000 65535 f \n", m_offsets.size());
        for (size_t i = 1; i < m_offsets.size(); ++i)
            std::fprintf(m_file, "%010ld 00000 n \n", m_offsets[i]);
        std::fprintf(m_file, "trailer\n<< /Size %zu /Root %d 0 R >>\nstartxref\n%ld\n%%%%EOF\n",
                     m_offsets.size(), catalogObject, xref);
        std::fclose(m_file);
    }

    void line(const char* text)
    {
        if (m_lines == linesPerPage)
            endPage();
        if (m_lines == 0)
            m_content = "BT\n/F1 10 Tf\n36 " + std::to_string(pageHeight - margin - ascent) + " Td\n";
        else
            m_content += "0 -11.33 Td\n";
        m_content += '(';
        for (const char* c = text; *c; ++c) {
            if (*c == '(' || *c == ')' || *c == '\\')
                m_content += '\\';
            m_content += *c;
        }
        m_content += ") Tj\n";
        ++m_lines;
    }

private:
    static constexpr int catalogObject = 1;
    static constexpr int pagesObject = 2;
    static constexpr int fontObject = 3;
    static constexpr int linesPerPage = 67; // (841.89 - 72) / 11.33, as the report's line spacing
    static constexpr double pageHeight = 841.89;
    static constexpr double margin = 36;
    static constexpr double ascent = 8.33;

    void startObject(int number)
    {
        if (m_offsets.size() <= static_cast<size_t>(number))
            m_offsets.resize(number + 1);
        m_offsets[number] = std::ftell(m_file);
        std::fprintf(m_file, "%d 0 obj\n", number);
    }

    void endPage()
    {
        m_content += "ET\n";
        uLongf size = compressBound(m_content.size());
        m_deflated.resize(size);
        compress2(m_deflated.data(), &size, reinterpret_cast<const Bytef*>(m_content.data()),
                  m_content.size(), Z_DEFAULT_COMPRESSION);
        const int content = nextObject();
        startObject(content);
        std::fprintf(m_file, "<< /Length %lu /Filter /FlateDecode >>\nstream\n", size);
        std::fwrite(m_deflated.data(), 1, size, m_file);
        std::fputs("\nendstream\nendobj\n", m_file);
        const int page = nextObject();
        startObject(page);
        std::fprintf(
            m_file,
            "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 %d "
            "0 R >> >> /Contents %d 0 R >>\nendobj\n",
            pagesObject, fontObject, content);
        m_pages.push_back(page);
        m_lines = 0;
    }

    int nextObject() { return std::max<int>(fontObject + 1, static_cast<int>(m_offsets.size())); }

    std::FILE* m_file;
    std::vector<long> m_offsets{0, 0, 0};
    std::vector<int> m_pages;
    std::string m_content;
    std::vector<Bytef> m_deflated;
    int m_lines = 0;
};

const Printer::Font reportFont{QStringLiteral("Courier New"), 10};

// Each row of `sql` on `db` as one line of its columns' texts, dot leaders between them, into the
// plain C PDF `pdfPath`.
void rawRowsToPdf(sqlite3* db, const char* sql, const QString& pdfPath)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    CPdfWriter pdf(pdfPath.toLocal8Bit().constData());
    std::string line;
    while (sqlite3_step(s) == SQLITE_ROW) {
        line.clear();
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const unsigned char* text = sqlite3_column_text(s, c);
            line += text ? reinterpret_cast<const char*>(text) : "";
            line += "....";
        }
        pdf.line(line.c_str());
    }
    sqlite3_finalize(s);
}

// File > Print > Export Query Output to PDF after the search, beside SQLite's rows of the coupons
// found written as lines by the plain C PDF writer.
void benchQueryPdf(Window& window, sqlite3* raw, const QTemporaryDir& dir)
{
    window.dialogs.font = reportFont;
    window.dialogs.saveName = dir.filePath(QStringLiteral("query.pdf"));
    const auto* model = window.frm.findChild<QListView*>(QStringLiteral("lstQuery"))->model();
    const int lines = model->rowCount();
    compare(QStringLiteral("PDF export of the query output (%1 lines)").arg(lines), 3,
            {{}, [&] { window.run("mnuFileExportQuery"); }},
            {{},
             [&] {
                 rawRowsToPdf(raw,
                              "SELECT c.Brand, c.Product, c.Value, c.Quantity, c.Expiration, c.Location "
                              "FROM list.\"Shopping List\" s JOIN Coupons c ON c.Category = s.Item COLLATE "
                              "NOCASE ORDER BY s.rowid, c.rowid",
                              dir.filePath(QStringLiteral("plain-query.pdf")));
             }},
            pdfRatioTarget);
    window.dialogs.font.reset();
    window.dialogs.saveName.reset();
}

// The search over coupons in 1,000 categories with a list of those 1,000 items, every coupon
// found and marked, then the clearing of all those marks, in the main window.
void benchShopping(const QTemporaryDir& dir, SilentDialogs& dialogs, bool withPdf)
{
    const QString couponPath = dir.filePath(QStringLiteral("shopping.cpn"));
    const QString listPath = dir.filePath(QStringLiteral("shopping.shl"));
    buildListedCoupons(couponPath, QStringLiteral("'2027-06-30 00:00:00'"));
    buildShoppingList(listPath);
    Window window(dialogs);
    window.open(couponPath);
    window.open(listPath);
    sqlite3* raw = openRaw(couponPath);
    exec(raw, ("ATTACH '" + listPath.toStdString() + "' AS list").c_str());
    auto markNone = [&] { exec(raw, "UPDATE Coupons SET \"In Use\" = 0"); };
    auto markAll = [&] { exec(raw, "UPDATE Coupons SET \"In Use\" = 1"); };

    header("SQLite");
    compare(QStringLiteral("Go Shopping, %1 items, every coupon found").arg(categories), 5,
            {markNone, [&] { window.run("mnuFileGoShopping"); }}, {markNone, [&] { rawSearch(raw); }});
    if (window.dialogs.lastMessage != QLatin1String("Coupon search completed"))
        std::printf("The search ended with: %s\n", qPrintable(window.dialogs.lastMessage));
    note(QStringLiteral("SQLite: the join of the list and the coupons, every column read, and one UPDATE"));
    if (withPdf) {
        markNone();
        window.run("mnuFileGoShopping");
        benchQueryPdf(window, raw, dir);
    }
    compare(QStringLiteral("Clear All In-Use, all in use"), 3,
            {markAll, [&] { window.run("mnuOptionsClearUsed"); }}, {markAll, [&] { rawClearInUse(raw); }});
    compare(QStringLiteral("Clear All In-Use, none in use"), 3,
            {markNone, [&] { window.run("mnuOptionsClearUsed"); }}, {markNone, [&] { rawClearInUse(raw); }});
    note(QStringLiteral("SQLite: one SELECT of what the lines show and one UPDATE, in one transaction"));
    sqlite3_close(raw);
}

// ---------------------------------------------------------------------------------------------
// Exp. Check and Purge

// Half the coupons expired or in use, quantities 1 to 5, so an automatic purge of both removing
// one coupon each deletes some and lowers the rest.
void buildMaintenanceFile(const QString& path)
{
    buildCoupons(path, QStringLiteral("'Brand ' || (i % 500), 'Product ' || i, 'Category ' || (i % 40), '', "
                                      "5000 + (i % 100) * 100, CASE i % 4 WHEN 0 THEN '2026-06-30 00:00:00' "
                                      "WHEN 1 THEN '2026-12-24 00:00:00' ELSE '2027-06-30 00:00:00' END, "
                                      "1 + i % 5, 'Drawer', '', i % 4 = 1"));
}

// The expiration check's SELECT: the coupons due within a week, by a comparison of the stored text.
void rawExpirationCheck(sqlite3* db)
{
    selectAll(db,
              "SELECT Brand, Product, Location, Expiration FROM Coupons WHERE Expiration < ?1 ORDER BY rowid",
              "2026-12-28");
}

// The purge's SELECT of what its lines show, then its DELETE and UPDATE, in one transaction.
void rawPurgeRemoveOne(sqlite3* db)
{
    exec(db, "BEGIN IMMEDIATE");
    selectAll(db, "SELECT Brand, Product, Location, Quantity, \"In Use\", Expiration FROM Coupons "
                  "WHERE \"In Use\" = 1 OR Expiration < '2026-12-20' ORDER BY rowid");
    exec(db, "DELETE FROM Coupons WHERE (\"In Use\" = 1 OR Expiration < '2026-12-20') AND Quantity <= 1");
    exec(db, "UPDATE Coupons SET Quantity = Quantity - 1, \"In Use\" = 0 WHERE (\"In Use\" = 1 OR Expiration "
             "< '2026-12-20') AND Quantity > 1");
    exec(db, "COMMIT");
}

// The least the engine needs to take a purge back: the records as they were, from a copy of the
// file made before it, stored again and set again in one transaction.
void rawUndoPurge(sqlite3* db, const QString& savedPath)
{
    exec(db, ("ATTACH '" + savedPath.toStdString() + "' AS saved").c_str());
    exec(db, "BEGIN IMMEDIATE");
    exec(db, "INSERT INTO Coupons SELECT * FROM saved.Coupons s WHERE s.rowid NOT IN (SELECT rowid FROM "
             "Coupons)");
    exec(db, "UPDATE Coupons SET Quantity = s.Quantity, \"In Use\" = s.\"In Use\" FROM saved.Coupons s WHERE "
             "s.rowid = Coupons.rowid AND (s.Quantity <> Coupons.Quantity OR s.\"In Use\" <> Coupons.\"In "
             "Use\")");
    exec(db, "COMMIT");
    exec(db, "DETACH saved");
}

void benchMaintenance(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString path = dir.filePath(QStringLiteral("maintenance.cpn"));
    const QString pristine = dir.filePath(QStringLiteral("maintenance-pristine.cpn"));
    buildMaintenanceFile(pristine);
    auto restore = [&] {
        for (const QString& ending : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + ending);
        QFile::copy(pristine, path);
    };
    restore();
    header("SQLite");
    {
        Window window(dialogs);
        window.open(path);
        sqlite3* raw = openRaw(path);
        const int listed = countOf(raw, "SELECT count(*) FROM Coupons WHERE Expiration < '2026-12-28'");
        compare(QStringLiteral("Exp. Check, %1 listed").arg(listed), 9,
                {{}, [&] { window.run("mnuFileExpCheck"); }}, {{}, [&] { rawExpirationCheck(raw); }});
        note(QStringLiteral("SQLite: one SELECT of what the lines show, by the stored date text"));
        sqlite3_close(raw);
    }
    {
        // Opening another coupon file releases the one purged, which is then copied anew.
        const QString other = dir.filePath(QStringLiteral("other.cpn"));
        Database::create(other)->createTable(couponsTable());
        Window window(dialogs);
        window.frm.widgets().options.optPurgeItem->button(2)->click(); // expired and used
        window.frm.widgets().options.optPurgeMode->button(1)->click(); // remove one
        sqlite3* raw = nullptr;
        const std::vector<Timing> t = measureEach(3, {{[&] {
                                                           window.open(other);
                                                           restore();
                                                           window.open(path);
                                                       },
                                                       [&] { window.run("mnuFilePurge"); }},
                                                      {[&] {
                                                           window.open(other);
                                                           restore();
                                                           raw = openRaw(path);
                                                       },
                                                       [&] {
                                                           rawPurgeRemoveOne(raw);
                                                           sqlite3_close(raw);
                                                       }}});
        restore();
        window.open(path);
        window.run("mnuFilePurge");
        const int left = window.frm.state().numcoupons;
        report(QStringLiteral("Purge expired and used, remove one (%1 deleted, %2 lowered)")
                   .arg(g_records - left)
                   .arg(g_records / 2 - (g_records - left)),
               t[0].ms, t[1].ms, t[0].peakMB);
        note(QStringLiteral("SQLite: the SELECT of what the lines show, the DELETE and the UPDATE in one "
                            "transaction"));

        const std::vector<Timing> undo = measureEach(3, {{[&] {
                                                              window.open(other);
                                                              restore();
                                                              window.open(path);
                                                              window.run("mnuFilePurge");
                                                          },
                                                          [&] { window.run("mnuEditUndo"); }},
                                                         {[&] {
                                                              window.open(other);
                                                              restore();
                                                              raw = openRaw(path);
                                                              rawPurgeRemoveOne(raw);
                                                          },
                                                          [&] {
                                                              rawUndoPurge(raw, pristine);
                                                              sqlite3_close(raw);
                                                          }}});
        report(QStringLiteral("Edit > Undo of that purge"), undo[0].ms, undo[1].ms, undo[0].peakMB);
        note(QStringLiteral("SQLite: the records stored and set again from a copy made before the purge, in "
                            "one transaction"));
    }
}

// ---------------------------------------------------------------------------------------------
// Reports

// Line `i` of a report laid out as the coupon report lays out its lines.
QString reportLine(int i)
{
    return QStringLiteral("BRAND %1..........PRODUCT %2.......$0.50...02.....06/12/98.....Drawer")
        .arg(i % 500, 3, 10, QLatin1Char('0'))
        .arg(i, 7, 10, QLatin1Char('0'));
}

// A document printed through the Printer interface into a PDF file, beside the plain C PDF writer
// writing the same lines.
void benchPdfLines(const QTemporaryDir& dir)
{
    const QString fileName = dir.filePath(QStringLiteral("report.pdf"));
    int pagesSeen = 0;
    const std::vector<Timing> t = measureEach(
        3,
        {{{},
          [&] {
              QtPrinter output;
              output.setPageProgress([&](int page, int) { pagesSeen = page; });
              CollectingPrinter printer([&](const PrintJob& job) { output.exportPdf(job, fileName); });
              printer.setFont(reportFont);
              for (int i = 1; i <= g_records; ++i)
                  printer.printLine(reportLine(i));
              printer.endDocument();
          }},
         {{}, [&] {
              CPdfWriter pdf(dir.filePath(QStringLiteral("plain.pdf")).toLocal8Bit().constData());
              char line[96];
              for (int i = 1; i <= g_records; ++i) {
                  std::snprintf(line, sizeof line,
                                "BRAND %03d..........PRODUCT %07d.......$0.50...02.....06/12/98.....Drawer",
                                i % 500, i);
                  pdf.line(line);
              }
          }}});
    header("C PDF writer");
    report(QStringLiteral("PDF of %1 lines (%2 pages)").arg(g_records).arg(pagesSeen), t[0].ms, t[1].ms,
           t[0].peakMB, pdfRatioTarget);
}

// The least a coupon report needs: SQLite's rows of the coupons, each written as one line of its
// texts by the plain C PDF writer.
void rawCouponReport(const QString& couponPath, const QString& pdfPath)
{
    sqlite3* db = openRaw(couponPath);
    rawRowsToPdf(db,
                 "SELECT Brand, Product, Value, Quantity, Expiration, Location FROM Coupons ORDER BY rowid",
                 pdfPath);
    sqlite3_close(db);
}

// File > Print > Export Coupons to PDF in the main window.
void benchCouponReportPdf(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString path = dir.filePath(QStringLiteral("report.cpn"));
    buildCouponFile(path);
    Window window(dialogs);
    window.open(path);
    dialogs.font = reportFont;
    dialogs.saveName = dir.filePath(QStringLiteral("coupons.pdf"));
    auto* bar = window.frm.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    header("SQLite+C PDF");
    compare(QStringLiteral("PDF export of the coupon report (%1 coupons)").arg(g_records), 3,
            {{}, [&] { window.run("mnuFileExportCoupons"); }},
            {{}, [&] { rawCouponReport(path, dir.filePath(QStringLiteral("plain-coupons.pdf"))); }},
            pdfRatioTarget);
    dialogs.font.reset();
    dialogs.saveName.reset();
    note(QStringLiteral(
             "%1 pages; the baseline writes SQLite's texts of each coupon as one Courier line, deflated")
             .arg(bar->maximum()));
}

// ---------------------------------------------------------------------------------------------
// CSV files

// The stored values of every coupon, as text and numbers straight from SQLite.
std::vector<std::array<std::string, 10>> rawCoupons(const QString& path)
{
    std::vector<std::array<std::string, 10>> rows;
    sqlite3* db = openRaw(path);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Coupons ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::array<std::string, 10> row;
        for (int c = 0; c < 10; ++c)
            row[static_cast<size_t>(c)] = reinterpret_cast<const char*>(sqlite3_column_text(s, c + 1));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// A coupon file opened straight in SQLite as ours are (WAL, synchronous=NORMAL), the INSERT of a
// coupon's ten fields prepared and a transaction begun; committed and closed at the end.
struct RawCouponInserts
{
    explicit RawCouponInserts(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=NORMAL");
        sqlite3_prepare_v2(
            db,
            "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, "
            "Quantity, Location, Comments, \"In Use\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            -1, &insert, nullptr);
        exec(db, "BEGIN IMMEDIATE");
    }
    ~RawCouponInserts()
    {
        exec(db, "COMMIT");
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    RawCouponInserts(const RawCouponInserts&) = delete;
    RawCouponInserts& operator=(const RawCouponInserts&) = delete;

    // Binds the field of parameter `p` (1 to 10), a text of `bytes` (up to its null when -1): the
    // amount, the quantity and the mark as numbers.
    void bind(int p, const char* v, int bytes = -1) const
    {
        if (p == 5 || p == 7 || p == 10)
            sqlite3_bind_int64(insert, p, std::atoll(v));
        else
            sqlite3_bind_text(insert, p, v, bytes, SQLITE_STATIC);
    }
    void step() const
    {
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
};

// The same records inserted straight into a new coupon file in one transaction.
void rawInsertAll(const QString& path, const std::vector<std::array<std::string, 10>>& coupons)
{
    const RawCouponInserts inserts(path);
    for (const auto& row : coupons) {
        for (int c = 0; c < 10; ++c) {
            const std::string& v = row[static_cast<size_t>(c)];
            inserts.bind(c + 1, v.c_str(), static_cast<int>(v.size()));
        }
        inserts.step();
    }
}

// The least a CSV export of the coupons needs, in plain C: SQLite's rows in record order, each
// field written by fprintf (a text in quotes when it holds a separator, a quote or a line break,
// an amount as its ten-thousandths), a line ending in CR LF.
void rawCsvExport(const QString& couponPath, const QString& csvPath)
{
    sqlite3* db = openRaw(couponPath);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT Brand, Product, Category, \"Sub-Category\", Value, Expiration, Quantity, Location, "
        "Comments, \"In Use\" FROM Coupons ORDER BY rowid",
        -1, &s, nullptr);
    std::FILE* out = std::fopen(csvPath.toLocal8Bit().constData(), "wb");
    std::fputs("\xEF\xBB\xBF"
               "Brand,Product,Category,Sub-Category,Value,Expiration,Quantity,Location,Comments,"
               "In Use\r\n",
               out);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < 10; ++c) {
            if (c > 0)
                std::fputc(',', out);
            if (c == 4) {
                const sqlite3_int64 value = sqlite3_column_int64(s, c);
                std::fprintf(out, "%lld.%04lld", value / 10000, value % 10000);
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            if (!text)
                continue;
            if (std::strpbrk(text, ",\"\r\n")) {
                std::fputc('"', out);
                for (const char* t = text; *t; ++t) {
                    if (*t == '"')
                        std::fputc('"', out);
                    std::fputc(*t, out);
                }
                std::fputc('"', out);
            } else {
                std::fputs(text, out);
            }
        }
        std::fputs("\r\n", out);
    }
    std::fclose(out);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// File > Export > Coupons as CSV... and File > Import > Coupons from CSV... in the main window; the
// import beside the same inserts straight into SQLite in one transaction.
void benchCsv(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString source = dir.filePath(QStringLiteral("csv-source.cpn"));
    const QString csvFile = dir.filePath(QStringLiteral("coupons.csv"));
    buildCouponFile(source);
    Window window(dialogs);
    window.open(source);
    dialogs.saveName = csvFile;
    const std::vector<Timing> exported =
        measureEach(3, {{{}, [&] { window.run("mnuFileExportCsvCoupons"); }},
                        {{}, [&] { rawCsvExport(source, dir.filePath(QStringLiteral("raw.csv"))); }}});
    dialogs.saveName.reset();

    int run = 0;
    auto newFile = [&](const char* prefix) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.cpn").arg(QLatin1String(prefix)).arg(++run));
        Database::create(path)->createTable(couponsTable());
        return path;
    };
    const Timing imported = measure(
        3, [&] { window.open(newFile("import")); }, [&] { window.importCsvCoupons(csvFile); });
    window.sayWhenNotAllImported();

    const auto coupons = rawCoupons(source);
    QString target;
    const double raw = measure(
                           3, [&] { target = newFile("raw"); }, [&] { rawInsertAll(target, coupons); })
                           .ms;
    header("SQLite");
    report(QStringLiteral("CSV import of %1 coupons").arg(g_records), imported.ms, raw, imported.peakMB);
    note(QStringLiteral("Snipkeeper: reading, checking and storing the file, then the recount; SQLite: the "
                        "same INSERTs in one transaction"));
    report(QStringLiteral("CSV export of %1 coupons").arg(g_records), exported[0].ms, exported[1].ms,
           exported[0].peakMB);
    note(QStringLiteral("SQLite+fprintf: the rows in record order, each field printed as stored"));
}

// ---------------------------------------------------------------------------------------------
// A session

// Says how far a bar had come at the middle of its time, "MISS" beside a share more than 15% off
// the half.
void reportBar(const QString& what, const BarTrace& bar)
{
    const double share = bar.shareAtMiddle();
    const bool missed = bar.shown.empty() || std::abs(share - 0.5) > 0.15 * 0.5;
    std::printf("%-58s %9.0f%% at half its time (42.5-57.5%%)%s\n", qPrintable(what), share * 100,
                missed ? " MISS" : "");
}

// The shares `bar` shows, timed by `traces`, into a trace of its own at the end of theirs.
void traceBar(QProgressBar* bar, ProgressTraces& traces)
{
    traces.bars.emplace_back();
    const size_t index = traces.bars.size() - 1;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [bar, &traces, index](int value) {
        if (bar->maximum() > bar->minimum())
            traces.bars[index].shown.emplace_back(traces.clock.nsecsElapsed() / 1e6,
                                                  double(value - bar->minimum()) /
                                                      double(bar->maximum() - bar->minimum()));
    });
}

// Notes when a key pressed after a message reaches the window. The window's own input waits while
// a command runs, though the command lets the event loop run now and then: the key reaches it once
// the command has returned to the event loop and the work queued before the key is done.
class KeyWatch final : public QObject
{
public:
    static constexpr int key = Qt::Key_F35; // bound to nothing
    explicit KeyWatch(const Window& window) : m_window(window) {}

    void press()
    {
        m_behindCommand = false;
        m_sincePressed.start();
        post();
    }
    double handledMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != key)
            return QObject::eventFilter(watched, event);
        if (m_window.inCommand || !m_behindCommand) {
            m_behindCommand = !m_window.inCommand;
            post(); // behind what the command has queued
        } else {
            handledMs = m_sincePressed.nsecsElapsed() / 1e6;
        }
        return true;
    }

private:
    void post() const
    {
        QCoreApplication::postEvent(const_cast<frmMain*>(&m_window.frm),
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }

    const Window& m_window;
    QElapsedTimer m_sincePressed;
    bool m_behindCommand = false; // posted again once the command had returned
};

// The commands a user runs on a large file one after another in one window of one program: each
// one's time, its peak of memory, and what the program holds after it, the allocator keeping what
// it keeps; how long the window takes to answer a key after the file's "opened" message; and how
// far the bars of the long commands have come at the middle of their time.
void benchSession(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString couponPath = dir.filePath(QStringLiteral("session.cpn"));
    const QString listPath = dir.filePath(QStringLiteral("session.shl"));
    const QString csvPath = dir.filePath(QStringLiteral("session.csv"));
    const QString importPath = dir.filePath(QStringLiteral("session-import.cpn"));
    // Every coupon in a category of the list; a quarter expired, so the purge has work.
    buildListedCoupons(couponPath, QStringLiteral("CASE i % 4 WHEN 0 THEN '2026-06-30 00:00:00' "
                                                  "ELSE '2027-06-30 00:00:00' END"));
    buildShoppingList(listPath);
    Database::create(importPath)->createTable(couponsTable());

    Window window(dialogs);
    window.frm.widgets().options.optPurgeItem->button(2)->click(); // expired and used
    window.frm.widgets().options.optPurgeMode->button(1)->click(); // remove one
    auto* bar = window.frm.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    ProgressTraces traces;
    dialogs.traces = &traces;
    KeyWatch keys(window);
    qApp->installEventFilter(&keys);
    double openedAtMs = 0;
    dialogs.onMessage = [&](const QString& text) {
        if (text != QLatin1String("Coupon Database opened"))
            return;
        // A message box over the window, read and closed by the user a moment later.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Snipkeeper"), text, QMessageBox::Ok,
                        &window.frm);
        QTimer::singleShot(300, &box, &QMessageBox::accept);
        box.exec();
        openedAtMs = traces.clock.nsecsElapsed() / 1e6;
        keys.press();
    };

    std::printf("\nA session in one window, %d coupons\n", g_records);
    std::printf("%-58s %13s %9s %9s\n", "command", "time", "peak", "held");
    double sessionPeak = 0;
    double mostHeld = 0;
    std::map<QString, BarTrace> bars;
    const auto step = [&](const QString& what, const std::function<void()>& work) {
        traces.bars.clear();
        // Full, as a command before leaves it, so that the command's start at 0 shows.
        bar->setValue(bar->maximum());
        traceBar(bar, traces);
        peak::reset();
        traces.clock.start();
        work();
        QCoreApplication::processEvents();
        const double ms = traces.clock.nsecsElapsed() / 1e6;
        QObject::disconnect(bar, &QProgressBar::valueChanged, bar, nullptr);
        const double peakMB = peak::megabytes();
        const double held = peak::residentMegabytes();
        sessionPeak = std::max(sessionPeak, peakMB);
        mostHeld = std::max(mostHeld, held);
        std::printf("%-58s %10.1f ms %6.0f MB %6.0f MB\n", qPrintable(what), ms, peakMB, held);
        bars[what + QStringLiteral(", status bar")] = traces.bars.front();
        for (size_t i = 1; i < traces.bars.size(); ++i)
            bars[what + QStringLiteral(", progress window %1").arg(i)] = traces.bars[i];
    };
    const auto run = [&](const char* action) { return [&window, action] { window.run(action); }; };

    step(QStringLiteral("File Open of the shopping list"), [&] { window.open(listPath); });
    step(QStringLiteral("File Open of the coupon file"), [&] { window.open(couponPath); });
    while (keys.handledMs < 0)
        QCoreApplication::processEvents();
    dialogs.onMessage = {};
    step(QStringLiteral("Go Shopping, every coupon found"), run("mnuFileGoShopping"));
    step(QStringLiteral("Clear All In-Use"), run("mnuOptionsClearUsed"));
    step(QStringLiteral("Exp. Check"), run("mnuFileExpCheck"));
    step(QStringLiteral("Purge expired and used, remove one"), run("mnuFilePurge"));
    step(QStringLiteral("Edit > Undo of that purge"), run("mnuEditUndo"));
    dialogs.font = reportFont;
    dialogs.saveName = dir.filePath(QStringLiteral("session.pdf"));
    step(QStringLiteral("PDF export of the coupon report"), run("mnuFileExportCoupons"));
    dialogs.font.reset();
    dialogs.saveName = csvPath;
    step(QStringLiteral("CSV export of the coupons"), run("mnuFileExportCsvCoupons"));
    dialogs.saveName.reset();
    step(QStringLiteral("CSV import into a new coupon file"), [&] {
        window.open(importPath);
        window.importCsvCoupons(csvPath);
    });
    window.sayWhenNotAllImported();
    qApp->removeEventFilter(&keys);
    dialogs.onMessage = {};
    dialogs.traces = nullptr;

    const double limit = memoryLimit(g_records);
    std::printf("%-58s %13s %6.0f MB%s %6.0f MB%s\n", "the session's peak and the most held between commands",
                "", sessionPeak, sessionPeak > limit ? " MISS" : "", mostHeld,
                mostHeld > limit / 2 ? " MISS" : "");
    note(QStringLiteral("targets: a peak up to %1 MB, up to %2 MB held between commands")
             .arg(limit)
             .arg(limit / 2));
    std::printf("%-58s %10.1f ms%s\n", "a key handled after \"Coupon Database opened\" closes",
                keys.handledMs, keys.handledMs > 100 ? " MISS" : "");
    note(QStringLiteral("target: 100 ms; the message closed at %1 ms of the opening")
             .arg(openedAtMs, 0, 'f', 1));
    for (const QString& name : {QStringLiteral("Go Shopping, every coupon found, status bar"),
                                QStringLiteral("PDF export of the coupon report, status bar"),
                                QStringLiteral("PDF export of the coupon report, progress window 1"),
                                QStringLiteral("CSV import into a new coupon file, progress window 1"),
                                QStringLiteral("CSV import into a new coupon file, progress window 2")})
        reportBar(name, bars[name]);
}

// ---------------------------------------------------------------------------------------------
// Jet files

// A Jet 4 coupon file of g_records coupons, as the files of earlier versions were kept, written by
// the tests' jetwrite.py.
bool buildJetCouponFile(const QString& path)
{
    QJsonArray columns;
    for (const auto& [name, type, length] :
         std::initializer_list<std::tuple<const char*, const char*, int>>{{"ID", "long", 0},
                                                                          {"Brand", "text", 40},
                                                                          {"Product", "text", 40},
                                                                          {"Category", "text", 30},
                                                                          {"Sub-Category", "text", 20},
                                                                          {"Value", "money", 0},
                                                                          {"Expiration", "datetime", 0},
                                                                          {"Quantity", "int", 0},
                                                                          {"Location", "text", 20},
                                                                          {"Comments", "text", 75},
                                                                          {"In Use", "bool", 0}})
        columns.append(QJsonObject{{"name", name},
                                   {"type", type},
                                   {"length", length},
                                   {"autonum", length == 0 && !qstrcmp(name, "ID")}});
    QJsonArray rows;
    for (int i = 1; i <= g_records; ++i)
        rows.append(QJsonArray{i, QStringLiteral("Brand %1").arg(i % 500),
                               QStringLiteral("Product %1").arg(i), QStringLiteral("Category %1").arg(i % 40),
                               "", QStringLiteral("0.%1").arg(50 + i % 100, 2, 10, QLatin1Char('0')),
                               "2027-06-30T00:00:00", 1 + i % 5, "Drawer", "", false});
    const QString tablesFile = path + QStringLiteral(".json");
    QFile file(tablesFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject table{{"name", "Coupons"}, {"columns", columns}, {"rows", rows}};
    file.write(QJsonDocument(QJsonObject{{"tables", QJsonArray{table}}}).toJson(QJsonDocument::Compact));
    file.close();
    QProcess writer;
    writer.start(QStringLiteral("python3"),
                 {QStringLiteral(SNIP_JETWRITE), path, QStringLiteral("4"), tablesFile});
    const bool written = writer.waitForFinished(-1) && writer.exitCode() == 0;
    QFile::remove(tablesFile);
    return written;
}

// The least a conversion needs: libmdb reads every record into bound text, which goes straight into
// SQLite in one transaction, the amount and the whole numbers converted.
void rawJetConversion(const QString& jetFile, const QString& target)
{
    MdbHandle* mdb = mdb_open(jetFile.toUtf8().constData(), MDB_NOFLAGS);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    mdb_read_catalog(mdb, MDB_TABLE);
    char name[] = "Coupons";
    MdbTableDef* table = mdb_read_table_by_name(mdb, name, MDB_TABLE);
    mdb_read_columns(table);
    std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
    for (unsigned i = 0; i < table->num_cols; ++i)
        mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), nullptr);

    {
        const RawCouponInserts inserts(target);
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            // The amount as its ten-thousandths, from the text libmdb gives it in.
            char value[24];
            std::snprintf(value, sizeof value, "%lld",
                          std::llround(std::strtod(bound[5].data(), nullptr) * 10000));
            for (int p = 1; p <= 10; ++p)
                inserts.bind(p, p == 5 ? value : bound[static_cast<size_t>(p)].data());
            inserts.step();
        }
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
}

// File > Open of a Jet 4 coupon file, converted and opened, beside libmdb's reading of it with the
// same inserts straight into SQLite in one transaction.
void benchJet(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString jetFile = dir.filePath(QStringLiteral("earlier.cpn"));
    if (!buildJetCouponFile(jetFile)) {
        std::printf("The Jet file could not be written (python3 and %s are needed)\n", SNIP_JETWRITE);
        return;
    }
    // Writing the Jet file took the bench some 600 MB at a million coupons (its JSON for the
    // tests' writer), which no user's program holds: it goes back before the conversion is measured.
    giveBackFreedMemory();
    int run = 0;
    auto newName = [&](const char* prefix) {
        return dir.filePath(QStringLiteral("%1-%2.cpn").arg(QLatin1String(prefix)).arg(++run));
    };
    Window window(dialogs);
    QString target;
    const std::vector<Timing> t =
        measureEach(3, {{[&] { dialogs.saveName = newName("jet-converted"); }, [&] { window.open(jetFile); }},
                        {[&] {
                             target = newName("jet-raw");
                             Database::create(target)->createTable(couponsTable());
                         },
                         [&] { rawJetConversion(jetFile, target); }}});
    dialogs.saveName.reset();
    if (window.frm.state().numcoupons != g_records)
        std::printf("The conversion stored %d coupons of %d\n", window.frm.state().numcoupons, g_records);
    header("libmdb+SQLite");
    report(QStringLiteral("Jet 4 conversion of %1 coupons").arg(g_records), t[0].ms, t[1].ms, t[0].peakMB);
    note(QStringLiteral(
        "Snipkeeper: File > Open, reading, checking and storing every record, checking the new "
        "file, opening it; libmdb+SQLite: bound reads and the same INSERTs in one transaction"));
}

// ---------------------------------------------------------------------------------------------
// Finding and sorting in the coupon grid

// The rows a grid shows at most at the window's size, read as the grid reads them once it has its
// keys.
constexpr int screenfulOfRows = 20;

// The keys of `sql` (bound to `text` unless empty), then the first screenful of their rows, as
// the least SQLite needs to show a filtered or sorted grid.
void rawKeysAndScreenful(sqlite3* db, const char* sql, const QByteArray& text)
{
    std::vector<sqlite3_int64> keys;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (!text.isEmpty())
        sqlite3_bind_text(s, 1, text.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT * FROM Coupons WHERE rowid = ?1", -1, &s, nullptr);
    for (size_t i = 0; i < keys.size() && i < screenfulOfRows; ++i) {
        sqlite3_bind_int64(s, 1, keys[i]);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                (void)sqlite3_column_text(s, c);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// A line whose target is a time up to 100,000 coupons, where "MISS" marks a time over `targetMs`;
// beyond that, where SQLite alone takes longer, a ratio over 3 as for the other lines.
void reportWithin(const QString& what, double ours, double sqlite, double targetMs)
{
    if (g_records <= 100000)
        printLine(what, ours, sqlite, 0, ours > targetMs);
    else
        report(what, ours, sqlite);
}

// Finding and sorting in the main window's coupon grid: each key press in the Find box and each
// click on a column header, until the grid has painted its rows; the worst of each is compared with
// the target of 150 ms at 100,000 coupons.
void benchFinding(const QTemporaryDir& dir, SilentDialogs& dialogs)
{
    const QString path = dir.filePath(QStringLiteral("find.cpn"));
    buildCouponFile(path);
    Window window(dialogs);
    window.open(path);
    auto* find = window.frm.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* grid = window.frm.findChild<QTableView*>(QStringLiteral("dbgCoupons"));
    const auto shown = [grid](const std::function<void()>& work) {
        return timedOnce([&] {
            work();
            QCoreApplication::processEvents();
            grid->viewport()->repaint();
        });
    };
    sqlite3* raw = openRaw(path);
    header("SQLite");

    const QString typed = QStringLiteral("product 9999");
    double worstKey = 0;
    double worstRawKey = 0;
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        const QChar key = typed[length - 1];
        worstKey =
            std::max(worstKey, shown([&] {
                         QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
                         QApplication::sendEvent(find, &press);
                     }));
        const QByteArray pattern = '%' + typed.left(length).toUtf8() + '%';
        worstRawKey =
            std::max(worstRawKey, timedOnce([&] {
                         rawKeysAndScreenful(
                             raw,
                             "SELECT rowid FROM Coupons WHERE Brand LIKE ?1 OR Product LIKE ?1 OR Category "
                             "LIKE ?1 OR \"Sub-Category\" LIKE ?1 OR Location LIKE ?1 OR Comments LIKE ?1 "
                             "ORDER BY rowid",
                             pattern);
                     }));
    }
    reportWithin(QStringLiteral("a key press in the Find box (the worst of %1)").arg(typed.size()), worstKey,
                 worstRawKey, 150);
    find->clear();
    QCoreApplication::processEvents();

    QHeaderView* columns = grid->horizontalHeader();
    struct Sort
    {
        int column;
        Qt::SortOrder order;
        const char* sql;
    };
    const std::vector<Sort> sorts{
        {1, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Brand COLLATE NOCASE, rowid"},
        {1, Qt::DescendingOrder, "SELECT rowid FROM Coupons ORDER BY Brand COLLATE NOCASE DESC, rowid DESC"},
        {2, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Product COLLATE NOCASE, rowid"},
        {5, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Value, rowid"},
        {6, Qt::DescendingOrder, "SELECT rowid FROM Coupons ORDER BY Expiration DESC, rowid DESC"}};
    double worstSort = 0;
    double worstRawSort = 0;
    for (const Sort& sort : sorts) {
        worstSort = std::max(worstSort, shown([&] { columns->setSortIndicator(sort.column, sort.order); }));
        worstRawSort = std::max(worstRawSort, timedOnce([&] { rawKeysAndScreenful(raw, sort.sql, {}); }));
    }
    reportWithin(QStringLiteral("a click on a coupon grid header (the worst of 5 sorts)"), worstSort,
                 worstRawSort, 150);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    sqlite3_close(raw);
}

bool wanted(const QStringList& parts, const char* part)
{
    return parts.isEmpty() || parts.contains(QLatin1String(part));
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
               : QString();
}

} // namespace

// The session runs in a program of its own, which no other part has run in before.
void runSessionAlone(const char* program)
{
    QProcess session;
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(QString::fromLocal8Bit(program), {QString::number(g_records), QStringLiteral("session")});
    session.waitForFinished(-1);
}

// snipkeeper_bench [records] [part...]: the parts are engine, shopping, maintenance, print, csv, jet,
// session
// and find; all by default. Every line works on files of `records` coupons (100,000 by default).
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it is measured, also into a file
    QApplication app(argc, argv);
    g_records = argc > 1 ? std::atoi(argv[1]) : 100000;
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const FixedClock clock;
    setAppClock(&clock);
    std::printf("Files of %d coupons; load average at the start %s; peak memory limit %.0f MB\n", g_records,
                qPrintable(loadAverage()), memoryLimit(g_records));

    SilentDialogs dialogs;
    if (wanted(parts, "engine"))
        benchEngine(dir, dialogs);
    if (wanted(parts, "shopping"))
        benchShopping(dir, dialogs, wanted(parts, "print"));
    if (wanted(parts, "maintenance"))
        benchMaintenance(dir, dialogs);
    if (wanted(parts, "csv"))
        benchCsv(dir, dialogs);
    if (wanted(parts, "jet"))
        benchJet(dir, dialogs);
    if (wanted(parts, "find"))
        benchFinding(dir, dialogs);
    if (wanted(parts, "print")) {
        benchPdfLines(dir);
        benchCouponReportPdf(dir, dialogs);
    }
    if (parts == QStringList{QStringLiteral("session")})
        benchSession(dir, dialogs);
    else if (wanted(parts, "session"))
        runSessionAlone(argv[0]);
    std::printf("\nLoad average at the end %s\n", qPrintable(loadAverage()));
    setAppClock(nullptr);
    return 0;
}
