// Times the engine layer and the main window on a large coupon file, each figure beside the least
// SQLite itself needs for the same work, and prints the ratios.

#include "app/file_commands.h"
#include "app/frm_main.h"
#include "app/list_query_output.h"
#include "data/database.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "maintenance/expiration_check.h"
#include "maintenance/maintenance_lines.h"
#include "maintenance/purge.h"
#include "platform/collecting_printer.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_printer.h"
#include "platform/settings_store.h"
#include "platform/text_helpers.h"
#include "reports/report_lines.h"
#include "shopping/clear_in_use.h"
#include "shopping/coupon_search.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

class SilentDialogs final : public Dialogs
{
public:
    void message(const QString&, const QString&, Icon) override {}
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
    std::unique_ptr<Progress> showProgress(const QString&, const QString&, qint64) override
    {
        return std::make_unique<RunningProgress>();
    }
    std::optional<FontChoice> chooseFont(const FontChoice&) override { return font; }
    void showHelpContents(const QString&) override {}
    void beep() override {}

    std::optional<FontChoice> font;  // the font dialog's answer; Cancel when empty
    std::optional<QString> saveName; // the save dialog's answer; Cancel when empty
    std::optional<int> choice;       // the answer to a choice with details; Cancel when empty
    std::optional<QString> openName; // the open dialog's answer; Cancel when empty

private:
    class RunningProgress final : public Progress
    {
    public:
        bool setValue(qint64) override { return true; }
    };
};

// The median of `runs` timings of `work`, each after an untimed `setup`.
double medianMsAfter(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double medianMs(int runs, const std::function<void()>& work)
{
    return medianMsAfter(
        runs, [] {}, work);
}

void report(const char* what, double ours, double sqlite)
{
    std::printf("%-48s %10.3f ms %10.3f ms %8.1fx\n", what, ours, sqlite, sqlite > 0 ? ours / sqlite : 0.0);
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
    }
}

void buildCouponFile(const QString& path, int records)
{
    auto database = Database::create(path);
    database->createTable(couponsTable());
    database->execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, Quantity, "
            "Location, Comments, \"In Use\") SELECT 'Brand ' || (i % 500), 'Product ' || i, 'Category ' || "
            "(i % 40), '', 5000 + (i % 100) * 100, '2027-06-30 00:00:00', 1 + i % 5, 'Drawer', '', 0 FROM n")
            .arg(records));
}

// Opening as the least a careful program does: open, check the file, count, read the last record.
void rawOpenAndCount(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Coupons", -1, &s, nullptr);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT * FROM Coupons ORDER BY rowid DESC LIMIT 1", -1, &s, nullptr);
    sqlite3_step(s);
    sqlite3_finalize(s);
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

void rawWalk(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Brand, Value, Expiration FROM Coupons ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        (void)sqlite3_column_text(s, 0);
        (void)sqlite3_column_int64(s, 1);
        (void)sqlite3_column_text(s, 2);
    }
    sqlite3_finalize(s);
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
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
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

void rawInsertOne(sqlite3* db)
{
    exec(db, "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity, \"In Use\") "
             "VALUES ('Bench', 'Bench', 'Bench', 5000, '2027-12-31 00:00:00', 1, 0)");
}

// A report of `count` lines as the coupon report lays them out.
QStringList reportLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("BRAND %1..........PRODUCT %2.......$0.50...02.....06/12/98.....Drawer")
                         .arg(i % 500, 3, 10, QLatin1Char('0'))
                         .arg(i, 6, 10, QLatin1Char('0')));
    return lines;
}

