/*
 * Runs pdftotext on an exported PDF and turns its output into lines of text per page. pdfPages()
 * builds a PdfPage for the font first, because both the column width given to pdftotext and the
 * margin to cut come from its metrics. run() has no separate sign of failure: its message comes
 * back in place of the output.
 */
#include "support/pdf_text.h"

#include <QProcess>

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

PdfPage::PdfPage(const Printer::Font& font, QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
    : metrics(QFont(), &printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(size));
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point); // half an inch
    QFont qfont(font.name);
    qfont.setPointSizeF(font.size);
    // Measured again now that the printer is set up and the font is known; the initializer list
    // only gave the member a value to start with.
    metrics = QFontMetricsF(qfont, &printer);
    area = printer.pageRect(QPrinter::DevicePixel);
}

QList<QStringList> pdfPages(const QString& fileName, const Printer::Font& font)
{
    const PdfPage page(font);
    const QString pitch = QString::number(page.pitchPoints(), 'f', 5);
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-fixed"),
                                                          pitch, fileName, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    pages.removeLast(); // after the last page's form feed
    // At a pitch of 6 points the margin takes 36 / 6 = 6 columns.
    const int marginColumns = qRound(36 / page.pitchPoints());
    QList<QStringList> result;
    for (const QString& text : pages) {
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString& line : lines) {
            // A line with text inside the margin columns stays whole, so the cut takes away blanks
            // alone.
            if (line.left(marginColumns).trimmed().isEmpty())
                line.remove(0, marginColumns);
        }
        result.append(lines);
    }
    return result;
}
