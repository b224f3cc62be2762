#pragma once

#include <QString>
#include <exception>
#include <functional>

class Dialogs;
class EngineError;
class PrinterError;

// The first lines of the error reports of the commands on the coupon file and the shopping list.
inline const QString couponFileError = QStringLiteral("Error Processing Coupon File:");
inline const QString shoppingListError = QStringLiteral("Error Processing Shopping List:");
// What a command that could not add values to the pick lists of the field list file shows.
inline const QString fieldListError = QStringLiteral("Error Processing Field List!");

// The text of an error report: the context line, the error number and its description, joined
// by carriage return and line feed.
QString errorReportText(const QString& context, const EngineError& error);
QString errorReportText(const QString& context, const PrinterError& error);
// The report of any failure: an engine or printer error with its own number, memory running out
// as 7, a position or value out of its range as 9, any other fault of the program as 51.
QString errorReportText(const QString& context, const std::exception_ptr& failure);
void showErrorReport(Dialogs& dialogs, const QString& context, const EngineError& error);
// Shows the error report, then re-reads the data sources with `refresh`; a failure of the re-read
// is reported in the same form.
void reportThenRefresh(Dialogs& dialogs, const QString& context, const EngineError& error,
                       const std::function<void()>& refresh);
void reportThenRefresh(Dialogs& dialogs, const QString& context, const PrinterError& error,
                       const std::function<void()>& refresh);
