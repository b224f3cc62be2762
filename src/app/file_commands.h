#pragma once

#include "data/schema.h"

#include <QString>
#include <memory>
#include <optional>

class Database;
class Dialogs;
class QLineEdit;
class QPushButton;
class Shell;
struct AppState;
struct DataSources;

// The File menu's New and Open commands: the file dialog, creating a data file of the chosen kind
// or opening one, and binding its tables to the data sources.
class FileCommands
{
public:
    struct Widgets
    {
        QLineEdit* txtAutoload;  // shows the path of the open field list file
        QPushButton* cmdCCancel; // enabled while a coupon is being entered
    };

    static const QString fileFilter;

    FileCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data, Widgets widgets);

    void mnuFileNew_Click();
    void mnuFileOpen_Click();

    // Creates and binds a new file of the kind; a file that cannot be made throws EngineError.
    void CreateDataFile(const QString& fileName, DataFileKind kind);
    // Opens and binds a file of the kind; a file that cannot be opened as a database of ours
    // throws EngineError before anything is bound.
    void OpenDataFile(const QString& fileName, DataFileKind kind);

private:
    std::optional<QString> chooseFileName();
    void bindCoupons(Database& database);
    void bindShoppingList(Database& database);
    void bindFieldLists(Database& database);
    void endOpening();

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    Widgets m_widgets;
};