// The same text written straight with QPainter: a line after the other, a new page when one is full.
void plainPdfLoop(const QStringList& lines, const QFont& font, const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    QPainter painter(&printer);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const qreal bottom = printer.pageRect(QPrinter::DevicePixel).height();
    qreal y = 0;
    for (const QString& line : lines) {
        if (y + metrics.lineSpacing() > bottom) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

// A report printed through the Printer interface into a PDF file, beside the plain QPainter loop.
void benchPdfExport(const QTemporaryDir& dir)
{
    const QStringList lines = reportLines(100000);
    const Printer::Font font{QStringLiteral("Courier New"), 10};
    const QString fileName = dir.filePath(QStringLiteral("report.pdf"));
    int pagesSeen = 0;
    const double ours = medianMs(3, [&] {
        QtPrinter output;
        output.setPageProgress([&](int page, int) { pagesSeen = page; });
        CollectingPrinter printer([&](const PrintJob& job) { output.exportPdf(job, fileName); });
        printer.setFont(font);
        for (const QString& line : lines)
            printer.printLine(line);
        printer.endDocument();
    });
    QFont plainFont(font.name);
    plainFont.setPointSizeF(font.size);
    const QString plainFileName = dir.filePath(QStringLiteral("plain.pdf"));
    const double plain = medianMs(3, [&] { plainPdfLoop(lines, plainFont, plainFileName); });
    std::printf("\n%-48s %13s %13s %9s\n", "work", "Snipkeeper", "QPainter", "ratio");
    report("PDF of 100,000 lines", ours, plain);
    std::printf("%-48s (%d pages, progress reported for each)\n", "", pagesSeen);
}

// File > Print > Export Coupons to PDF in the main window, beside building the same lines from rows
// already read plus the plain QPainter loop writing them.
void benchCouponReportPdf(frmMain& window, SilentDialogs& dialogs, const QTemporaryDir& dir, int records)
{
    const Printer::Font font{QStringLiteral("Courier New"), 10};
    dialogs.font = font;
    dialogs.saveName = dir.filePath(QStringLiteral("coupons.pdf"));
    auto* export_ = window.findChild<QAction*>(QStringLiteral("mnuFileExportCoupons"));
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    const double ours = medianMs(3, [&] {
        export_->trigger();
        QCoreApplication::processEvents();
    });
    const int pages = bar->maximum();
    dialogs.font.reset();
    dialogs.saveName.reset();

    std::vector<ReportCoupon> rows;
    Recordset& coupons = window.data().datcoupons.records();
    for (const QVariantList& row : coupons.rows(0, coupons.size())) {
        auto field = [&](const char* name) { return row[coupons.table().fieldIndex(QLatin1String(name))]; };
        rows.push_back({field("Brand").toString(), field("Product").toString(), field("Value").toDouble(),
                        field("Quantity").toInt(), field("Expiration").toDate(),
                        field("Location").toString()});
    }
    QStringList lines;
    const double building =
        medianMs(3, [&] { lines = couponReport(QStringLiteral("large.cpn"), QDate::currentDate(), rows); });
    QFont plainFont(font.name);
    plainFont.setPointSizeF(font.size);
    const double plain = medianMs(
        3, [&] { plainPdfLoop(lines, plainFont, dir.filePath(QStringLiteral("plain-coupons.pdf"))); });
    std::printf("\n%-48s %13s %13s %9s\n", "work", "Snipkeeper", "lines+QPainter", "ratio");
    report(qPrintable(QStringLiteral("PDF export of the coupon report (%1 coupons)").arg(records)), ours,
           building + plain);
    std::printf("%-48s (%d pages, the progress bar at page %d at the end; building the lines %.0f ms)\n", "",
                pages, bar->value(), building);
}

// A shown window with a query output list and its progress bar, as the commands write into.
struct QueryWindow
{
    QueryWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        lstQuery->setUniformItemSizes(true);
        tabs->addTab(lstQuery, QStringLiteral(" Query Output"));
        layout->addWidget(tabs);
        layout->addWidget(progress);
        window.show();
    }

    QWidget window;
    QTabWidget* tabs = new QTabWidget;
    QListView* lstQuery = new QListView;
    QProgressBar* progress = new QProgressBar;
    ListQueryOutput output{tabs, 0, lstQuery, progress, &window};
};

void runAll(sqlite3* db, sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            (void)sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    (void)db;
}

void rawSearch(sqlite3* db)
{
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT c.rowid, s.Item, c.Brand, c.Product, c.Value, c.Quantity, c.Expiration, "
                       "c.Location FROM list.\"Shopping List\" s JOIN Coupons c ON c.Category = s.Item "
                       "COLLATE NOCASE WHERE c.\"In Use\" = 0 ORDER BY s.rowid, c.rowid",
                       -1, &s, nullptr);
    runAll(db, s);
    exec(db, "UPDATE Coupons SET \"In Use\" = 1 WHERE \"In Use\" = 0 AND Category IN (SELECT Item FROM "
             "list.\"Shopping List\")");
    exec(db, "COMMIT");
}

void rawClearInUse(sqlite3* db)
{
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Brand, Product, Location FROM Coupons WHERE \"In Use\" = 1 ORDER BY rowid",
                       -1, &s, nullptr);
    runAll(db, s);
    exec(db, "UPDATE Coupons SET \"In Use\" = 0 WHERE \"In Use\" = 1");
    exec(db, "COMMIT");
}

