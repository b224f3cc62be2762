#pragma once

#include "platform/collecting_printer.h"

#include <QPageSize>
#include <QPointer>
#include <functional>
#include <optional>

class QLocale;
class QPrinter;
class QPrinterInfo;
class QWidget;

// Draws a collected document with QPainter: its lines in its font from the top of the page, on a
// new page when one is full. A document whose widest line is wider than the page prints smaller,
// down to 7 points, and on a landscape page where even that is too wide; only a line too wide for
// that is cut at the right edge. The same drawing goes to the system's printer, into a PDF file and to
// Qt's preview window. A command collects the document with CollectingPrinter and hands it here.
class QtPrinter
{
public:
    // Called after each page is drawn, with its number (from 1) and the document's page count.
    using PageProgress = std::function<void(int page, int pageCount)>;

    // Whether the system has a printer to print on. Without one only the preview and the PDF file
    // work, so a command asks first and offers those instead.
    static bool printerInstalled();
    // The paper usual in `locale`'s country: Letter in North America and the other countries that
    // print on it, A4 elsewhere.
    static QPageSize usualPaper(const QLocale& locale);

    // The preview window opens over `parent`.
    explicit QtPrinter(QWidget* parent = nullptr);
    void setPageProgress(PageProgress progress) { m_progress = std::move(progress); }
    // The page size the documents are laid out on, in place of the default printer's paper (or,
    // with no printer, the paper usual in the user's country).
    void setPageSize(const QPageSize& size) { m_pageSize = size; }

    // Each hands every page drawn to `pageDrawn` too, and returns false when it stopped the
    // drawing: the printer drops the document, the PDF file stays as it was, the preview closes.
    // On the system's default printer, on its queue's paper and within its printable area. Throws
    // PrinterError, also when no printer is installed and when the printing system does not take
    // the job.
    bool printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn = {}) const;
    // Into the PDF file `fileName`, on the default printer's paper, replacing it once the document is
    // complete. Throws PrinterError.
    bool exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn = {}) const;
    // Shows the pages, on the default printer's paper, in Qt's modal preview window until the user
    // closes it or prints them from there. Throws PrinterError when that printing fails.
    bool preview(const PrintJob& job, const PageDrawn& pageDrawn = {}) const;

private:
    // The paper the documents are laid out on for `printer` (null for none).
    QPageSize paper(const QPrinterInfo& printer) const;
    // The document's name, the paper and the margins.
    void setUpPage(QPrinter& printer, const QPageSize& paper) const;
    // Turns the page of `printer`, which nothing has painted on yet, to fit the job's widest line,
    // and returns that line; empty when `pageDrawn` stopped the measuring.
    std::optional<QString> turnToFit(const PrintJob& job, QPrinter& printer,
                                     const PageDrawn& pageDrawn) const;
    // Draws `job` on `printer`, which nothing has painted on yet, turned to fit, and ends its
    // document; false when `pageDrawn` stopped it. Throws PrinterError, naming `fileName`, when the
    // printer cannot take it.
    bool draw(const PrintJob& job, QPrinter& printer, const PageDrawn& pageDrawn,
              const QString& fileName = QString()) const;
    // The same on the page as `printer` has it, `widest` being the job's widest line. On the
    // system's printer, the printing system is asked before whether the queue takes jobs and after
    // whether it took this one.
    bool paint(const PrintJob& job, const QString& widest, QPrinter& printer, const PageDrawn& pageDrawn,
               const QString& fileName = QString()) const;
    // Whether to go on after drawing `page`: tells the window's progress and `pageDrawn`.
    bool pageDone(int page, int pageCount, const PageDrawn& pageDrawn) const;

    QPointer<QWidget> m_parent;
    PageProgress m_progress;
    std::optional<QPageSize> m_pageSize;
};
