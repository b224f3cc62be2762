#pragma once

#include "platform/printer.h"

#include <QFontMetricsF>
#include <QList>
#include <QPrinter>
#include <QStringList>

// Reading back the PDF files the printer layer writes, through poppler's pdftotext.

// Runs `program` and answers what it wrote, or a line saying that it failed.
QString run(const QString& program, const QStringList& arguments);

// The page the PDF export draws on, to work out what fits on it: A4 in portrait unless told.
struct PdfPage
{
    QPrinter printer{QPrinter::HighResolution};
    QFontMetricsF metrics;
    QRectF area;

    explicit PdfPage(const Printer::Font& font, QPageSize::PageSizeId size = QPageSize::A4,
                     QPageLayout::Orientation orientation = QPageLayout::Portrait);
    int linesPerPage() const { return static_cast<int>(area.height() / metrics.lineSpacing()); }
    int charactersPerLine() const
    {
        return static_cast<int>(area.width() / metrics.horizontalAdvance(QLatin1Char('M')));
    }
    qreal points(qreal devicePixels) const { return devicePixels * 72 / printer.resolution(); }
    qreal pitchPoints() const { return points(metrics.horizontalAdvance(QLatin1Char('M'))); }
    qreal lineSpacingPoints() const { return points(metrics.lineSpacing()); }
};

// The text of each page of a PDF file printed in the fixed-pitch `font`, a list of lines per page,
// the left margin taken off. pdftotext keeps every blank at its column in fixed-pitch layout, but
// starts each page at its first text, so empty lines at the top of a page do not show.
QList<QStringList> pdfPages(const QString& fileName, const Printer::Font& font);
