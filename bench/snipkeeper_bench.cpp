// Times the engine layer and the main window on a large coupon file, each figure beside the least
// SQLite itself needs for the same work, and prints the ratios.

#include "app/file_commands.h"
#include "app/frm_main.h"
#include "app/list_query_output.h"
#include "data/change_log.h"
#include "data/change_recorder.h"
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
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mdbtools.h>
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

// Opening as the least a careful program does: check the file as the program's opening does (every
// page and every index against its table, on a connection that writes nothing beside the file), then
// open it, count, read the last record.
void rawOpenAndCount(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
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
    QListWidget* lstQuery = new QListWidget;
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

// The purge of benchMaintenance noted for undo, and its undo, over `records` coupons.
void benchUndo(const QTemporaryDir& dir, int records)
{
    const QDate today(2026, 12, 20);
    const QString path = dir.filePath(QStringLiteral("undo.cpn"));
    const QString savedPath = dir.filePath(QStringLiteral("undo-saved.cpn"));
    QueryWindow window;
    NoManualPurge noManual;
    std::unique_ptr<Recordset> coupons;
    std::unique_ptr<ChangeLog> log;
    const auto purge = [&] {
        Purge(*coupons, window.output, noManual)
            .run(PurgeItem::ExpiredAndUsed, PurgeMode::RemoveOne, today, records);
        QCoreApplication::processEvents();
    };
    const auto reopen = [&] {
        log.reset();
        coupons.reset();
        buildMaintenanceFile(path, records);
        coupons = Database::open(path)->openRecordset(QStringLiteral("Coupons"));
        log = std::make_unique<ChangeLog>(coupons->table());
    };
    const auto notedPurge = [&] {
        {
            const ChangeRecorder recorder(*coupons->database(), *log);
            purge();
        }
        log->seal();
    };
    sqlite3* raw = nullptr;
    const auto rawReopen = [&] {
        if (raw)
            sqlite3_close(raw);
        buildMaintenanceFile(path, records);
        sqlite3_open(path.toUtf8().constData(), &raw);
    };
    const double rawPurge = medianMsAfter(3, rawReopen, [&] { rawPurgeRemoveOne(raw, today); });
    std::printf("\n");
    report("purge all, remove one (not noted)", medianMsAfter(3, reopen, purge), rawPurge);
    const double ours = medianMsAfter(3, reopen, notedPurge);
    report(qPrintable(QStringLiteral("purge all, remove one, noted for Undo (%1 records)").arg(log->size())),
           ours, rawPurge);
    std::printf("%-48s %10.1f bytes a record, %.1f MB in all\n", "  what Undo keeps of it",
                double(log->memoryBytes()) / log->size(), log->memoryBytes() / 1e6);
    report("Undo's check that those records stand as left",
           medianMs(5, [&] { (void)log->standsAsLeft(*coupons->database()); }), medianMs(5, [&] {
               sqlite3_stmt* s = nullptr;
               sqlite3_prepare_v2(raw, "SELECT rowid, Quantity, \"In Use\" FROM Coupons", -1, &s, nullptr);
               runAll(raw, s);
           }));
    const double undo = medianMsAfter(
        3,
        [&] {
            reopen();
            notedPurge();
        },
        [&] { log->undo(*coupons->database()); });
    buildMaintenanceFile(savedPath, records);
    report("Undo of that purge", undo,
           medianMsAfter(
               3,
               [&] {
                   rawReopen();
                   rawPurgeRemoveOne(raw, today);
               },
               [&] { rawUndoPurge(raw, savedPath); }));
    sqlite3_close(raw);
    std::printf("%-48s (SQLite: the purge's DELETE and UPDATE; the records stored and set again from a copy "
                "made before the purge)\n",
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
void rawInsertAll(const QString& path, const RawCoupons& coupons)
{
    const RawCouponInserts inserts(path);
    for (const auto& row : coupons.rows) {
        for (int c = 0; c < 10; ++c) {
            const std::string& v = row[static_cast<size_t>(c)];
            inserts.bind(c + 1, v.c_str(), static_cast<int>(v.size()));
        }
        inserts.step();
    }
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

// A Jet 4 coupon file of `records` coupons, as the files of earlier versions were kept, written by
// the tests' jetwrite.py.
bool buildJetCouponFile(const QString& path, int records)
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
    for (int i = 1; i <= records; ++i)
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
    return writer.waitForFinished(-1) && writer.exitCode() == 0;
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
void benchJet(const QTemporaryDir& dir, frmMain& window, SilentDialogs& dialogs, int records)
{
    const QString jetFile = dir.filePath(QStringLiteral("earlier.cpn"));
    if (!buildJetCouponFile(jetFile, records)) {
        std::printf("The Jet file could not be written (python3 and %s are needed)\n", SNIP_JETWRITE);
        return;
    }
    int run = 0;
    auto newName = [&](const char* prefix) {
        return dir.filePath(QStringLiteral("%1-%2.cpn").arg(QLatin1String(prefix)).arg(++run));
    };
    dialogs.openName = jetFile;
    auto* open = window.findChild<QAction*>(QStringLiteral("mnuFileOpen"));
    const double converted = medianMsAfter(
        3, [&] { dialogs.saveName = newName("jet-converted"); }, [&] { open->trigger(); });
    dialogs.openName.reset();
    dialogs.saveName.reset();
    if (window.state().numcoupons != records)
        std::printf("The conversion stored %d coupons of %d\n", window.state().numcoupons, records);

    QString target;
    const double raw = medianMsAfter(
        3,
        [&] {
            target = newName("jet-raw");
            Database::create(target)->createTable(couponsTable());
        },
        [&] { rawJetConversion(jetFile, target); });

    std::printf("\n%-48s %13s %13s %9s\n", "work", "Snipkeeper", "libmdb+SQLite", "ratio");
    const double ratio = converted / raw;
    std::printf("%-48s %10.3f ms %10.3f ms %8.1fx%s\n",
                qPrintable(QStringLiteral("Jet 4 conversion of %1 coupons").arg(records)), converted, raw,
                ratio, ratio > 3 ? " MISS" : "");
    std::printf(
        "%-48s (Snipkeeper: File > Open, reading, checking and storing every record, checking the new "
        "file, opening it; libmdb+SQLite: bound reads and the same INSERTs in one transaction)\n",
        "");
}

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

void reportWithin(const char* what, double ours, double sqlite, double targetMs)
{
    std::printf("%-48s %10.3f ms %10.3f ms %8.1fx%s\n", what, ours, sqlite, sqlite > 0 ? ours / sqlite : 0.0,
                ours > targetMs ? " MISS" : "");
}

// Finding and sorting in the main window's coupon grid: each key press in the Find box and each
// click on a column header, until the grid has painted its rows; the worst of each is compared with
// the target of 150 ms.
void benchFinding(const QTemporaryDir& dir, frmMain& window, int records)
{
    const QString path = largeCouponFile(dir, records);
    if (!window.data().datcoupons.isBound()) {
        window.files().OpenDataFile(path, DataFileKind::Coupon);
        QCoreApplication::processEvents();
    }
    auto* find = window.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* grid = window.findChild<QTableView*>(QStringLiteral("dbgCoupons"));
    const auto shown = [grid](const std::function<void()>& work) {
        return timedOnce([&] {
            work();
            QCoreApplication::processEvents();
            grid->viewport()->repaint();
        });
    };
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    std::printf("\n%-48s %13s %13s %9s\n", "work (the worst of each)", "Snipkeeper", "SQLite", "ratio");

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
    reportWithin(qPrintable(QStringLiteral("a key press in the Find box (%1 keys)").arg(typed.size())),
                 worstKey, worstRawKey, 150);
    find->clear();
    QCoreApplication::processEvents();

    QHeaderView* header = grid->horizontalHeader();
    const std::vector<std::tuple<int, Qt::SortOrder, const char*>> sorts{
        {1, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Brand COLLATE NOCASE, rowid"},
        {1, Qt::DescendingOrder, "SELECT rowid FROM Coupons ORDER BY Brand COLLATE NOCASE DESC, rowid DESC"},
        {2, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Product COLLATE NOCASE, rowid"},
        {5, Qt::AscendingOrder, "SELECT rowid FROM Coupons ORDER BY Value, rowid"},
        {6, Qt::DescendingOrder, "SELECT rowid FROM Coupons ORDER BY Expiration DESC, rowid DESC"}};
    double worstSort = 0;
    double worstRawSort = 0;
    for (const auto& [column, order, sql] : sorts) {
        worstSort = std::max(worstSort, shown([&] { header->setSortIndicator(column, order); }));
        worstRawSort = std::max(worstRawSort, timedOnce([&] { rawKeysAndScreenful(raw, sql, {}); }));
    }
    reportWithin("a click on a coupon grid header (5 sorts)", worstSort, worstRawSort, 150);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    sqlite3_close(raw);
}

bool wanted(const QStringList& parts, const char* part)
{
    return parts.isEmpty() || parts.contains(QLatin1String(part));
}

} // namespace

// snipkeeper_bench [records] [part...]: parts are engine, shopping, maintenance, print, csv, jet and
// find; all by default.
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
    if (wanted(parts, "undo"))
        benchUndo(dir, records);
    if (wanted(parts, "csv"))
        benchCsv(dir, window, dialogs, records);
    if (wanted(parts, "jet"))
        benchJet(dir, window, dialogs, records);
    if (wanted(parts, "find"))
        benchFinding(dir, window, records);
    if (wanted(parts, "print")) {
        if (!window.data().datcoupons.isBound())
            window.files().OpenDataFile(largeCouponFile(dir, records), DataFileKind::Coupon);
        benchPdfExport(dir);
        benchCouponReportPdf(window, dialogs, dir, records);
    }
    return 0;
}
