/*
 * Asks CUPS about a queue and turns its answers into PrinterError messages. checkTakesJobs() looks
 * the queue up and reads its options, while checkJobTaken() starts from the status the last
 * request left behind. CUPS keeps that status per thread and each request replaces it, so it has
 * to be read on the thread that sent the job, before any other request.
 */
#include "platform/qt/print_queue.h"

#include "platform/printer.h"

#include <cups/cups.h>
#include <memory>

namespace {

const QString notRunning = QStringLiteral("The printing system is not running.");

struct DestFree
{
    // cupsGetNamedDest() returns a single destination, hence the count of 1.
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

struct IppDelete
{
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The printing system's failure of the last request of this thread.
PrinterError lastFailure(const QString& printerName, const QString& what)
{
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return PrinterError(notRunning);
    case IPP_STATUS_ERROR_NOT_FOUND:
        return PrinterError(QStringLiteral("The printer %1 is no longer installed.").arg(printerName));
    default:
        // Both values go in with one call, so a "%1" or "%2" inside the printer's name is not
        // taken for a placeholder.
        return PrinterError(what.arg(printerName, QString::fromUtf8(cupsLastErrorString())));
    }
}

// The message the queue at `uri` shows beside its state, such as the reason given for refusing
// jobs; empty when it has none.
QString stateMessage(const char* uri)
{
    if (!uri)
        return QString();
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    // cupsDoRequest() frees the request itself; the response is ours to delete, and is null when
    // the request failed.
    const std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    ipp_attribute_t* message =
        response ? ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT) : nullptr;
    return message ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed() : QString();
}

} // namespace

PrinterError PrintQueue::noPrinter()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cupsFreeDests(count, dests);
    // The list is empty both without queues and without a running service; the last error tells
    // the two apart.
    if (count == 0 && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return PrinterError(notRunning);
    return PrinterError(QStringLiteral("No printer is installed on this computer."));
}

void PrintQueue::checkTakesJobs(const QString& printerName)
{
    // "Office/draft" gives the name "Office" and the instance "draft"; plain "Office" leaves the
    // instance empty, which is passed as null.
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toUtf8();
    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        throw lastFailure(printerName, QStringLiteral("The printer %1 cannot be reached: %2"));
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A queue that does not report this option counts as accepting.
    if (accepting && qstrcmp(accepting, "false") == 0) {
        const QString reason =
            stateMessage(cupsGetOption("printer-uri-supported", dest->num_options, dest->options));
        throw PrinterError(
            reason.isEmpty()
                ? QStringLiteral("The printer %1 does not accept jobs.").arg(printerName)
                : QStringLiteral("The printer %1 does not accept jobs: %2").arg(printerName, reason));
    }
}

void PrintQueue::checkJobTaken(const QString& printerName)
{
    // The statuses below this one are the successful ones, including success with some attributes
    // ignored.
    if (cupsLastError() < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return;
    // Built before checkTakesJobs(), whose own requests overwrite the last error.
    const PrinterError refused =
        lastFailure(printerName, QStringLiteral("The printer %1 refused the document: %2"));
    // A queue gone or closed meanwhile is told as such, rather than by the failure it left.
    checkTakesJobs(printerName);
    // Reached when the queue still exists and accepts jobs, so the refusal concerned this
    // document.
    throw refused;
}
