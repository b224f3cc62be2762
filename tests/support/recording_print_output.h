#pragma once

#include "platform/print_output.h"

#include <QList>
#include <optional>

// Where the main window's reports go in tests: each document is kept with its destination. The
// PDF file is written for real, through the Qt printer layer, so tests read it back.
class RecordingPrintOutput final : public PrintOutput
{
public:
    enum class Destination
    {
        Printer,
        Preview,
        Pdf
    };
    struct Delivery
    {
        Destination destination;
        PrintJob job;
        QString fileName; // of the PDF file
    };

    bool installed = false;                // these machines have no printer
    std::optional<QString> printerFailure; // the printer refuses the document with this description

    const QList<Delivery>& deliveries() const { return m_deliveries; }

    bool printerInstalled() const override { return installed; }
    // The printer and the preview take the document as one page.
    bool printOnPrinter(const PrintJob& job, const PageDrawn& pageDrawn) override;
    bool preview(const PrintJob& job, const PageDrawn& pageDrawn) override;
    bool exportPdf(const PrintJob& job, const QString& fileName, const PageDrawn& pageDrawn) override;

private:
    QList<Delivery> m_deliveries;
};
