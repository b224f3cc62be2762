#include "platform/qt/qt_printer.h"

#include "platform/part_file.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <vector>

namespace {

// Half an inch on every side, on paper, in the PDF file and in the preview alike.
constexpr qreal marginPoints = 36;
// The lines measured between two looks at whether the drawing goes on.
constexpr qsizetype linesBetweenLooks = 4096;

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

// The lines of a document as they print, a line wider than the page cut into lines that fit,
// made a page at a time: a document of a million lines is never held twice.
class PrintedLines
{
public:
    // `goOn` hears every few thousand lines measured; false stops the measuring (stopped() then).
    PrintedLines(const CompactLines& lines, const QFontMetricsF& metrics, qreal width,
                 const std::function<bool()>& goOn)
        : m_lines(lines), m_metrics(metrics), m_width(width), m_wide(static_cast<size_t>(lines.size()))
    {
        // Each line is measured once here; only a wide one is measured again when it is cut.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % linesBetweenLooks == linesBetweenLooks - 1 && !goOn()) {
                m_stopped = true;
                return;
            }
            const QString line = lines.at(i);
            if (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
                QStringList pieces;
                appendFitted(pieces, line, metrics, width);
                m_wide[static_cast<size_t>(i)] = true;
                m_count += pieces.size();
            } else {
                ++m_count;
            }
        }
    }

    qsizetype size() const { return m_count; }
    bool stopped() const { return m_stopped; }

    // The next `count` lines, fewer at the end.
    QStringList next(qsizetype count)
    {
        QStringList lines;
        while (lines.size() < count && (!m_pieces.isEmpty() || m_next < m_lines.size())) {
            if (m_pieces.isEmpty()) {
                const qsizetype i = m_next++;
                if (!m_wide[static_cast<size_t>(i)]) {
                    lines.append(m_lines.at(i));
                    continue;
                }
                appendFitted(m_pieces, m_lines.at(i), m_metrics, m_width);
            }
            lines.append(m_pieces.takeFirst());
        }
        return lines;
    }

private:
    const CompactLines& m_lines;
    const QFontMetricsF& m_metrics;
    qreal m_width;
    std::vector<bool> m_wide; // the lines that are cut
    qsizetype m_count = 0;
    qsizetype m_next = 0;
    QStringList m_pieces; // of the wide line being handed out
    bool m_stopped = false;
};

// Draws the pages on a painter that has begun on `printer`; false when `pageDone` stopped it, or
// the printer refused a new page.
bool paintPages(QPainter& painter, QPrinter& printer, const PrintJob& job,
                const std::function<bool(int page, int pageCount)>& pageDone)
{
    const QFont font = printFont(job.font);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);

    // Measuring a long document takes a while before its first page: page 0 says it goes on.
    PrintedLines lines(job.lines, metrics, page.width(), [&pageDone] { return pageDone(0, 1); });
    if (lines.stopped())
        return false;
    const qsizetype perPage =
        std::max<qsizetype>(1, static_cast<qsizetype>(page.height() / metrics.lineSpacing()));
    const int pageCount = static_cast<int>(std::max<qsizetype>(1, (lines.size() + perPage - 1) / perPage));
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (pageIndex > 0 && !printer.newPage())
            return false;
        qreal baseline = metrics.ascent();
        for (const QString& line : lines.next(perPage)) {
            painter.drawText(QPointF(0, baseline), line);
            baseline += metrics.lineSpacing();
        }
        if (!pageDone(pageIndex + 1, pageCount))
            return false;
    }
    return true;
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

bool QtPrinter::pageDone(int page, int pageCount, const PageDrawn& pageDrawn) const
{
    if (m_progress && page > 0)
        m_progress(page, pageCount);
    return !pageDrawn || pageDrawn(page, pageCount);
}

bool QtPrinter::printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn) const
{
    const QPrinterInfo target = printerToUse();
    if (target.isNull())
        throw PrinterError(QStringLiteral("No printer is installed on this computer."));
    QPrinter printer(target, QPrinter::HighResolution);
    setUpPage(printer);
    return draw(job, printer, pageDrawn);
}

// Written under a name of its own beside the file and put in its place once complete.
bool QtPrinter::exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn) const
{
    const PrinterError cannotWrite(QStringLiteral("Cannot write the file %1.").arg(fileName));
    PartFile part(fileName);
    if (part.fileName().isEmpty())
        throw cannotWrite;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(part.fileName());
    printer.setOutputFormat(QPrinter::PdfFormat); // the part's name does not end in .pdf
    setUpPage(printer);
    if (!draw(job, printer, pageDrawn, fileName))
        return false;
    if (!part.putInPlace())
        throw cannotWrite;
    return true;
}

bool QtPrinter::preview(const PrintJob& job, const PageDrawn& pageDrawn) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    QPrintPreviewDialog dialog(&printer, m_parent);
    bool complete = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        QPainter painter(target);
        if (!paintPages(painter, *target, job,
                        [&](int page, int pageCount) { return pageDone(page, pageCount, pageDrawn); })) {
            complete = false;
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    dialog.exec();
    return complete;
}

bool QtPrinter::draw(const PrintJob& job, QPrinter& printer, const PageDrawn& pageDrawn,
                     const QString& fileName) const
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw PrinterError(fileName.isEmpty() ? QStringLiteral("The printer cannot start the document.")
                                              : QStringLiteral("Cannot write the file %1.").arg(fileName));
    }
    bool stopped = false;
    const bool drawn = paintPages(painter, printer, job, [&](int page, int pageCount) {
        stopped = !pageDone(page, pageCount, pageDrawn);
        return !stopped;
    });
    if (stopped) {
        printer.abort();
        painter.end();
        return false;
    }
    if (!painter.end() || !drawn || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted)
        throw PrinterError(QStringLiteral("The printer could not finish the document."));
    return true;
}