// The search over `records` coupons in 1,000 categories with a list of those 1,000 items, every
// coupon found and marked, and the clearing of all those marks, written into a real list box.
void benchShopping(const QTemporaryDir& dir, int records)
{
    constexpr int categories = 1000;
    const QString couponPath = dir.filePath(QStringLiteral("shopping.cpn"));
    const QString listPath = dir.filePath(QStringLiteral("shopping.shl"));
    {
        auto coupons = Database::create(couponPath);
        coupons->createTable(couponsTable());
        coupons->execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, "
                "Quantity, Location, Comments, \"In Use\") SELECT 'Brand ' || (i % 500), 'Product ' || i, "
                "'Category ' || (i % %2), '', 2500 + (i % 100) * 100, '2027-06-30 00:00:00', 1 + i % 5, "
                "'Drawer', '', 0 FROM n")
                .arg(records)
                .arg(categories));
        auto list = Database::create(listPath);
        list->createTable(shoppingListTable());
        list->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO \"Shopping List\" (Item) SELECT 'CATEGORY ' || i FROM n")
                .arg(categories - 1));
    }
    QueryWindow window;
    ListQueryOutput& output = window.output;

    DataSource datcoupons(QStringLiteral("datcoupons"));
    datcoupons.setRecordset(Database::open(couponPath)->openRecordset(QStringLiteral("Coupons")));
    auto items = Database::open(listPath)->openRecordset(QStringLiteral("Shopping List"));
    sqlite3* raw = nullptr;
    sqlite3_open(couponPath.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    exec(raw, ("ATTACH '" + listPath.toStdString() + "' AS list").c_str());
    auto markNone = [&] { exec(raw, "UPDATE Coupons SET \"In Use\" = 0"); };
    auto markAll = [&] { exec(raw, "UPDATE Coupons SET \"In Use\" = 1"); };
    const SavingsLimits limits{0.35f, 0.50f};

    int located = 0;
    const double ours = medianMsAfter(3, markNone, [&] {
        located = CouponSearch(datcoupons.records(), *items, output).run(limits, categories).located;
        QCoreApplication::processEvents();
    });
    const double rawMs = medianMsAfter(3, markNone, [&] { rawSearch(raw); });
    std::printf("\n");
    report(qPrintable(QStringLiteral("coupon search, %1 items, %2 found").arg(categories).arg(located)), ours,
           rawMs);
    const double clearOurs = medianMsAfter(3, markAll, [&] {
        ClearInUse(datcoupons, output).run(records);
        QCoreApplication::processEvents();
    });
    report("clear in-use marks, all in use", clearOurs,
           medianMsAfter(3, markAll, [&] { rawClearInUse(raw); }));
    report("clear in-use marks, none in use",
           medianMsAfter(3, markNone,
                         [&] {
                             ClearInUse(datcoupons, output).run(records);
                             QCoreApplication::processEvents();
                         }),
           medianMsAfter(3, markNone, [&] { rawClearInUse(raw); }));
    std::printf("%-48s (SQLite: one SELECT of what the lines show and one UPDATE, in one transaction)\n", "");
    sqlite3_close(raw);
}

// Half the coupons expired or in use, quantities 1 to 5, so an automatic purge of both removing
// one coupon each deletes some and lowers the rest.
void buildMaintenanceFile(const QString& path, int records)
{
    QFile::remove(path);
    auto database = Database::create(path);
    database->createTable(couponsTable());
    database->execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, Quantity, "
            "Location, Comments, \"In Use\") SELECT 'Brand ' || (i % 500), 'Product ' || i, 'Category ' || "
            "(i % 40), '', 5000 + (i % 100) * 100, CASE i % 4 WHEN 0 THEN '2026-06-30 00:00:00' WHEN 1 THEN "
            "'2026-12-24 00:00:00' ELSE '2027-06-30 00:00:00' END, 1 + i % 5, 'Drawer', '', i % 4 = 1 FROM n")
            .arg(records));
}

class NoManualPurge final : public ManualPurge
{
public:
    ManualPurgeAnswer ask(const PurgeCoupon&) override { return {}; }
};

