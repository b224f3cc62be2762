/*
 * Collects printed text line by line: print extends an open line, and printLine or endDocument
 * ends it.
 */
#include "support/recording_printer.h"

QString RecordingPrinter::fontNote(const Font& font)
{
    QStringList parts{font.name, QString::number(font.size)};
    if (font.bold)
        parts.append(QStringLiteral("bold"));
    if (font.italic)
        parts.append(QStringLiteral("italic"));
    if (font.underline)
        parts.append(QStringLiteral("underline"));
    return QStringLiteral("[font %1]").arg(parts.join(QLatin1Char(' ')));
}

void RecordingPrinter::print(const QString& text)
{
    m_openLine = m_openLine.value_or(QString()) + text;
}

void RecordingPrinter::printLine(const QString& text)
{
    const QString line = m_openLine.value_or(QString()) + text;
    m_openLine.reset();
    m_transcript.append(line);
    m_lines.append(line);
}

// The note comes before a line still open: print("a"), setFont, printLine("b") gives the note,
// then "ab".
void RecordingPrinter::setFont(const Font& font)
{
    m_transcript.append(fontNote(font));
}

void RecordingPrinter::endDocument()
{
    // Even print("") opens a line, so it is recorded as empty here.
    if (m_openLine)
        printLine(QString());
    m_transcript.append(endNote);
    ++m_documentsEnded;
}
