#include "platform/qt/qt_print_output.h"

QtPrintOutput::QtPrintOutput(QWidget* parent, QtPrinter::PageProgress progress) : m_printer(parent)
{
    m_printer.setPageProgress(std::move(progress));
}

bool QtPrintOutput::printerInstalled() const
{
    return QtPrinter::printerInstalled();
}

void QtPrintOutput::printOnPrinter(const PrintJob& job)
{
    m_printer.printOnPrinter(job);
}

void QtPrintOutput::preview(const PrintJob& job)
{
    m_printer.preview(job);
}

void QtPrintOutput::exportPdf(const PrintJob& job, const QString& fileName)
{
    m_printer.exportPdf(job, fileName);
}
