/*
 * Adds and deletes shopping list items through the recordset of datShopping. Both commands do
 * nothing until a shopping list file is open; then they store the change, re-read the data source
 * and recount through the shell, in that order. An engine error is reported first and the data
 * sources are re-read afterwards.
 */
#include "shopping/shopping_list_editor.h"

#include "data/data_source.h"
#include "data/engine_error.h"
#include "data/once_in_any_case.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QComboBox>

ShoppingListEditor::ShoppingListEditor(AppState& state, Shell& shell, Dialogs& dialogs,
                                       DataSource& datShopping, QComboBox* dbcItem)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_datShopping(datShopping), m_dbcItem(dbcItem)
{
}

// Re-reads the data sources after a failure; the record that failed to store is dropped.
void ShoppingListEditor::refreshAfter()
{
    // The re-read can fail too; its error is reported here so that it does not leave the click
    // handler.
    try {
        m_shell.RefreshData();
    } catch (const EngineError& error) {
        showErrorReport(m_dialogs, QStringLiteral("Unable to Add entry:"), error);
    }
}

void ShoppingListEditor::cmdShoppingAdd_Click()
{
    if (!m_state.GotSFile)
        return;
    const QString item = m_dbcItem->currentText();
    if (item.isEmpty())
        return;
    try {
        Recordset& list = m_datShopping.records();
        list.AddNew();
        list.setValue(QStringLiteral("Item"), item);
        list.Update();
        m_datShopping.Refresh();
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        // A repeated item has a message of its own, without the error number.
        if (error.number() == EngineError::DuplicateKey)
            m_dialogs.message(OnceInAnyCase::repeatRefusal);
        else
            showErrorReport(m_dialogs, QStringLiteral("Unable to Add entry:"), error);
        refreshAfter();
        return;
    }
    m_dbcItem->setFocus();
}

void ShoppingListEditor::cmdShoppingDelete_Click()
{
    if (!m_state.GotSFile)
        return;
    if (!m_dialogs.askYesNo(QStringLiteral("Delete the current entry?"), QStringLiteral("Delete?")))
        return;
    try {
        Recordset& list = m_datShopping.records();
        list.Delete();
        // Steps off the deleted record, unless the recordset already stands past its last one.
        if (!list.eof())
            list.MoveNext();
        m_datShopping.Refresh();
        m_shell.SetMenus();
        m_shell.UpdateCounts();
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, QStringLiteral("Unable to Delete entry:"), error,
                          [this] { m_shell.RefreshData(); });
    }
}
