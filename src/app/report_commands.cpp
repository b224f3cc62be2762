#include "app/report_commands.h"

#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/table_scan.h"
#include "models/query_lines_model.h"
#include "platform/clock.h"
#include "platform/collecting_printer.h"
#include "platform/print_output.h"
#include "reports/report_lines.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QTabWidget>
#include <chrono>

namespace {

// How often a report's progress window is painted while the pages are made: each painting costs a
// millisecond or two, and a report runs for seconds.
constexpr std::chrono::milliseconds eventsInterval{50};

const QString errorContext = QStringLiteral("Printer Error: ");
const QString pdfFilter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
// The lines made between two looks at the progress window.
constexpr qsizetype linesBetweenProgress = 4096;

struct ItemFields : ScanFields
{
    const Field item = field(QStringLiteral("Item"));
};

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

// Each record of `records` in record order, read a block at a time.
void scanAll(const Recordset& records, const ScanFields& fields,
             const std::function<void(const ScanRecord&)>& record)
{
    TableScan scan(records.database(), records.table(), fields);
    for (auto block = scan.nextBlock(); !block.empty(); block = scan.nextBlock()) {
        for (const ScanRecord& r : block)
            record(r);
    }
}

QString reportName(ReportCommands::Kind kind)
{
    switch (kind) {
    case ReportCommands::CouponReport:
        return QStringLiteral("the coupons");
    case ReportCommands::ShoppingReport:
        return QStringLiteral("the list items");
    case ReportCommands::QueryReport:
        break;
    }
    return QStringLiteral("the query output");
}

// The user chose Cancel in the progress window while the lines were made.
struct ReportCancelled
{
};

// The progress window of a report: the bar moves in proportion to the time the report takes,
// a share of it while the lines are made and the rest while the pages are drawn, as a line takes
// about seven times as long to draw as to make. Between its looks at the window, the window is
// painted again and the work waiting in the event loop runs; the user's input waits, but for the
// progress window's own Cancel once that shows.
class ReportProgress
{
public:
    // The bar's steps for each line: one while it is made, the rest while it is drawn.
    static constexpr qint64 stepsPerLine = 8;

    ReportProgress(Dialogs& dialogs, const QString& text, const QString& title, qsizetype lines)
        : m_progress(dialogs.showProgress(text, title, stepsPerLine * std::max<qsizetype>(lines, 1))),
          m_lines(std::max<qsizetype>(lines, 1))
    {
        m_sinceEvents.start();
        show(0);
    }

    // Throws ReportCancelled once the user has chosen Cancel.
    void linesMade(qsizetype made)
    {
        if (!show(std::min(made, m_lines)))
            throw ReportCancelled();
    }

    // The window closes with the last page: the preview then shows the pages until the user closes
    // it, and draws them again as it needs without a progress window.
    bool pageDrawn(int page, int pageCount)
    {
        const bool goOn = show(m_lines + (stepsPerLine - 1) * m_lines * page / std::max(pageCount, 1));
        if (page >= pageCount)
            m_progress.reset();
        return goOn;
    }

private:
    bool show(qint64 value)
    {
        if (!m_progress)
            return m_goOn;
        if (m_sinceEvents.elapsed() >= eventsInterval.count()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_sinceEvents.restart();
        }
        m_goOn = m_goOn && m_progress->setValue(value);
        return m_goOn;
    }

