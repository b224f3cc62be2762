#include "app/main_shell.h"

#include <QCoreApplication>

#include "data/data_sources.h"
#include "models/shown_records.h"
#include "state/command_availability.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// Leaves a counted data source on its last record, as a count that visits every record does (the
// last the grid shows when it shows them sorted or found); an empty recordset is not moved.
void standOnLastRecord(DataSource& source)
{
    Recordset& rs = source.records();
    if (!rs.bof())
        rs.MoveFirst();
    if (!rs.eof())
        source.standOnLastRow();
}

} // namespace

MainShell::MainShell(AppState& state, DataSources& data, const ShownRecords& shownCoupons,
                     const MainWidgets& widgets, CouponCommandsSetter setCouponCommands)
    : m_state(state), m_data(data), m_shownCoupons(shownCoupons), m_w(widgets),
      m_setCouponCommands(std::move(setCouponCommands))
{
}

void MainShell::SetMenus()
{
    const CommandAvailability a = commandAvailability(m_state);
    const MainMenus& m = m_w.menus;
    for (QAction* coupons : {m.mnuFilePrintCoupons, m.mnuFilePreviewCoupons, m.mnuFileExportCoupons})
        coupons->setEnabled(a.mnuFilePrintCoupons);
    m.mnuFileExpCheck->setEnabled(a.mnuFileExpCheck);
    m.mnuFilePurge->setEnabled(a.mnuFilePurge);
    m.mnuOptionsClearUsed->setEnabled(a.mnuOptionsClearUsed);
    for (QAction* items : {m.mnuFilePrintShopping, m.mnuFilePreviewShopping, m.mnuFileExportShopping})
        items->setEnabled(a.mnuFilePrintShopping);
    for (QAction* query : {m.mnuFilePrintQuery, m.mnuFilePreviewQuery, m.mnuFileExportQuery})
        query->setEnabled(a.mnuFilePrintQuery);
    m.mnuFileGoShopping->setEnabled(a.mnuFileGoShopping);
    m.mnuOptionsRefresh->setEnabled(a.mnuOptionsRefresh);
    // The CSV items work on the open coupon file or shopping list.
    for (QAction* coupons : {m.mnuFileExportCsvCoupons, m.mnuFileImportCsvCoupons})
        coupons->setEnabled(m_state.GotCFile);
    for (QAction* items : {m.mnuFileExportCsvShopping, m.mnuFileImportCsvShopping})
        items->setEnabled(m_state.GotSFile);
    m_w.shopping.cmdShoppingAdd->setEnabled(a.cmdShoppingAdd);
    m_w.shopping.cmdShoppingDelete->setEnabled(a.cmdShoppingDelete);
    m_setCouponCommands(a.cmdCAdd, a.cmdCDelete);
    m.mnuFileSaveCopy->setEnabled(a.mnuFileSaveCopy);
    if (m_followSetMenus)
        m_followSetMenus();
}

void MainShell::UpdateCounts()
{
    if (m_state.GotCFile)
        standOnLastRecord(m_data.datcoupons);
    if (m_state.GotSFile)
        standOnLastRecord(m_data.datShopping);
    showCounts();
}

// The keyset holds every record of the table as last read, so the count needs no move.
void MainShell::showCounts()
{
    if (m_state.GotCFile)
        m_state.numcoupons = m_data.datcoupons.records().RecordCount();
    if (m_state.GotSFile)
        m_state.numshopping = m_data.datShopping.records().RecordCount();
    countShownCoupons();
    m_w.StatusBarMain[1]->setText(QStringLiteral("List Items: %1").arg(m_state.numshopping));
    SetMenus();
}

void MainShell::countShownCoupons()
{
    m_state.numshown = m_state.GotCFile ? static_cast<qint32>(m_shownCoupons.rowCount()) : 0;
    if (m_state.GotCFile && m_shownCoupons.isFiltered())
        m_w.StatusBarMain[0]->setText(
            QStringLiteral("Shown: %1 of %2").arg(m_shownCoupons.rowCount()).arg(m_state.numcoupons));
    else
        m_w.StatusBarMain[0]->setText(QStringLiteral("Total Coupons: %1").arg(m_state.numcoupons));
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

// Paints what has changed since the last paint, at once: the window then shows its current state,
// as a full repaint would, at the cost of the changed parts only.
void MainShell::repaintNow()
{
    QCoreApplication::sendPostedEvents(m_w.window, QEvent::UpdateRequest);
}
