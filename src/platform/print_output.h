#pragma once

#include "platform/collecting_printer.h"

// Where a collected document goes: the system's printer, a preview window or a PDF file.
// Production draws with Qt (QtPrintOutput); tests record the documents.
class PrintOutput
{
public:
    virtual ~PrintOutput();

    // Whether there is a printer to print on; without one only the preview and the PDF file work.
    virtual bool printerInstalled() const = 0;
    // Each throws PrinterError when the document cannot go out.
    virtual void printOnPrinter(const PrintJob& job) = 0;
    virtual void preview(const PrintJob& job) = 0;
    virtual void exportPdf(const PrintJob& job, const QString& fileName) = 0;
};
