#pragma once

#include <QObject>
#include <functional>

class CommandGuard;
class DataSource;
class EngineError;
class QLineEdit;
class QTableView;
class RecordsetModel;
class ShownRecords;

// The coupons the coupon grid shows: those whose brand, product, category, sub-category, location
// or comments hold the Find box's text, in the order of the column sorted.
ShownRecords* findableCoupons(DataSource& datcoupons, QObject* parent);

// Finding coupons: typing into the Find box shows only the coupons that hold its text, and a click
// on a column header of the coupon grid sorts by that column, a second click the other way. Both
// run as commands of `commands`; an engine error goes to `onError`. `showCount` shows how many
// coupons the grid shows once that changes.
void connectCouponFinding(QLineEdit* txtFind, QTableView* dbgCoupons, RecordsetModel& model,
                          std::function<void()> showCount, std::function<void(const EngineError&)> onError,
                          const CommandGuard& commands);
