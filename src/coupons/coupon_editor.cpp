/*
 * Moves a coupon from the entry form's controls into the coupon records, with m_mode deciding
 * whether Save fills the record begun by Add or edits the current one. A Save grows the pick
 * lists, checks the entries, writes the record and then returns the form to browsing; a failure in
 * one of the first three steps ends it there. Cancel and Delete finish by refreshing the data
 * source. Buttons, grid and focus change along with the mode, so the order of those calls matters.
 */
#include "coupons/coupon_editor.h"

#include "coupons/coupon_checks.h"
#include "coupons/pick_list_upkeep.h"
#include "data/data_sources.h"
#include "data/engine_error.h"
#include "data/schema.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/dialogs.h"
#include "platform/number_text.h"
#include "state/app_state.h"
#include "state/command_availability.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The state, shell, dialogs and data are held by reference and must outlive the editor; the set of
// widget pointers is copied.
CouponEditor::CouponEditor(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                           const CouponsTab& widgets)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_data(data), m_w(widgets)
{
}

void CouponEditor::reportError(const QString& context, const EngineError& error)
{
    reportThenRefresh(m_dialogs, context, error, [this] { m_shell.RefreshData(); });
}

void CouponEditor::cmdCAdd_Click()
{
    // AddNew comes before any change to the form, so a failure leaves buttons, grid and mode to
    // the error handling alone.
    try {
        m_data.datcoupons.AddNew();
    } catch (const EngineError& error) {
        reportError(couponFileError, error);
        return;
    }
    // The grid goes first: disabling the focused Add button hands the focus on, and the grid
    // would take it and move to its first row.
    m_w.dbgCoupons->setEnabled(false);
    m_w.cmdCDelete->setEnabled(false);
    m_w.cmdCAdd->setEnabled(false);
    m_w.cmdCSave->setEnabled(true);
    m_w.cmdCCancel->setEnabled(true);
    m_w.dbcBrand->setFocus();
    m_mode = Mode::Adding;
}

void CouponEditor::setAddDeleteEnabled(bool add, bool del)
{
    m_w.cmdCAdd->setEnabled(add);
    m_w.cmdCDelete->setEnabled(del);
    // While a new coupon is being entered, add == true turns Adding into AddingOverCurrent, and
    // writeCoupon then calls Edit first. With add == false the mode stays Adding and the begun
    // record is filled. Only another Add leads back from AddingOverCurrent to Adding.
    if (m_mode == Mode::Adding && add)
        m_mode = Mode::AddingOverCurrent;
}

void CouponEditor::followShownCoupons()
{
    if (m_mode == Mode::Browsing)
        m_w.cmdCDelete->setEnabled(commandAvailability(m_state).cmdCDelete);
}

void CouponEditor::cmdCSave_Click()
{
    // Without a field list file the pick lists are passed over and the Save goes on.
    if (m_state.GotFields && !addToPickLists())
        return;
    if (!ValidateData())
        return;
    try {
        writeCoupon();
    } catch (const EngineError& error) {
        reportError(couponFileError, error);
        return;
    }
    m_data.datcoupons.showCurrent();
    // Browsing must be set before SetMenus runs: its call of setAddDeleteEnabled would otherwise
    // take the finished entry for one still open and switch it to AddingOverCurrent.
    m_mode = Mode::Browsing;
    m_w.cmdCAdd->setEnabled(true);
    m_w.cmdCDelete->setEnabled(true);
    m_w.cmdCCancel->setEnabled(false);
    m_w.cmdCSave->setEnabled(false);
    // Add has to be enabled before it can take the focus, and the grid stays disabled until it
    // has, so the grid cannot catch the focus that Save gives up when it is disabled.
    m_w.cmdCAdd->setFocus();
    m_w.dbgCoupons->setEnabled(true);
    // The coupon is stored by now, so a failure here is reported without undoing the Save.
    try {
        m_shell.SetMenus();
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        reportError(couponFileError, error);
    }
    m_shell.repaintNow();
}

