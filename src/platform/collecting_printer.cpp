/*
 * Gathers printed text into lines and delivers them as one job when the document ends.
 */
#include "platform/collecting_printer.h"

#include <utility>

CollectingPrinter::CollectingPrinter(Deliver deliver) : m_deliver(std::move(deliver)) {}

void CollectingPrinter::print(const QString& text)
{
    // Even an empty text opens a line, which endDocument() then closes as an empty one.
    m_openLine = m_openLine.value_or(QString()) + text;
}

void CollectingPrinter::printLine(const QString& text)
{
    if (m_openLine)
        m_job.lines.append(*std::exchange(m_openLine, std::nullopt) + text);
    else
        m_job.lines.append(text);
}

void CollectingPrinter::setFont(const Font& font)
{
    m_job.font = font;
}

void CollectingPrinter::endDocument()
{
    if (m_openLine)
        printLine(QString());
    // The font is the printer's setting and stays for the next document.
    const PrintJob job{m_job.font, std::exchange(m_job.lines, {})};
    // The lines were moved out beforehand, so the next document starts empty even if this throws.
    m_deliver(job);
}
