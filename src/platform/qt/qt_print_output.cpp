/*
 * Forwards each way out to one QtPrinter held for the object's lifetime, so printing, preview and
 * PDF export share its parent window and page progress.
 */
#include "platform/qt/qt_print_output.h"

QtPrintOutput::QtPrintOutput(QWidget* parent, QtPrinter::PageProgress progress) : m_printer(parent)
{
    // Set once here, before any document can be sent.
    m_printer.setPageProgress(std::move(progress));
}

bool QtPrintOutput::printerInstalled() const
{
    return QtPrinter::printerInstalled();
}

bool QtPrintOutput::printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn)
{
    return m_printer.printOnPrinter(job, pageDrawn);
}

bool QtPrintOutput::preview(const PrintJob& job, const PageDrawn& pageDrawn)
{
    return m_printer.preview(job, pageDrawn);
}

bool QtPrintOutput::exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn)
{
    return m_printer.exportPdf(job, fileName, pageDrawn);
}
