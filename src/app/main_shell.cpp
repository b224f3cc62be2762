#include "app/main_shell.h"

#include "app/state/command_availability.h"
#include "data/data_sources.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace {

// Moves to the last record so that the count covers the whole table; an empty recordset is not
// moved and counts 0.
qint32 countRecords(Recordset& rs)
{
    if (!rs.bof())
        rs.MoveFirst();
    if (!rs.eof())
        rs.MoveLast();
    return rs.RecordCount();
}

} // namespace

MainShell::MainShell(AppState& state, DataSources& data, Controls controls, QLabel* couponsPanel,
                     QLabel* itemsPanel, QWidget* window)
    : m_state(state), m_data(data), m_controls(controls), m_couponsPanel(couponsPanel),
      m_itemsPanel(itemsPanel), m_window(window)
{
}

void MainShell::SetMenus()
{
    const CommandAvailability a = commandAvailability(m_state);
    m_controls.mnuFilePrintCoupons->setEnabled(a.mnuFilePrintCoupons);
    m_controls.mnuFileExpCheck->setEnabled(a.mnuFileExpCheck);
    m_controls.mnuFilePurge->setEnabled(a.mnuFilePurge);
    m_controls.mnuOptionsClearUsed->setEnabled(a.mnuOptionsClearUsed);
    m_controls.mnuFilePrintShopping->setEnabled(a.mnuFilePrintShopping);
    m_controls.mnuFilePrintQuery->setEnabled(a.mnuFilePrintQuery);
    m_controls.mnuFileGoShopping->setEnabled(a.mnuFileGoShopping);
    m_controls.mnuOptionsRefresh->setEnabled(a.mnuOptionsRefresh);
    m_controls.cmdShoppingAdd->setEnabled(a.cmdShoppingAdd);
    m_controls.cmdShoppingDelete->setEnabled(a.cmdShoppingDelete);
    m_controls.cmdCAdd->setEnabled(a.cmdCAdd);
    m_controls.cmdCDelete->setEnabled(a.cmdCDelete);
}

void MainShell::UpdateCounts()
{
    if (m_state.GotCFile)
        m_state.numcoupons = countRecords(m_data.datcoupons.records());
    if (m_state.GotSFile)
        m_state.numshopping = countRecords(m_data.datShopping.records());
    m_couponsPanel->setText(QStringLiteral("Total Coupons: %1").arg(m_state.numcoupons));
    m_itemsPanel->setText(QStringLiteral("List Items: %1").arg(m_state.numshopping));
    SetMenus();
}

void MainShell::RefreshData()
{
    if (m_state.GotCFile)
        m_data.datcoupons.Refresh();
    if (m_state.GotSFile)
        m_data.datShopping.Refresh();
    if (m_state.GotFields) {
        for (DataSource* pickList : m_data.pickLists())
            pickList->Refresh();
    }
}

void MainShell::repaintNow()
{
    m_window->repaint();
}
