#pragma once

#include "data/schema.h"
#include "jet/jet_conversion.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CouponEditor;
class Database;
class DataSource;
class Dialogs;
class Recordset;
class QLineEdit;
class Shell;
struct AppState;
struct DataSources;

// The File menu's New and Open commands: the file dialog, creating a data file of the chosen kind
// or opening one, and binding its tables to the data sources; closing the files the data sources no
// longer use. The files opened at start, named by the settings or on the command line, open through
// the same code. Opening a file kept in the Jet format of earlier versions offers its conversion.
class FileCommands
{
public:
    // `txtAutoload` shows the path of the open field list file; opening a file drops the coupon
    // being entered in `coupons`.
    FileCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data, QLineEdit* txtAutoload,
                 CouponEditor& coupons);

    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // Opens the file named, by the kind its name gives, as Open does with the name chosen in its
    // dialog; the messages are Open's.
    void openFile(const QString& fileName);
    // Opens a file the settings name, at the first activation: without its "opened" message, and
    // passing over a file that has gone; one that cannot be opened is named in a message.
    void openFromSettings(const QString& fileName, DataFileKind kind);

    // Creates and binds a new file of the kind; a file that cannot be made throws EngineError.
    void CreateDataFile(const QString& fileName, DataFileKind kind);
    // Opens and binds a file of the kind; a file that cannot be opened as a database of ours
    // throws EngineError before anything is bound.
    void OpenDataFile(const QString& fileName, DataFileKind kind);

    // Closes the recordsets of `sources`, then each file none of the data sources uses any longer,
    // warning when a file could not be closed completely.
    void closeFiles(const std::vector<DataSource*>& sources);

private:
    std::optional<QString> chooseFileName();
    std::shared_ptr<Database> openChecked(const QString& fileName);
    // Gives `source` its new recordset and closes the earlier file once no data source uses it.
    void setRecordset(DataSource& source, std::unique_ptr<Recordset> records);
    void closeIfUnused(std::shared_ptr<Database> file);
    qint32 bindCounted(DataSource& source, Database& database, const QString& table);
    void bindCoupons(Database& database);
    void bindShoppingList(Database& database);
    void bindFieldLists(Database& database);
    void endOpening();

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    QLineEdit* m_txtAutoload;
    CouponEditor& m_coupons;
    JetConversion m_jet;
};
