#pragma once

#include "platform/compact_lines.h"
#include "platform/printer.h"

#include <functional>
#include <optional>

// A printed document as a value: its lines, kept compactly, and the font they all print in.
struct PrintJob
{
    Printer::Font font;
    CompactLines lines;
    bool operator==(const PrintJob&) const = default;
};

// Hears of each page of a document drawn, with its number (from 1) and the document's page count,
// and of page 0 of 1 now and then while a long document is laid out before its first page; false
// stops the drawing, and nothing of the document goes out then.
using PageDrawn = std::function<bool(int page, int pageCount)>;

// A printer that collects each document as a PrintJob and hands it to `deliver` when the document
// ends, so one drawing of the whole document serves the printer, the preview and the PDF file.
// A document prints in the last font set; the reports set theirs once, before their first text.
class CollectingPrinter final : public Printer
{
public:
    using Deliver = std::function<void(const PrintJob&)>;

    explicit CollectingPrinter(Deliver deliver);

    void print(const QString& text) override;
    void printLine(const QString& text) override;
    void setFont(const Font& font) override;
    // Ends a line left open, delivers the document and starts the next one. What `deliver`
    // throws (a PrinterError) comes out here.
    void endDocument() override;

private:
    Deliver m_deliver;
    PrintJob m_job;
    std::optional<QString> m_openLine; // printed, and the line not ended yet
};
