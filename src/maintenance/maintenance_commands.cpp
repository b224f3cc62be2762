/*
 * Runs the expiration check and the purge for their menu handlers. Each presents the query output,
 * hands the coupon records, today's date and the coupon count to the class that does the work, and
 * closes with a message. An EngineError is caught here and reported together with a callback that
 * refreshes the data, and the closing message is then left out.
 */
#include "maintenance/maintenance_commands.h"

#include "data/data_source.h"
#include "data/engine_error.h"
#include "maintenance/expiration_check.h"
#include "maintenance/manual_purge_dialog.h"
#include "maintenance/purge.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/query_output.h"
#include "state/shell.h"

MaintenanceCommands::MaintenanceCommands(AppState& state, Shell& shell, Dialogs& dialogs,
                                         DataSource& datcoupons, QueryOutput& output, QWidget* dialogParent)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_datcoupons(datcoupons), m_output(output),
      m_dialogParent(dialogParent)
{
}

void MaintenanceCommands::mnuFileExpCheck_Click()
{
    m_output.present();
    ChkExp();
}

void MaintenanceCommands::ChkExp()
{
    if (!m_state.GotCFile) {
        m_dialogs.message(QStringLiteral("Unable to check expiration dates.\rNo Valid Coupon file"));
        return;
    }
    // Kept outside the try so that GotQuery changes after a finished check; on an error this
    // method returns with GotQuery untouched.
    bool listed = false;
    try {
        m_output.present();
        listed =
            ExpirationCheck(m_datcoupons.records(), m_output).run(appClock().today(), m_state.numcoupons);
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, couponFileError, error, [this] { m_shell.RefreshData(); });
        return;
    }
    m_state.GotQuery = listed;
    m_shell.SetMenus();
    m_dialogs.message(QStringLiteral("Expiration Date check complete."));
}

void MaintenanceCommands::mnuFilePurge_Click()
{
    // Covers the recount inside purge() too, so an EngineError from Requery or Refresh is reported
    // the same way.
    try {
        if (!purge())
            return;
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, QStringLiteral("Error processing coupon file:"), error,
                          [this] { m_shell.RefreshData(); });
        return;
    }
    m_dialogs.message(QStringLiteral("Purge Complete"));
}

bool MaintenanceCommands::purge()
{
    m_output.present();
    Purge::Outcome outcome;
    {
        // Passed in whatever the mode; its form is built at the first question, so a purge that
        // asks nothing creates no window.
        ManualPurgeDialog manual(m_dialogs, m_dialogParent);
        outcome = Purge(m_datcoupons.records(), m_output, manual)
                      .run(static_cast<PurgeItem>(m_state.purgeitem),
                           static_cast<PurgeMode>(m_state.purgemode), appClock().today(), m_state.numcoupons);
    } // the dialog unloads here
    m_shell.repaintNow();
    if (outcome == Purge::Outcome::Cancelled) {
        // The records purged before the Cancel are counted; the data source is not re-read.
        m_datcoupons.records().Requery();
        m_shell.UpdateCounts();
        m_shell.SetMenus();
        return false;
    }
    // A purge that ran to its end refreshes the data source itself, where a cancelled one
    // requeries just its records.
    m_datcoupons.Refresh();
    m_shell.UpdateCounts();
    m_shell.SetMenus();
    return true;
}
