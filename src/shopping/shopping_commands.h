#pragma once

class DataSource;
class Dialogs;
class QLineEdit;
class QueryOutput;
class Shell;
struct AppState;
struct DataSources;

// The File menu's Go Shopping and the Options menu's Clear All In-Use: each runs its walk over
// the coupon file into the query output and tells the user the outcome.
class ShoppingCommands
{
public:
    // The limit boxes the search reads: their texts and whether they are enabled.
    struct Widgets
    {
        QLineEdit* txtDoubleLimit;
        QLineEdit* txtTripleLimit;
    };

    ShoppingCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data, QueryOutput& output,
                     Widgets widgets);

    void mnuFileGoShopping_Click();
    void mnuOptionsClearUsed_Click();

private:
    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    QueryOutput& m_output;
    Widgets m_w;
};
