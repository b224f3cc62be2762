#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Database;
class Dialogs;
struct AppState;
struct DataSources;

// File > Save a Copy: a copy of the open coupon file, shopping list or field list, written while
// the file stays open and the user goes on working in it.
class CopyCommands
{
public:
    CopyCommands(const AppState& state, Dialogs& dialogs, DataSources& data);

    // Asks which open file to copy when more than one is open, then for the copy's name; refuses a
    // name in use by an open data file, writes the copy and says how it went.
    void mnuFileSaveCopy_Click();

private:
    struct OpenFile
    {
        QString caption; // the kind, as the choice between open files names it
        QString filter;  // the file dialog's filter for the kind
        std::shared_ptr<Database> database;
    };

    std::vector<OpenFile> openFiles() const;
    std::optional<OpenFile> chooseFile() const;
    // True, after saying so, when `target` is an open data file or one of the files beside it.
    bool refuseOpenDataFile(const QString& target) const;

    const AppState& m_state;
    Dialogs& m_dialogs;
    DataSources& m_data;
};
