#include "platform/qt/qt_printer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace {

// Half an inch on every side, on paper, in the PDF file and in the preview alike.
constexpr qreal marginPoints = 36;

QFont printFont(const Printer::Font& choice)
{
    QFont font;
    if (!choice.name.isEmpty())
        font.setFamilies({choice.name}); // the system's substitutes stand in for a missing family
    font.setPointSizeF(choice.size);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    return font;
}

// How many leading characters of `text` fit in `width`: at least one, so a line always moves on,
// and never half of a surrogate pair.
qsizetype charactersThatFit(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    qsizetype fits = 1;
    qsizetype tooMany = text.size();
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= width)
            fits = middle;
        else
            tooMany = middle;
    }
    if (text[fits - 1].isHighSurrogate())
        fits += fits > 1 ? -1 : 1;
    return fits;
}

// A line wider than the page continues on the next lines, cut at the right edge. The columns of a
// plain text report are dot leaders rather than words, and cutting at the edge keeps every
// character in the order a line printer puts it, in the size the user chose; shrinking the line
// would break the report's columns against its other lines.
void appendFitted(QStringList& out, const QString& line, const QFontMetricsF& metrics, qreal width)
{
    QString rest = line;
    while (rest.size() > 1 && metrics.horizontalAdvance(rest) > width) {
        const qsizetype fits = charactersThatFit(rest, metrics, width);
        out.append(rest.left(fits));
        rest.remove(0, fits);
    }
    out.append(rest);
}

// Draws the pages on a painter that has begun on `printer`; returns the pages drawn, fewer than
// the document's when the printer refuses a new page.
int paintPages(QPainter& painter, QPrinter& printer, const PrintJob& job,
               const QtPrinter::PageProgress& progress)
{
    const QFont font = printFont(job.font);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);

    QStringList lines;
    lines.reserve(job.lines.size());
    for (const QString& line : job.lines)
        appendFitted(lines, line, metrics, page.width());

    const qsizetype perPage =
        std::max<qsizetype>(1, static_cast<qsizetype>(page.height() / metrics.lineSpacing()));
    const int pageCount = static_cast<int>(std::max<qsizetype>(1, (lines.size() + perPage - 1) / perPage));
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (pageIndex > 0 && !printer.newPage())
            return pageIndex;
        const qsizetype first = pageIndex * perPage;
        const qsizetype end = std::min(lines.size(), first + perPage);
        qreal baseline = metrics.ascent();
        for (qsizetype i = first; i < end; ++i, baseline += metrics.lineSpacing())
            painter.drawText(QPointF(0, baseline), lines[i]);
        if (progress)
            progress(pageIndex + 1, pageCount);
    }
    return pageCount;
}

void setUpPage(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Snipkeeper"));
    printer.setCreator(QStringLiteral("Snipkeeper"));
    printer.setPageMargins(QMarginsF(marginPoints, marginPoints, marginPoints, marginPoints),
                           QPageLayout::Point);
}

QPrinterInfo printerToUse()
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull())
        return defaultPrinter;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    return printers.isEmpty() ? QPrinterInfo() : printers.first();
}

} // namespace

bool QtPrinter::printerInstalled()
{
    return !printerToUse().isNull();
}

QtPrinter::QtPrinter(QWidget* parent) : m_parent(parent) {}

void QtPrinter::printOnPrinter(const PrintJob& job) const
{
    const QPrinterInfo target = printerToUse();
    if (target.isNull())
        throw PrinterError(QStringLiteral("No printer is installed on this computer."));
    QPrinter printer(target, QPrinter::HighResolution);
    setUpPage(printer);
    draw(job, printer);
}

void QtPrinter::exportPdf(const PrintJob& job, const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setUpPage(printer);
    draw(job, printer);
}

void QtPrinter::preview(const PrintJob& job) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    QPrintPreviewDialog dialog(&printer, m_parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        QPainter painter(target);
        paintPages(painter, *target, job, m_progress);
    });
    dialog.exec();
}

int QtPrinter::draw(const PrintJob& job, QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw PrinterError(printer.outputFileName().isEmpty()
                               ? QStringLiteral("The printer cannot start the document.")
                               : QStringLiteral("Cannot write the file %1.").arg(printer.outputFileName()));
    }
    const int pages = paintPages(painter, printer, job, m_progress);
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted)
        throw PrinterError(QStringLiteral("The printer could not finish the document."));
    return pages;
}
