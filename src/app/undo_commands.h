#pragma once

#include "data/change_log.h"
#include "data/database.h"

#include <QString>
#include <functional>
#include <memory>

class DataSource;
class EngineError;
class Dialogs;
class QAction;
class Shell;

// Edit > Undo: takes back the last Delete, Purge, Clear All In-Use or Go Shopping. What such a
// command changes is noted as it writes (ChangeRecorder) and kept in memory, never in the file,
// until its file is closed or replaced. Undo restores the records in one transaction, and only
// while they stand exactly as the command left them: another program's change or a later edit
// makes it unavailable, with the reason in the item's tooltip.
class UndoCommands
{
public:
    UndoCommands(Shell& shell, Dialogs& dialogs, QAction* mnuEditUndo);
    ~UndoCommands();

    // Runs a command, noting what it changes in the file of `source`, so that Undo can take it
    // back under the command's name. A command that changes nothing leaves the last one's undo.
    void record(const QString& command, DataSource& source, const std::function<void()>& run);
    // Brings the Undo item in line with what is known, at little cost (SetMenus runs it): its
    // caption names the command, and it is enabled unless the records were found changed, with
    // the reason in its tooltip then; once the file is closed or replaced there is nothing to undo.
    void refresh();
    // Looks whether the records still stand as the command left them, when the file has been
    // written since the last look, then refreshes: when the Edit menu opens.
    void lookAtRecords();
    void mnuEditUndo_Click();

private:
    struct Undoable
    {
        QString command;
        ChangeLog log;
        DataSource* source;
        std::weak_ptr<Database> database;
        Database::WriteMarks checkedAt; // what had written the file when the records last stood as left
        QString unavailable;            // why it cannot be undone; empty while it can
    };

    // The file the command changed while its data source still holds it; nullptr once closed or
    // replaced.
    static std::shared_ptr<Database> fileOf(const Undoable& undoable);
    // Finds out, when the file has been written since the last look, whether the records still
    // stand as the command left them.
    static void check(Undoable& undoable, Database& database);
    static QString changedReason(const Undoable& undoable, const Database::WriteMarks& now);
    void showRecord(DataSource& source, qint64 key);
    void reportFileError(const TableDef& table, const EngineError& error);

    Shell& m_shell;
    Dialogs& m_dialogs;
    QAction* m_action;
    std::unique_ptr<Undoable> m_last;
};
