#pragma once

#include <QString>

class Dialogs;
class EngineError;

// The text of an error report: the context line, the error number and its description, joined
// by carriage return and line feed.
QString errorReportText(const QString& context, const EngineError& error);
void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error);
