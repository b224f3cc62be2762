#pragma once

#include "platform/printer.h"

#include <QString>

// What the system's printing system (CUPS) says of a queue before and after a job is sent to it.
// Qt hands a job to CUPS when its painter ends and does not tell whether CUPS took it; these ask.
// Each throws PrinterError with the reason in our own words.
namespace PrintQueue {

// Throws when the queue `printerName` ("name" or "name/instance") cannot take a job now: it is no
// longer there, it does not accept jobs, or the printing system does not answer. A paused queue
// that holds its jobs takes them.
void checkTakesJobs(const QString& printerName);

// Why no printer is to be seen: the printing system does not run, or it has no queue.
PrinterError noPrinter();

// Throws when the printing system refused the job this thread just sent to `printerName`.
void checkJobTaken(const QString& printerName);

} // namespace PrintQueue
