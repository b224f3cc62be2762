/*
 * Connects the find box and the grid header to the model's ShownRecords, which does the filtering
 * and sorting, and refreshes the count when its rows are reset or appended. The connections keep
 * references to the model, its ShownRecords and the command guard, so these must outlive the
 * widgets.
 */
#include "app/coupon_finding.h"

#include "app/command_guard.h"
#include "data/engine_error.h"
#include "models/recordset_model.h"
#include "models/shown_records.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

ShownRecords* findableCoupons(DataSource& datcoupons, QObject* parent)
{
    return new ShownRecords(datcoupons,
                            {QStringLiteral("Brand"), QStringLiteral("Product"), QStringLiteral("Category"),
                             QStringLiteral("Sub-Category"), QStringLiteral("Location"),
                             QStringLiteral("Comments")},
                            parent);
}

void connectCouponFinding(QLineEdit* txtFind, QTableView* dbgCoupons, RecordsetModel& model,
                          std::function<void()> showCount, std::function<void(const EngineError&)> onError,
                          const CommandGuard& commands)
{
    ShownRecords& shown = model.shown();
    // Engine errors are caught inside the command, so the guard sees it succeed and neither
    // reports them nor starts its recovery; other exceptions still reach the guard.
    const auto run = [&commands, onError](const std::function<void()>& step) {
        commands.run([&] {
            try {
                step();
            } catch (const EngineError& error) {
                onError(error);
            }
        });
    };
    QObject::connect(txtFind, &QLineEdit::textChanged, txtFind,
                     [run, &shown](const QString& text) { run([&] { shown.filterBy(text); }); });

    // Until the first click the grid stands in key order, with no column marked.
    QHeaderView* header = dbgCoupons->horizontalHeader();
    // Set before the signal is connected below, so this initial state does not itself start a
    // sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, dbgCoupons,
                     [run, &shown, &model](int column, Qt::SortOrder order) {
                         // A negative column means no sorting and is passed on as -1; others are
                         // translated from grid column to field number first.
                         run([&] { shown.sortBy(column < 0 ? -1 : model.fieldOfColumn(column), order); });
                     });
    QObject::connect(&shown, &ShownRecords::rowsReset, txtFind, showCount);
    QObject::connect(&shown, &ShownRecords::rowsAppended, txtFind, showCount);
}
