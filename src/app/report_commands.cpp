#include "app/report_commands.h"

#include "app/query_lines_model.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/table_scan.h"
#include "platform/clock.h"
#include "platform/collecting_printer.h"
#include "platform/print_output.h"
#include "reports/report_lines.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QTabWidget>

namespace {

const QString errorContext = QStringLiteral("Printer Error: ");
const QString pdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf");

struct ItemFields : ScanFields
{
    const Field item = field(QStringLiteral("Item"));
};

// A row of every record, in record order, read a block at a time.
template <typename Row>
std::vector<Row> scanRows(const Recordset& records, const ScanFields& fields,
                          const std::function<Row(const TableScan::Record&)>& row)
{
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(records.size()));
    TableScan scan(records.database(), records.table(), fields);
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (const TableScan::Record& record : block)
            rows.push_back(row(record));
    }
    return rows;
}

// The name the report's title shows for the file a recordset reads.
QString sourceName(const Recordset& records)
{
    return QFileInfo(records.database()->fileName()).fileName();
}

void moveFirstIfAny(Recordset& records)
{
    if (!records.eof() || !records.bof())
        records.MoveFirst();
}

// Where a walk to the end of the recordset leaves it: past its last record.
void movePastLast(Recordset& records)
{
    if (records.size() == 0)
        return;
    records.MoveLast();
    records.MoveNext();
}

} // namespace

ReportCommands::ReportCommands(const AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                               PrintOutput& output, Widgets widgets)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_data(data), m_output(&output), m_w(widgets)
{
}

bool ReportCommands::selectReport(Kind kind)
{
    m_w.SSTabMain->setCurrentIndex(kind);
    switch (kind) {
    case CouponReport:
        return m_state.GotCFile;
    case ShoppingReport:
        return m_state.GotSFile;
    case QueryReport:
        return m_state.GotQuery;
    }
    return false;
}

void ReportCommands::print(Kind kind)
{
    if (!selectReport(kind))
        return;
    if (m_output->printerInstalled()) {
        printTo(kind, [this](const PrintJob& job) { m_output->printOnPrinter(job); });
        return;
    }
    const std::optional<int> instead = m_dialogs.askChoice(
        QStringLiteral("No printer is installed on this computer.\r"
                       "The report can be shown in a preview or saved as a PDF file."),
        QStringLiteral("Print"), {QStringLiteral("Preview"), QStringLiteral("Export to PDF...")});
    if (instead == 0)
        printTo(kind, [this](const PrintJob& job) { m_output->preview(job); });
    else if (instead == 1)
        exportPdfFile(kind);
}

void ReportCommands::preview(Kind kind)
{
    if (selectReport(kind))
        printTo(kind, [this](const PrintJob& job) { m_output->preview(job); });
}

void ReportCommands::exportPdf(Kind kind)
{
    if (selectReport(kind))
        exportPdfFile(kind);
}

void ReportCommands::exportPdfFile(Kind kind)
{
    const Recordset* source = kind == CouponReport     ? m_data.datcoupons.recordset()
                              : kind == ShoppingReport ? m_data.datShopping.recordset()
                                                       : nullptr;
    const QString suggested =
        source ? QFileInfo(source->database()->fileName())
                     .dir()
                     .filePath(QFileInfo(source->database()->fileName()).completeBaseName() +
                               QStringLiteral(".pdf"))
               : QDir::home().filePath(QStringLiteral("Query Output.pdf"));
    const std::optional<QString> fileName = m_dialogs.saveFileName(pdfFilter, suggested);
    if (!fileName)
        return;
    // Writing the PDF over an open data file would destroy it under the engine's feet.
    if (m_data.holdsFile(*fileName)) {
        m_dialogs.message(QStringLiteral("%1 is an open data file.\rChoose another name for the PDF file.")
                              .arg(QDir::toNativeSeparators(*fileName)));
        return;
    }
    printTo(kind, [this, name = *fileName](const PrintJob& job) { m_output->exportPdf(job, name); });
}

void ReportCommands::printTo(Kind kind, const Send& send)
{
    CollectingPrinter printer(send);
    PrintReport(kind, printer);
}

void ReportCommands::PrintReport(Kind kind, Printer& printer)
{
    m_shell.repaintNow();
    const std::optional<Printer::Font> font = m_dialogs.chooseFont(m_font);
    if (!font)
        return;
    m_font = *font;
    try {
        printer.printEmptyLine();
        printer.setFont(*font);
        for (const QString& line : reportLines(kind))
            printer.printLine(line);
        printer.endDocument();
        if (kind == ShoppingReport)
            moveFirstIfAny(m_data.datShopping.records());
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, errorContext, error, [this] { m_shell.RefreshData(); });
    } catch (const PrinterError& error) {
        reportThenRefresh(m_dialogs, errorContext, error, [this] { m_shell.RefreshData(); });
    }
}

QStringList ReportCommands::reportLines(Kind kind)
{
    switch (kind) {
    case CouponReport:
        return couponReportLines();
    case ShoppingReport:
        return shoppingReportLines();
    case QueryReport:
        return queryReportLines();
    }
    return {};
}

QStringList ReportCommands::couponReportLines()
{
    Recordset& coupons = m_data.datcoupons.records();
    moveFirstIfAny(coupons);
    const CouponColumnFields f;
    const auto rows =
        scanRows<ReportCoupon>(coupons, f, [&f](const TableScan::Record& r) { return f.columns(r); });
    const QStringList lines = couponReport(sourceName(coupons), appClock().today(), rows);
    // The report walks the coupons to their end, and the recordset stays there.
    movePastLast(coupons);
    return lines;
}

QStringList ReportCommands::shoppingReportLines()
{
    Recordset& items = m_data.datShopping.records();
    moveFirstIfAny(items);
    const ItemFields f;
    const auto rows =
        scanRows<QString>(items, f, [&f](const TableScan::Record& r) { return r.text(f.item); });
    return shoppingReport(sourceName(items), appClock().today(), QStringList(rows.begin(), rows.end()));
}

QStringList ReportCommands::queryReportLines()
{
    m_w.lstQuery->setFocus();
    return queryReport(appClock().today(), m_w.queryLines->lines().toStringList());
}
