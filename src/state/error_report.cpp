/*
 * Turns failures into message texts and shows them. An EngineError or PrinterError brings its own
 * number and description; for other exceptions both are chosen here. The reportThenRefresh()
 * overloads show the report, then run the caller's refresh, whose own EngineError is reported
 * under the same context.
 */
#include "state/error_report.h"

#include "data/engine_error.h"
#include "platform/dialogs.h"
#include "platform/printer.h"

#include <new>
#include <stdexcept>

namespace {

// Context, number and description each start a line of their own.
QString reportText(const QString& context, int number, const QString& description)
{
    return context + QStringLiteral("\r\n") + QString::number(number) + QStringLiteral("\r\n") + description;
}

// Only an EngineError is handled here; another exception from `refresh` goes on to the caller.
// `refresh` must hold a function, since calling an empty std::function throws
// std::bad_function_call.
void refreshReportingFailure(Dialogs& dialogs, const QString& context, const std::function<void()>& refresh)
{
    try {
        refresh();
    } catch (const EngineError& again) {
        showErrorReport(dialogs, context, again);
    }
}

} // namespace

QString errorReportText(const QString& context, const EngineError& error)
{
    return reportText(context, error.number(), error.description());
}

QString errorReportText(const QString& context, const PrinterError& error)
{
    return reportText(context, error.number(), error.description());
}

// Rethrows the stored exception so that the catch clauses can tell its type. `failure` must not be
// null, as std::rethrow_exception() requires an exception to throw.
QString errorReportText(const QString& context, const std::exception_ptr& failure)
{
    enum : int
    {
        OutOfMemory = 7,
        OutOfRange = 9,
        InternalError = 51
    };
    // The order of the handlers matters: std::bad_alloc and std::out_of_range derive from
    // std::exception and would never be reached if placed after it.
    try {
        std::rethrow_exception(failure);
    } catch (const EngineError& error) {
        return errorReportText(context, error);
    } catch (const PrinterError& error) {
        return errorReportText(context, error);
    } catch (const std::bad_alloc&) {
        return reportText(context, OutOfMemory,
                          QStringLiteral("There is not enough memory to finish the command."));
    } catch (const std::out_of_range& error) {
        return reportText(context, OutOfRange,
                          QStringLiteral("A position or value is out of its range (%1).")
                              .arg(QString::fromLocal8Bit(error.what())));
    } catch (const std::exception& error) {
        return reportText(context, InternalError,
                          QStringLiteral("Internal error (%1).").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        // Something thrown that is not a std::exception has no what() to quote, so the text
        // carries no detail.
        return reportText(context, InternalError, QStringLiteral("Internal error."));
    }
}

void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error)
{
    dialogs.message(errorReportText(context, error));
}

void reportThenRefresh(Dialogs& dialogs, const QString& context, const EngineError& error,
                       const std::function<void()>& refresh)
{
    // The first failure is shown before the refresh runs, so a second report from the refresh
    // follows its cause.
    showErrorReport(dialogs, context, error);
    refreshReportingFailure(dialogs, context, refresh);
}

void reportThenRefresh(Dialogs& dialogs, const QString& context, const PrinterError& error,
                       const std::function<void()>& refresh)
{
    dialogs.message(errorReportText(context, error));
    refreshReportingFailure(dialogs, context, refresh);
}
