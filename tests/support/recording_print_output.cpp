#include "support/recording_print_output.h"

#include "platform/qt/qt_printer.h"

void RecordingPrintOutput::printOnPrinter(const PrintJob& job)
{
    if (printerFailure)
        throw PrinterError(*printerFailure);
    m_deliveries.append({Destination::Printer, job, {}});
}

void RecordingPrintOutput::preview(const PrintJob& job)
{
    m_deliveries.append({Destination::Preview, job, {}});
}

void RecordingPrintOutput::exportPdf(const PrintJob& job, const QString& fileName)
{
    m_deliveries.append({Destination::Pdf, job, fileName});
    QtPrinter().exportPdf(job, fileName);
}
