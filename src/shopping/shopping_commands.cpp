#include "shopping/shopping_commands.h"

#include "data/data_sources.h"
#include "data/engine_error.h"
#include "platform/dialogs.h"
#include "shopping/clear_in_use.h"
#include "shopping/coupon_search.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/query_output.h"
#include "state/shell.h"

#include <QLineEdit>

namespace {

// The walks change records under the data source's current record: moving to it again shows
// their changes, unless a new coupon is being entered there.
void rereadCurrent(DataSource& source)
{
    Recordset* records = source.recordset();
    if (records && records->hasCurrent() && records->editMode() == Recordset::EditMode::None)
        records->moveTo(records->position());
}

} // namespace

ShoppingCommands::ShoppingCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                                   QueryOutput& output, Widgets widgets)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_data(data), m_output(output), m_w(widgets)
{
}

void ShoppingCommands::mnuFileGoShopping_Click()
{
    m_output.present();
    try {
        const SavingsLimits limits{limitFromBox(m_w.txtTripleLimit->text(), m_w.txtTripleLimit->isEnabled()),
                                   limitFromBox(m_w.txtDoubleLimit->text(), m_w.txtDoubleLimit->isEnabled())};
        CouponSearch search(m_data.datcoupons.records(), m_data.datShopping.records(), m_output);
        search.run(limits, m_state.numshopping);
        rereadCurrent(m_data.datcoupons);
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, shoppingListError, error, [this] { m_shell.RefreshData(); });
        return;
    }
    m_state.GotQuery = true;
    m_dialogs.message(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                      Dialogs::Icon::Information);
    m_shell.SetMenus();
}

// A failure here has no report of its own: it is reported as any other failure of the coupon
// file.
void ShoppingCommands::mnuOptionsClearUsed_Click()
{
    try {
        ClearInUse(m_data.datcoupons, m_output).run(m_state.numcoupons);
        rereadCurrent(m_data.datcoupons);
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, couponFileError, error, [this] { m_shell.RefreshData(); });
    }
}
