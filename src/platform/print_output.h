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
    // Each throws PrinterError when the document cannot go out, and returns false when
    // `pageDrawn` stopped it: nothing went out then, and a PDF file of that name is as it was.
    virtual bool printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn) = 0;
    virtual bool preview(const PrintJob& job, const PageDrawn& pageDrawn) = 0;
    virtual bool exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn) = 0;
};
