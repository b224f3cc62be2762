#pragma once

#include <QString>
#include <functional>

class Dialogs;
class EngineError;
class PrinterError;

// The text of an error report: the context line, the error number and its description, joined
// by carriage return and line feed.
QString errorReportText(const QString& context, const EngineError& error);
QString errorReportText(const QString& context, const PrinterError& error);
void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error);
// Shows the error report, then re-reads the data sources with `refresh`; a failure of the re-read
// is reported in the same form.
void reportThenRefresh(Dialogs& dialogs, const QString& context, const EngineError& error,
                       const std::function<void()>& refresh);
void reportThenRefresh(Dialogs& dialogs, const QString& context, const PrinterError& error,
                       const std::function<void()>& refresh);
