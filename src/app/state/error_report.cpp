/*
 * Puts an engine error before the user as three lines: the context, the error's number and its
 * description. reportThenRefresh shows the report first and then runs the caller's refresh.
 */
#include "app/state/error_report.h"

#include "data/engine_error.h"
#include "platform/dialogs.h"

QString errorReportText(const QString& context, const EngineError& error)
{
    return context + QStringLiteral("\r\n") + QString::number(error.number()) + QStringLiteral("\r\n") +
           error.description();
}

void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error)
{
    dialogs.message(errorReportText(context, error));
}

void reportThenRefresh(Dialogs& dialogs, const QString& context, const EngineError& error,
                       const std::function<void()>& refresh)
{
    showErrorReport(dialogs, context, error);
    // The refresh may fail on the same file; that engine error gets its own report under the same
    // context instead of reaching the caller.
    try {
        refresh();
    } catch (const EngineError& again) {
        showErrorReport(dialogs, context, again);
    }
}
