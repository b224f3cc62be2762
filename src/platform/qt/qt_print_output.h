#pragma once

#include "platform/print_output.h"
#include "platform/qt/qt_printer.h"

// The documents drawn by QtPrinter, on the system's printer, in Qt's preview or into a PDF file.
class QtPrintOutput final : public PrintOutput
{
public:
    // The preview window opens over `parent`; `progress` hears of each page drawn.
    explicit QtPrintOutput(QWidget* parent, QtPrinter::PageProgress progress = {});

    bool printerInstalled() const override;
    bool printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn) override;
    bool preview(const PrintJob& job, const PageDrawn& pageDrawn) override;
    bool exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn) override;

private:
    QtPrinter m_printer;
};