// The least the expiration check needs: one SELECT of the coupons due within a week, and the same
// lines built from them.
void rawExpirationCheck(sqlite3* db, const QDate& today, QStringList& lines)
{
    lines.clear();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Brand, Product, Location, Expiration FROM Coupons WHERE julianday(Expiration) "
                       "<= julianday(?1) + 7 ORDER BY rowid",
                       -1, &s, nullptr);
    const QByteArray day = today.toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(s, 1, day.constData(), -1, SQLITE_TRANSIENT);
    ExpirationLineWriter writer;
    auto text = [s](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QDate expiration = QDate::fromString(text(3).left(10), Qt::ISODate);
        lines.append(
            writer.line(text(0), text(1), text(2), expiration, *expirationStatus(today.daysTo(expiration))));
    }
    sqlite3_finalize(s);
}

void rawPurgeRemoveOne(sqlite3* db, const QDate& today)
{
    const QByteArray day = "'" + today.toString(Qt::ISODate).toUtf8() + " 00:00:00'";
    exec(db, "BEGIN IMMEDIATE");
    exec(db, ("DELETE FROM Coupons WHERE (\"In Use\" = 1 OR Expiration < " + day + ") AND Quantity <= 1")
                 .constData());
    exec(
        db,
        ("UPDATE Coupons SET Quantity = Quantity - 1, \"In Use\" = 0 WHERE (\"In Use\" = 1 OR Expiration < " +
         day + ") AND Quantity > 1")
            .constData());
    exec(db, "COMMIT");
}

// The expiration check and an automatic purge of expired and used coupons, one removed from each,
// over `records` coupons written into a real list box.
void benchMaintenance(const QTemporaryDir& dir, int records)
{
    const QDate today(2026, 12, 20);
    const QString path = dir.filePath(QStringLiteral("maintenance.cpn"));
    buildMaintenanceFile(path, records);
    QueryWindow window;
    ListQueryOutput& output = window.output;

    std::printf("\n");
    {
        auto coupons = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        QStringList rawLines;
        const double ours = medianMs(5, [&] {
            ExpirationCheck(*coupons, output).run(today, records);
            QCoreApplication::processEvents();
        });
        const double rawMs = medianMs(5, [&] { rawExpirationCheck(raw, today, rawLines); });
        report(qPrintable(QStringLiteral("expiration check, %1 listed").arg(rawLines.size())), ours, rawMs);
        sqlite3_close(raw);
    }
    NoManualPurge noManual;
    std::unique_ptr<Recordset> coupons;
    const double ours = medianMsAfter(
        3,
        [&] {
            coupons.reset();
            buildMaintenanceFile(path, records);
            coupons = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        },
        [&] {
            Purge(*coupons, output, noManual)
                .run(PurgeItem::ExpiredAndUsed, PurgeMode::RemoveOne, today, records);
            QCoreApplication::processEvents();
        });
    coupons.reset();
    sqlite3* raw = nullptr;
    const double rawMs = medianMsAfter(
        3,
        [&] {
            if (raw)
                sqlite3_close(raw);
            buildMaintenanceFile(path, records);
            sqlite3_open(path.toUtf8().constData(), &raw);
        },
        [&] { rawPurgeRemoveOne(raw, today); });
    const int left = [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM Coupons", -1, &s, nullptr);
        sqlite3_step(s);
        const int count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return count;
    }();
    sqlite3_close(raw);
    report(qPrintable(QStringLiteral("purge all, remove one (%1 deleted, %2 lowered)")
                          .arg(records - left)
                          .arg(records / 2 - (records - left))),
           ours, rawMs);
    std::printf("%-48s (SQLite: the check's SELECT and its lines; the purge's DELETE and UPDATE in one "
                "transaction)\n",
                "");
}

// The large coupon file the engine's lines and the coupon report work on, built on first use.
QString largeCouponFile(const QTemporaryDir& dir, int records)
{
    const QString path = dir.filePath(QStringLiteral("large.cpn"));
    if (QFile::exists(path))
        return path;
    QElapsedTimer build;
    build.start();
    buildCouponFile(path, records);
    std::printf("Coupon file of %d records built in %.0f ms\n\n", records, build.nsecsElapsed() / 1e6);
    return path;
}