// Every value goes over as the control's text; the engine converts value, date and quantity.
void CouponEditor::writeCoupon()
{
    Recordset& rs = m_data.datcoupons.records();
    if (m_mode != Mode::Adding)
        rs.Edit(); // not the record begun by Add: the current coupon is changed
    rs.setValue(QStringLiteral("Brand"), m_w.dbcBrand->currentText());
    rs.setValue(QStringLiteral("Product"), m_w.dbcProduct->currentText());
    rs.setValue(QStringLiteral("Category"), m_w.dbcCategory->currentText());
    rs.setValue(QStringLiteral("Sub-Category"), m_w.dbcSubCategory->currentText());
    rs.setValue(QStringLiteral("Value"), m_w.txtValue->text());
    rs.setValue(QStringLiteral("Expiration"), m_w.txtExpiration->text());
    rs.setValue(QStringLiteral("Quantity"), m_w.txtQuantity->text());
    rs.setValue(QStringLiteral("Location"), m_w.dbcLocation->currentText());
    rs.setValue(inUseField, false);
    rs.setValue(QStringLiteral("Comments"), m_w.txtComments->text());
    rs.Update();
}

// Values added before a failure stay; a failure ends the Save.
bool CouponEditor::addToPickLists()
{
    // The order must match that of pickLists(), since both are walked with one index. The names
    // are the value fields of the pick list tables, hence SubCategory here but Sub-Category in the
    // coupon record.
    const std::array<std::pair<QComboBox*, QString>, 5> lists{
        {{m_w.dbcBrand, QStringLiteral("Brand")},
         {m_w.dbcProduct, QStringLiteral("Product")},
         {m_w.dbcCategory, QStringLiteral("Category")},
         {m_w.dbcSubCategory, QStringLiteral("SubCategory")},
         {m_w.dbcLocation, QStringLiteral("Location")}}};
    const auto sources = m_data.pickLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        const QString text = lists[i].first->currentText();
        if (text.isEmpty())
            continue;
        try {
            addPickListValue(*sources[i], lists[i].second, text);
        } catch (const EngineError&) {
            m_dialogs.message(fieldListError);
            // The refresh can fail as well; its error is reported here so that it does not escape
            // the Save, which ends either way.
            try {
                m_shell.RefreshData();
            } catch (const EngineError& error) {
                showErrorReport(m_dialogs, couponFileError, error);
            }
            return false;
        }
    }
    return true;
}

bool CouponEditor::ValidateData()
{
    const CouponEntries entries{m_w.dbcBrand->currentText(),
                                m_w.dbcProduct->currentText(),
                                m_w.dbcCategory->currentText(),
                                text::numberFromText(m_w.txtValue->text()),
                                text::dateFromText(m_w.txtExpiration->text(), QLocale(), appClock().today()),
                                text::numberFromText(m_w.txtQuantity->text())};
    const std::optional<CouponRefusal> refusal = checkCouponEntries(entries);
    if (!refusal)
        return true;
    // Indexed by CouponEntry, so the order must follow that enum: a refused Expiration has the
    // value 4 and picks txtExpiration.
    const std::array<QWidget*, 6> fields{m_w.dbcBrand, m_w.dbcProduct,    m_w.dbcCategory,
                                         m_w.txtValue, m_w.txtExpiration, m_w.txtQuantity};
    m_dialogs.message(refusal->message);
    fields[static_cast<size_t>(refusal->entry)]->setFocus();
    return false;
}

void CouponEditor::showBrowsing()
{
    m_mode = Mode::Browsing;
    m_w.cmdCAdd->setEnabled(true);
    m_w.cmdCSave->setEnabled(false);
    m_w.cmdCCancel->setEnabled(false);
    m_w.dbgCoupons->setEnabled(true);
    m_w.cmdCAdd->setFocus();
}

void CouponEditor::cmdCCancel_Click()
{
    // Runs ahead of the refresh, so the form is back to browsing even when the refresh throws.
    showBrowsing();
    try {
        m_data.datcoupons.Refresh(); // drops the record begun by Add
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        showErrorReport(m_dialogs, couponFileError, error);
    }
}

void CouponEditor::cmdCDelete_Click()
{
    if (!m_state.GotCFile)
        return;
    if (!m_dialogs.askYesNo(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?")))
        return;
    try {
        Recordset& rs = m_data.datcoupons.records();
        // With no current record nothing is deleted, but the refresh and the menu and count
        // updates still run.
        if (!rs.eof()) {
            rs.Delete();
            if (!rs.eof())
                rs.MoveNext();
        }
        m_data.datcoupons.Refresh();
        m_shell.SetMenus();
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        reportError(QStringLiteral("Unable to Delete entry"), error);
    }
}
