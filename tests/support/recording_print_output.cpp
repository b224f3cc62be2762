/*
 * Keeps each finished document with its destination; one that is cancelled or fails is not kept.
 * Only the PDF path really draws.
 */
#include "support/recording_print_output.h"

#include "platform/qt/qt_printer.h"

bool RecordingPrintOutput::printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn)
{
    // Thrown before pageDrawn is called, so a refused document reports no page.
    if (printerFailure)
        throw PrinterError(*printerFailure);
    if (!pageDrawn(1, 1))
        return false;
    m_deliveries.append({Destination::Printer, job, {}});
    return true;
}

bool RecordingPrintOutput::preview(const PrintJob& job, const PageDrawn& pageDrawn)
{
    if (!pageDrawn(1, 1))
        return false;
    m_deliveries.append({Destination::Preview, job, {}});
    return true;
}

bool RecordingPrintOutput::exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn)
{
    if (!QtPrinter().exportPdf(job, fileName, pageDrawn))
        return false;
    m_deliveries.append({Destination::Pdf, job, fileName});
    return true;
}
