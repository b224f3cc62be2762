#include "platform/qt/qt_printer.h"

#include "platform/part_file.h"
#include "platform/qt/glyph_lines.h"
#include "platform/qt/print_queue.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace {

// Half an inch on every side, on paper, in the PDF file and in the preview alike.
constexpr qreal marginPoints = 36;
// A document whose widest line is wider than the page prints smaller, in steps of half a point,
// down to this size (or the size chosen, when that is smaller); below it the page turns to
// landscape. Seven points is about the smallest that still reads comfortably on paper.
constexpr qreal smallestFittingPoints = 7;
constexpr qreal fittingStepPoints = 0.5;
// The lines measured between two looks at whether the drawing goes on.
constexpr qsizetype linesBetweenLooks = 4096;

QFont printFont(const Printer::Font& choice)
{
    QFont font;
    if (!choice.name.isEmpty())
        font.setFamilies({choice.name}); // the system's substitutes stand in for a missing family
    // A missing family gives way to a fixed-pitch one, which keeps a report's columns.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(choice.size);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    // Report lines are data: drawn letter by letter, with no ligature joining "ff" into one glyph,
    // they read back from the paper and the PDF file as they were written.
    font.setStyleStrategy(QFont::PreferNoShaping);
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

// A line wider than the page, even once the document is as small as it prints and the page
// turned, continues on the next lines, cut at the right edge. The columns of a plain text report
// are dot leaders rather than words, and cutting at the edge keeps every character in the order a
// line printer puts it; shrinking that line alone would break the report's columns against its
// other lines.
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
    // When the widest line fits, no line is measured.
    PrintedLines(const CompactLines& lines, GlyphLines& glyphs, const QFontMetricsF& metrics, qreal width,
                 bool widestFits, const std::function<bool()>& goOn)
        : m_lines(lines), m_metrics(metrics), m_width(width), m_wide(static_cast<size_t>(lines.size()))
    {
        if (widestFits) {
            m_count = lines.size();
            return;
        }
        // Each line is measured once here; only a wide one is measured again when it is cut.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % linesBetweenLooks == linesBetweenLooks - 1 && !goOn()) {
                m_stopped = true;
                return;
            }
            const QString line = lines.at(i);
            if (line.size() > 1 && glyphs.width(line, metrics) > width) {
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

// The widest line of a document in the font chosen for it, as `printer` measures it; empty when
// `goOn` stopped the measuring.
std::optional<QString> widestLine(const PrintJob& job, const QPrinter& printer,
                                  const std::function<bool()>& goOn)
{
    const QFont font = printFont(job.font);
    const QFontMetricsF metrics(font, &printer);
    GlyphLines glyphs(font, &printer);
    QString widest;
    qreal widestWidth = -1;
    for (qsizetype i = 0; i < job.lines.size(); ++i) {
        if (i % linesBetweenLooks == linesBetweenLooks - 1 && !goOn())
            return std::nullopt;
        const QString line = job.lines.at(i);
        const qreal width = glyphs.width(line, metrics);
        if (width > widestWidth) {
            widest = line;
            widestWidth = width;
        }
    }
    return widest;
}

// The font a document prints in on `printer`'s page as it is laid out now: the font chosen, at the
// largest size up to the one chosen at which `widest` fits the page's width, in steps of half a
// point; empty when it fits at no size down to the smallest.
std::optional<QFont> fittingFont(const Printer::Font& chosen, const QString& widest, const QPrinter& printer)
{
    const QPaintDevice* device = &printer;
    const qreal pageWidth = printer.pageRect(QPrinter::DevicePixel).width();
    QFont font = printFont(chosen);
    const qreal widestWidth = QFontMetricsF(font, device).horizontalAdvance(widest);
    if (widestWidth <= pageWidth)
        return font;
    const qreal smallest = std::min(smallestFittingPoints, chosen.size);
    // Widths grow with the size: start from the size that scales the widest line to the page,
    // and step down while the glyphs' rounding keeps it a little wider.
    qreal size = std::floor(chosen.size * pageWidth / widestWidth / fittingStepPoints) * fittingStepPoints;
    for (; size >= smallest; size -= fittingStepPoints) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font, device).horizontalAdvance(widest) <= pageWidth)
            return font;
    }
    return std::nullopt;
}

// Turns the page to landscape when the widest line fits a portrait page at no size down to the
// smallest. Before anything is painted on `printer`.
void turnPageToFit(QPrinter& printer, const Printer::Font& chosen, const QString& widest)
{
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!fittingFont(chosen, widest, printer))
        printer.setPageOrientation(QPageLayout::Landscape);
}

