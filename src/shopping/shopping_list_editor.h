#pragma once

class DataSource;
class Dialogs;
class EngineError;
class QComboBox;
class Shell;
struct AppState;

// The Shopping List tab's Add and Delete: adds the item drop-down's text as a list item, deletes
// the current item after asking.
class ShoppingListEditor
{
public:
    ShoppingListEditor(AppState& state, Shell& shell, Dialogs& dialogs, DataSource& datShopping,
                       QComboBox* dbcItem);

    void cmdShoppingAdd_Click();
    void cmdShoppingDelete_Click();

private:
    void refreshAfter();

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSource& m_datShopping;
    QComboBox* m_dbcItem;
};
