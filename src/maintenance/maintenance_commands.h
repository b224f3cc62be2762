#pragma once

class DataSource;
class Dialogs;
class QueryOutput;
class QWidget;
class Shell;
struct AppState;

// The File menu's Exp. Check and Purge: each walks the coupon file into the query output and tells
// the user the outcome. The purge's manual dialog opens over `dialogParent`.
class MaintenanceCommands
{
public:
    MaintenanceCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSource& datcoupons,
                        QueryOutput& output, QWidget* dialogParent);

    void mnuFileExpCheck_Click();
    void mnuFilePurge_Click();

private:
    void ChkExp();
    // Runs the purge to its end or its Cancel, then recounts; true when it ran to its end.
    bool purge();

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSource& m_datcoupons;
    QueryOutput& m_output;
    QWidget* m_dialogParent;
};