// The font of the document on the page as it is laid out: the fitting one, or the smallest when
// none fits, its widest lines then cut at the right edge.
struct PageFont
{
    QFont font;
    bool widestFits;
};

PageFont fontForPage(const Printer::Font& chosen, const QString& widest, const QPrinter& printer)
{
    if (std::optional<QFont> font = fittingFont(chosen, widest, printer))
        return {*font, true};
    QFont smallest = printFont(chosen);
    smallest.setPointSizeF(std::min(smallestFittingPoints, chosen.size));
    return {smallest, false};
}

// Draws the pages in `font` on a painter that has begun on `printer`; false when `pageDone`
// stopped it, or the printer refused a new page.
bool paintPages(QPainter& painter, QPrinter& printer, const PrintJob& job, const PageFont& font,
                const std::function<bool(int page, int pageCount)>& pageDone)
{
    painter.setFont(font.font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    GlyphLines glyphs(painter.font(), &printer);

    // Measuring a long document takes a while before its first page: page 0 says it goes on.
    PrintedLines lines(job.lines, glyphs, metrics, page.width(), font.widestFits,
                       [&pageDone] { return pageDone(0, 1); });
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
            glyphs.draw(painter, QPointF(0, baseline), line);
            baseline += metrics.lineSpacing();
        }
        glyphs.drawPending(painter);
        if (!pageDone(pageIndex + 1, pageCount))
            return false;
    }
    return true;
}

// The Print button of the preview's toolbar; null where Qt's preview has none.
QAction* previewPrintAction(const QPrintPreviewDialog& dialog)
{
    const auto* toolBar = dialog.findChild<QToolBar*>();
    if (!toolBar)
        return nullptr;
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QList<QAction*> actions = toolBar->actions();
    const auto print = std::find_if(actions.begin(), actions.end(),
                                    [&](const QAction* action) { return action->text() == printText; });
    return print == actions.end() ? nullptr : *print;
}

// The preview's toolbar ends with its Print button, which a narrow window hides behind the
// toolbar's overflow. Once the window has taken its own size, as it shows, it is made wide enough
// for the whole toolbar, as far as the screen allows; where it does not, the Print button goes
// first.
class PrintButtonInReach final : public QObject
{
public:
    explicit PrintButtonInReach(QPrintPreviewDialog& dialog) : QObject(&dialog), m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            m_dialog.removeEventFilter(this);
            widen();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void widen()
    {
        auto* toolBar = m_dialog.findChild<QToolBar*>();
        QAction* print = previewPrintAction(m_dialog);
        if (!toolBar || !print)
            return;
        const QMargins margins = m_dialog.layout() ? m_dialog.layout()->contentsMargins() : QMargins();
        const int wanted = toolBar->sizeHint().width() + margins.left() + margins.right();
        const QScreen* screen = m_dialog.screen() ? m_dialog.screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() : wanted;
        m_dialog.resize(std::max(m_dialog.width(), std::min(wanted, room)), m_dialog.height());
        if (wanted > room)
            toolBar->insertAction(toolBar->actions().first(), print);
    }

    QPrintPreviewDialog& m_dialog;
};

QPrinterInfo printerToUse()
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull())
        return defaultPrinter;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    return printers.isEmpty() ? QPrinterInfo() : printers.first();
}

// Half an inch on every side, or more where the paper's printable area is smaller.
QMarginsF pageMargins(const QPrinter& printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF least = layout.minimumMargins();
    return {std::max(marginPoints, least.left()), std::max(marginPoints, least.top()),
            std::max(marginPoints, least.right()), std::max(marginPoints, least.bottom())};
}

PrinterError cannotWrite(const QString& fileName)
{
    return PrinterError(QStringLiteral("Cannot write the file %1.").arg(fileName));
}

} // namespace

QPageSize QtPrinter::usualPaper(const QLocale& locale)
{
    // The countries whose C library locales print on Letter.
    static const QList<QLocale::Territory> letterCountries{
        QLocale::UnitedStates, QLocale::Canada,    QLocale::Mexico,    QLocale::Philippines,
        QLocale::PuertoRico,   QLocale::Bolivia,   QLocale::Chile,     QLocale::Colombia,
        QLocale::CostaRica,    QLocale::Guatemala, QLocale::Nicaragua, QLocale::Panama,
        QLocale::ElSalvador,   QLocale::Venezuela};
    return QPageSize(letterCountries.contains(locale.territory()) ? QPageSize::Letter : QPageSize::A4);
}

bool QtPrinter::printerInstalled()
{
    return !printerToUse().isNull();
}

