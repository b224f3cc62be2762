#pragma once

#include "platform/collecting_printer.h"

#include <QPointer>
#include <functional>

class QPrinter;
class QWidget;

// Draws a collected document with QPainter: its lines in its font from the top of the page, on a
// new page when one is full. The same drawing goes to the system's printer, into a PDF file and to
// Qt's preview window. A command collects the document with CollectingPrinter and hands it here.
class QtPrinter
{
public:
    // Called after each page is drawn, with its number (from 1) and the document's page count.
    using PageProgress = std::function<void(int page, int pageCount)>;

    // Whether the system has a printer to print on. Without one only the preview and the PDF file
    // work, so a command asks first and offers those instead.
    static bool printerInstalled();

    // The preview window opens over `parent`.
    explicit QtPrinter(QWidget* parent = nullptr);
    void setPageProgress(PageProgress progress) { m_progress = std::move(progress); }

    // On the system's default printer. Throws PrinterError, also when no printer is installed.
    void printOnPrinter(const PrintJob& job) const;
    // Into the PDF file `fileName`, replacing it. Throws PrinterError.
    void exportPdf(const PrintJob& job, const QString& fileName) const;
    // Shows the pages in Qt's modal preview window until the user closes it.
    void preview(const PrintJob& job) const;

    // Draws `job` on `printer`, which nothing has painted on yet, and ends its document; returns the
    // page count. Throws PrinterError when the printer cannot take the document.
    int draw(const PrintJob& job, QPrinter& printer) const;

private:
    QPointer<QWidget> m_parent;
    PageProgress m_progress;
};
