#pragma once

#include "platform/collecting_printer.h"
#include "platform/dialogs.h"
#include "reports/report_lines.h"

#include <QStringList>
#include <functional>

struct AppState;
struct DataSources;
class PrintOutput;
class QListView;
class QueryLinesModel;
class QTabWidget;
class Shell;

// The File menu's Print items and their preview and PDF export: PrintReport prints the coupon
// file, the shopping list or the query output list in a font the user picks, and the collected
// document goes to the printer, the preview or a PDF file. While the lines are made and the pages
// drawn, a progress window with a Cancel button shows how far the report has come (once it takes
// more than a moment) and the window stays painted; other input waits until the report has ended.
class ReportCommands
{
public:
    enum Kind : qint16
    {
        CouponReport = 0,
        ShoppingReport = 1,
        QueryReport = 2
    };

    struct Widgets
    {
        QTabWidget* SSTabMain;
        QListView* lstQuery;
        const QueryLinesModel* queryLines; // what lstQuery shows
    };

    ReportCommands(const AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                   PrintOutput& output, Widgets widgets);

    void setOutput(PrintOutput& output) { m_output = &output; }

    // The File > Print items. Each selects its report's tab; when its file or list is there, it
    // prints the report on the printer, or, with no printer installed, says so and offers the
    // preview and the PDF file instead.
    void mnuFilePrintCoupons_Click() { print(CouponReport); }
    void mnuFilePrintShopping_Click() { print(ShoppingReport); }
    void mnuFilePrintQuery_Click() { print(QueryReport); }
    // Beside them, the same reports in a preview window...
    void mnuFilePreviewCoupons_Click() { preview(CouponReport); }
    void mnuFilePreviewShopping_Click() { preview(ShoppingReport); }
    void mnuFilePreviewQuery_Click() { preview(QueryReport); }
    // ... and into a PDF file, whose name is asked first.
    void mnuFileExportCoupons_Click() { exportPdf(CouponReport); }
    void mnuFileExportShopping_Click() { exportPdf(ShoppingReport); }
    void mnuFileExportQuery_Click() { exportPdf(QueryReport); }

private:
    // Where a report goes: the progress window's title and text, and what sends the document.
    struct Destination
    {
        QString title;
        QString text; // %1 names the report
        std::function<bool(const PrintJob&, const PageDrawn&)> send;
    };

    void print(Kind kind);
    void preview(Kind kind);
    void exportPdf(Kind kind);
    // Selects the report's tab; whether its file or list is there to print.
    bool selectReport(Kind kind);
    Destination toPrinter();
    Destination toPreview();
    void exportPdfFile(Kind kind);
    // The font dialog, an empty line, the chosen font, the report's lines and the end of the
    // document. Cancel in the font dialog prints nothing, and so does Cancel in the progress
    // window; any other failure stops the report and shows the error report.
    void PrintReport(Kind kind, const Destination& destination);
    // The lines of the report, handed one by one to `line`.
    void writeReport(Kind kind, const ReportLine& line);
    qsizetype lineCount(Kind kind) const;

    const AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    PrintOutput* m_output;
    Widgets m_w;
    Printer::Font m_font{QStringLiteral("Courier New"), 10};
};