// The engine and the main window on one large coupon file.
void benchEngine(const QTemporaryDir& dir, frmMain& window, int records)
{
    const QString path = largeCouponFile(dir, records);
    std::printf("%-48s %13s %13s %9s\n", "work", "Snipkeeper", "SQLite", "ratio");

    report("open, check, count, read the last record (engine)",
           medianMs(9, [&] { engineOpenAndCount(path); }), medianMs(9, [&] { rawOpenAndCount(path); }));
    const double windowOpen = medianMs(5, [&] {
        window.files().OpenDataFile(path, DataFileKind::Coupon);
        QCoreApplication::processEvents();
    });
    report("File Open of the coupon file (main window)", windowOpen,
           medianMs(9, [&] { rawOpenAndCount(path); }));
    {
        const double save = windowSaveMs(window, 9);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, "PRAGMA synchronous=NORMAL");
        report("Save of an added coupon (main window)", save, medianMs(9, [&] { rawInsertOne(db); }));
        std::printf("%-48s %10.3f ms   (what a Save's painting costs at most)\n",
                    "  a full repaint of the main window alone", medianMs(9, [&] { window.repaint(); }));
        sqlite3_close(db);
    }

    auto rs = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    report("grid block of 256 rows at the end", medianMs(9, [&] { (void)rs->rows(records - 256, 256); }),
           medianMs(9, [&] {
               sqlite3_stmt* s = nullptr;
               sqlite3_prepare_v2(raw,
                                  "SELECT rowid, * FROM Coupons WHERE rowid > ?1 ORDER BY rowid LIMIT 256",
                                  -1, &s, nullptr);
               sqlite3_bind_int(s, 1, records - 256);
               while (sqlite3_step(s) == SQLITE_ROW) {
                   for (int c = 0; c < sqlite3_column_count(s); ++c)
                       (void)sqlite3_column_text(s, c);
               }
               sqlite3_finalize(s);
           }));
    report("walk MoveFirst..EOF reading three fields", medianMs(5, [&] { engineWalk(*rs); }),
           medianMs(5, [&] { rawWalk(raw); }));
    auto findAll = [&](const QString& category) {
        int found = 0;
        const Conditions conditions{{QStringLiteral("Category"), category}, {inUseField, false}};
        rs->FindFirst(conditions);
        while (!rs->NoMatch()) {
            ++found;
            rs->FindNext(conditions);
        }
        return found;
    };
    auto rawFindAll = [&](const char* sql, const QByteArray& value) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
        sqlite3_bind_text(s, 1, value.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    };
    report("find every coupon of a category (2.5%)",
           medianMs(5, [&] { findAll(QStringLiteral("category 7")); }), medianMs(5, [&] {
               rawFindAll("SELECT rowid FROM Coupons WHERE Category = ?1 COLLATE NOCASE AND \"In Use\" = 0 "
                          "ORDER BY rowid",
                          "category 7");
           }));
    report("find an accented category (none stored)", medianMs(5, [&] { findAll(QStringLiteral("Crème")); }),
           medianMs(5, [&] {
               rawFindAll("SELECT rowid FROM Coupons WHERE Category = ?1 COLLATE NOCASE AND \"In Use\" = 0 "
                          "ORDER BY rowid",
                          "Crème");
           }));
    sqlite3_close(raw);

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
                .arg(records));
        auto brands = database->openRecordset(QStringLiteral("Brands"));
        int next = 0;
        auto store = [&](const QString& prefix) {
            brands->AddNew();
            brands->setValue(QStringLiteral("Brand"), prefix + QString::number(++next));
            brands->Update();
        };
        const double accented = medianMs(5, [&] { store(QStringLiteral("Café ")); });
        const double plain = medianMs(5, [&] { store(QStringLiteral("Cafe ")); });
        std::printf("%-48s %10.3f ms %10.3f ms %8.1fx\n", "store a pick-list value with an accent", accented,
                    plain, accented / plain);
        std::printf("%-48s (the second column: the same value without the accent)\n", "");
    }

    {
        const QString ours = dir.filePath(QStringLiteral("purge-ours.cpn"));
        const QString theirs = dir.filePath(QStringLiteral("purge-raw.cpn"));
        buildCouponFile(ours, records);
        buildCouponFile(theirs, records);
        report("delete every tenth coupon in one walk", timedOnce([&] { engineDeleteEveryTenth(ours); }),
               timedOnce([&] { rawDeleteEveryTenth(theirs); }));
    }

    const int rows = 3000;
    const double ours = [&] {
        const QString listPath = dir.filePath(QStringLiteral("write.shl"));
        auto database = Database::create(listPath);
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

// The stored values of every coupon, as text and numbers straight from SQLite.
struct RawCoupons
{
    std::vector<std::array<std::string, 10>> rows;
};

RawCoupons rawCoupons(const QString& path)
{
    RawCoupons coupons;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Coupons ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::array<std::string, 10> row;
        for (int c = 0; c < 10; ++c)
            row[static_cast<size_t>(c)] = reinterpret_cast<const char*>(sqlite3_column_text(s, c + 1));
        coupons.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return coupons;
}

// The same records inserted straight into a new coupon file in one transaction.
void rawInsertAll(const QString& path, const RawCoupons& coupons)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO Coupons (Brand, Product, Category, \"Sub-Category\", Value, Expiration, "
        "Quantity, Location, Comments, \"In Use\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        -1, &s, nullptr);
    exec(db, "BEGIN IMMEDIATE");
    for (const auto& row : coupons.rows) {
        for (int c = 0; c < 10; ++c) {
            const std::string& v = row[static_cast<size_t>(c)];
            if (c == 4 || c == 6 || c == 9)
                sqlite3_bind_int64(s, c + 1, std::atoll(v.c_str()));
            else
                sqlite3_bind_text(s, c + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_STATIC);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// File > Export > Coupons as CSV... and File > Import > Coupons from CSV... in the main window; the
// import beside the same inserts straight into SQLite in one transaction.
void benchCsv(const QTemporaryDir& dir, frmMain& window, SilentDialogs& dialogs, int records)
{
    const QString source = dir.filePath(QStringLiteral("csv-source.cpn"));
    const QString csvFile = dir.filePath(QStringLiteral("coupons.csv"));
    buildCouponFile(source, records);
    window.files().OpenDataFile(source, DataFileKind::Coupon);
    QCoreApplication::processEvents();
    dialogs.saveName = csvFile;
    auto* exportCsv = window.findChild<QAction*>(QStringLiteral("mnuFileExportCsvCoupons"));
    const double exported = medianMs(3, [&] { exportCsv->trigger(); });
    dialogs.saveName.reset();

    int run = 0;
    auto newFile = [&](const char* prefix) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.cpn").arg(QLatin1String(prefix)).arg(++run));
        Database::create(path)->createTable(couponsTable());
        return path;
    };
    dialogs.openName = csvFile;
    dialogs.choice = 0;
    auto* importCsv = window.findChild<QAction*>(QStringLiteral("mnuFileImportCsvCoupons"));
    const double imported = medianMsAfter(
        3,
        [&] {
            window.files().OpenDataFile(newFile("import"), DataFileKind::Coupon);
            QCoreApplication::processEvents();
        },
        [&] { importCsv->trigger(); });
    dialogs.openName.reset();
    dialogs.choice.reset();
    if (window.state().numcoupons != records)
        std::printf("The import stored %d coupons of %d\n", window.state().numcoupons, records);

    const RawCoupons coupons = rawCoupons(source);
    QString target;
    const double raw = medianMsAfter(
        3, [&] { target = newFile("raw"); }, [&] { rawInsertAll(target, coupons); });

    std::printf("\n%-48s %13s %13s %9s\n", "work", "Snipkeeper", "SQLite", "ratio");
    const double ratio = imported / raw;
    std::printf("%-48s %10.3f ms %10.3f ms %8.1fx%s\n",
                qPrintable(QStringLiteral("CSV import of %1 coupons").arg(records)), imported, raw, ratio,
                ratio > 3 ? " MISS" : "");
    std::printf("%-48s (Snipkeeper: reading, checking and storing the file, then the recount; SQLite: the "
                "same INSERTs in one transaction)\n",
                "");
    std::printf("%-48s %10.3f ms\n", qPrintable(QStringLiteral("CSV export of %1 coupons").arg(records)),
                exported);
}

bool wanted(const QStringList& parts, const char* part)
{
    return parts.isEmpty() || parts.contains(QLatin1String(part));
}

} // namespace

// snipkeeper_bench [records] [part...]: parts are engine, shopping, maintenance, print and csv; all by
// default.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    SilentDialogs dialogs;
    SettingsStore settings;
    frmMain window(dialogs, settings);
    window.show();
    if (wanted(parts, "engine"))
        benchEngine(dir, window, records);
    if (wanted(parts, "shopping"))
        benchShopping(dir, records);
    if (wanted(parts, "maintenance"))
        benchMaintenance(dir, records);
    if (wanted(parts, "csv"))
        benchCsv(dir, window, dialogs, records);
    if (wanted(parts, "print")) {
        if (!window.data().datcoupons.isBound())
            window.files().OpenDataFile(largeCouponFile(dir, records), DataFileKind::Coupon);
        benchPdfExport(dir);
        benchCouponReportPdf(window, dialogs, dir, records);
    }
    return 0;
}