QtPrinter::QtPrinter(QWidget* parent) : m_parent(parent) {}

QPageSize QtPrinter::paper(const QPrinterInfo& printer) const
{
    if (m_pageSize)
        return *m_pageSize;
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        return printer.defaultPageSize();
    return usualPaper(QLocale());
}

void QtPrinter::setUpPage(QPrinter& printer, const QPageSize& paper) const
{
    printer.setDocName(QStringLiteral("Snipkeeper"));
    printer.setCreator(QStringLiteral("Snipkeeper"));
    printer.setPageSize(paper);
    printer.setPageMargins(pageMargins(printer), QPageLayout::Point);
}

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
        throw PrintQueue::noPrinter();
    QPrinter printer(target, QPrinter::HighResolution);
    setUpPage(printer, paper(target));
    return draw(job, printer, pageDrawn);
}

// Written under a name of its own beside the file and put in its place once complete.
bool QtPrinter::exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn) const
{
    PartFile part(fileName);
    if (part.fileName().isEmpty())
        throw cannotWrite(fileName);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(part.fileName());
    printer.setOutputFormat(QPrinter::PdfFormat); // the part's name does not end in .pdf
    setUpPage(printer, paper(printerToUse()));
    if (!draw(job, printer, pageDrawn, fileName))
        return false;
    if (!part.putInPlace())
        throw cannotWrite(fileName);
    return true;
}

// The preview lays the pages out on the paper of the printer it prints on, turned to fit; when the
// user turns the page or picks another paper there, the pages are drawn again in the size that
// fits. Its Print button prints what it shows: when the print dialog changes the page, the preview
// shows the pages laid out on it and prints them once the user chooses Print again.
bool QtPrinter::preview(const PrintJob& job, const PageDrawn& pageDrawn) const
{
    const QPrinterInfo target = printerToUse();
    QPrinter printer(target, QPrinter::HighResolution);
    setUpPage(printer, paper(target));
    const std::optional<QString> widest = turnToFit(job, printer, pageDrawn);
    if (!widest)
        return false;
    QPrintPreviewDialog dialog(&printer, m_parent);
    new PrintButtonInReach(dialog);
    bool complete = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        QPainter painter(target);
        if (!paintPages(painter, *target, job, fontForPage(job.font, *widest, *target),
                        [&](int page, int pageCount) { return pageDone(page, pageCount, pageDrawn); })) {
            complete = false;
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    std::exception_ptr failure;
    // One print dialog for the preview, which keeps what the user chose in it.
    QPrintDialog printDialog(&printer, &dialog);
    if (QAction* print = previewPrintAction(dialog)) {
        QObject::disconnect(print, nullptr, &dialog, nullptr);
        QObject::connect(print, &QAction::triggered, &dialog, [&] {
            const QPageLayout shown = printer.pageLayout();
            if (printDialog.exec() != QDialog::Accepted)
                return;
            if (!printer.pageLayout().isEquivalentTo(shown)) {
                dialog.findChild<QPrintPreviewWidget*>()->updatePreview();
                return;
            }
            try {
                complete = paint(job, *widest, printer, pageDrawn);
            } catch (...) {
                failure = std::current_exception();
            }
            dialog.accept();
        });
    }
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
    return complete;
}

std::optional<QString> QtPrinter::turnToFit(const PrintJob& job, QPrinter& printer,
                                            const PageDrawn& pageDrawn) const
{
    std::optional<QString> widest = widestLine(job, printer, [&] { return pageDone(0, 1, pageDrawn); });
    if (widest)
        turnPageToFit(printer, job.font, *widest);
    return widest;
}

bool QtPrinter::draw(const PrintJob& job, QPrinter& printer, const PageDrawn& pageDrawn,
                     const QString& fileName) const
{
    const std::optional<QString> widest = turnToFit(job, printer, pageDrawn);
    if (!widest)
        return false;
    return paint(job, *widest, printer, pageDrawn, fileName);
}

bool QtPrinter::paint(const PrintJob& job, const QString& widest, QPrinter& printer,
                      const PageDrawn& pageDrawn, const QString& fileName) const
{
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat;
    if (toQueue)
        PrintQueue::checkTakesJobs(printer.printerName());
    const PageFont font = fontForPage(job.font, widest, printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw fileName.isEmpty() ? PrinterError(QStringLiteral("The printer cannot start the document."))
                                 : cannotWrite(fileName);
    }
    bool stopped = false;
    const bool drawn = paintPages(painter, printer, job, font, [&](int page, int pageCount) {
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
    if (toQueue)
        PrintQueue::checkJobTaken(printer.printerName());
    return true;
}
