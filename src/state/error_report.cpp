#include "state/error_report.h"

#include "data/engine_error.h"
#include "platform/dialogs.h"
#include "platform/printer.h"

namespace {

QString reportText(const QString& context, int number, const QString& description)
{
    return context + QStringLiteral("\r\n") + QString::number(number) + QStringLiteral("\r\n") + description;
}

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

void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error)
{
    dialogs.message(errorReportText(context, error));
}

void reportThenRefresh(Dialogs& dialogs, const QString& context, const EngineError& error,
                       const std::function<void()>& refresh)
{
    showErrorReport(dialogs, context, error);
    refreshReportingFailure(dialogs, context, refresh);
}

void reportThenRefresh(Dialogs& dialogs, const QString& context, const PrinterError& error,
                       const std::function<void()>& refresh)
{
    dialogs.message(errorReportText(context, error));
    refreshReportingFailure(dialogs, context, refresh);
}