    std::unique_ptr<Progress> m_progress;
    qsizetype m_lines;
    QElapsedTimer m_sinceEvents;
    bool m_goOn = true;
};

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

ReportCommands::Destination ReportCommands::toPrinter()
{
    return {QStringLiteral("Print"), QStringLiteral("Printing %1..."),
            [this](const PrintJob& job, const PageDrawn& pageDrawn) {
                return m_output->printOnPrinter(job, pageDrawn);
            }};
}

ReportCommands::Destination ReportCommands::toPreview()
{
    return {QStringLiteral("Preview"), QStringLiteral("Preparing the preview of %1..."),
            [this](const PrintJob& job, const PageDrawn& pageDrawn) {
                return m_output->preview(job, pageDrawn);
            }};
}

void ReportCommands::print(Kind kind)
{
    if (!selectReport(kind))
        return;
    if (m_output->printerInstalled()) {
        PrintReport(kind, toPrinter());
        return;
    }
    const std::optional<int> instead = m_dialogs.askChoice(
        QStringLiteral("No printer is installed on this computer.\r"
                       "The report can be shown in a preview or saved as a PDF file."),
        QStringLiteral("Print"), {QStringLiteral("Preview"), QStringLiteral("Export to PDF...")});
    if (instead == 0)
        PrintReport(kind, toPreview());
    else if (instead == 1)
        exportPdfFile(kind);
}

void ReportCommands::preview(Kind kind)
{
    if (selectReport(kind))
        PrintReport(kind, toPreview());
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
    PrintReport(kind,
                {QStringLiteral("Export to PDF"),
                 QStringLiteral("Writing %1 into ") + QFileInfo(*fileName).fileName() + QStringLiteral("..."),
                 [this, name = *fileName](const PrintJob& job, const PageDrawn& pageDrawn) {
                     return m_output->exportPdf(job, name, pageDrawn);
                 }});
}

void ReportCommands::PrintReport(Kind kind, const Destination& destination)
{
    m_shell.repaintNow();
    const std::optional<Printer::Font> font = m_dialogs.chooseFont(m_font);
    if (!font)
        return;
    m_font = *font;
    try {
        ReportProgress progress(m_dialogs, destination.text.arg(reportName(kind)), destination.title,
                                lineCount(kind));
        bool sent = false;
        CollectingPrinter printer([&](const PrintJob& job) {
            sent = destination.send(
                job, [&progress](int page, int pageCount) { return progress.pageDrawn(page, pageCount); });
        });
        printer.printEmptyLine();
        printer.setFont(*font);
        qsizetype made = 0;
        writeReport(kind, [&](const QString& line) {
            printer.printLine(line);
            if (++made % linesBetweenProgress == 0)
                progress.linesMade(made);
        });
        progress.linesMade(made);
        printer.endDocument();
        if (sent && kind == ShoppingReport)
            moveFirstIfAny(m_data.datShopping.records());
    } catch (const ReportCancelled&) {
        // Nothing was sent.
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, errorContext, error, [this] { m_shell.RefreshData(); });
    } catch (const PrinterError& error) {
        reportThenRefresh(m_dialogs, errorContext, error, [this] { m_shell.RefreshData(); });
    }
}

qsizetype ReportCommands::lineCount(Kind kind) const
{
    // The report's own lines beside those of its records: the empty line before the font is set,
    // the title, an empty line, a header, and at the end an empty line and the total.
    switch (kind) {
    case CouponReport:
        return m_data.datcoupons.records().size() + 6;
    case ShoppingReport:
        return m_data.datShopping.records().size() + 6;
    case QueryReport:
        break;
    }
    return m_w.queryLines->lines().size() + 3;
}

void ReportCommands::writeReport(Kind kind, const ReportLine& line)
{
    const QDate today = appClock().today();
    switch (kind) {
    case CouponReport: {
        Recordset& coupons = m_data.datcoupons.records();
        moveFirstIfAny(coupons);
        CouponReportWriter report(sourceName(coupons), today, line);
        const CouponColumnFields f;
        scanAll(coupons, f, [&](const ScanRecord& r) { report.add(f.columns(r)); });
        report.finish();
        // The report walks the coupons to their end, and the recordset stays there.
        movePastLast(coupons);
        return;
    }
    case ShoppingReport: {
        Recordset& items = m_data.datShopping.records();
        moveFirstIfAny(items);
        const ItemFields f;
        QStringList texts;
        scanAll(items, f, [&](const ScanRecord& r) { texts.append(r.text(f.item)); });
        for (const QString& text : shoppingReport(sourceName(items), today, texts))
            line(text);
        return;
    }
    case QueryReport:
        m_w.lstQuery->setFocus();
        queryReport(today, m_w.queryLines->lines(), line);
        return;
    }
}
