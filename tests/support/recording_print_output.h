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
    void printOnPrinter(const PrintJob& job) override;
    void preview(const PrintJob& job) override;
    void exportPdf(const PrintJob& job, const QString& fileName) override;

private:
    QList<Delivery> m_deliveries;
};
