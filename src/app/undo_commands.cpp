/*
 * Keeps the change log of one command at a time and turns it into the state of the Undo item or,
 * when chosen, back into the old records. record() fills the log while the command runs and stores
 * it in m_last with the file's write marks. Later looks compare those marks with the current ones
 * and either move them forward or set a reason in `unavailable`, which stays until another
 * command's log replaces this one or the file goes. refresh() reads only m_last and its data
 * source, never the records.
 */
#include "app/undo_commands.h"

#include "data/change_recorder.h"
#include "data/data_source.h"
#include "data/engine_error.h"
#include "platform/counted_text.h"
#include "platform/dialogs.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QAction>
#include <exception>

namespace {

// The choice rests on the table's name alone; a table of another name is worded as the shopping
// list.
bool isCouponFile(const TableDef& table)
{
    return table.name == couponsTable().name;
}

bool isCouponFile(const ChangeLog& log)
{
    return isCouponFile(log.table());
}

// The count goes in first and the command's name last: three coupons and "Purge" give "Restores 3
// coupons as they were before Purge."
QString restoresText(const QString& command, const ChangeLog& log)
{
    const QString text = isCouponFile(log)
                             ? countedText(log.size(), "Restores %n coupon as it was before %1.",
                                           "Restores %n coupons as they were before %1.")
                             : countedText(log.size(), "Restores %n list item as it was before %1.",
                                           "Restores %n list items as they were before %1.");
    return text.arg(command);
}

QString records(const ChangeLog& log)
{
    return isCouponFile(log) ? QStringLiteral("coupons") : QStringLiteral("list items");
}

} // namespace

UndoCommands::UndoCommands(Shell& shell, Dialogs& dialogs, QAction* mnuEditUndo)
    : m_shell(shell), m_dialogs(dialogs), m_action(mnuEditUndo)
{
    refresh();
}

UndoCommands::~UndoCommands() = default;

void UndoCommands::record(const QString& command, DataSource& source, const std::function<void()>& run)
{
    Recordset* recordset = source.recordset();
    const std::shared_ptr<Database> database = recordset ? recordset->database() : nullptr;
    // With no file open there is nothing to note, but the command still runs; m_last stays as it
    // was.
    if (!database) {
        run();
        return;
    }
    auto undoable = std::make_unique<Undoable>(
        Undoable{command, ChangeLog(recordset->table()), &source, database, {}, QString()});
    // A failure is held back so that the steps below still store what was noted; it reaches the
    // caller after the menu item is up to date.
    std::exception_ptr failure;
    {
        // This inner block ends the recorder before the log is sealed and the marks are read.
        const ChangeRecorder recorder(*database, undoable->log);
        try {
            run();
        } catch (...) {
            failure = std::current_exception(); // what it stored before the failure can be undone
        }
    }
    undoable->log.seal();
    // An incomplete log is kept even when empty, so the item shows why it is unavailable instead
    // of offering the command before it.
    if (!undoable->log.isEmpty() || !undoable->log.isComplete()) {
        // Read after the command's own writes, so that check() does not take them for a later
        // edit.
        undoable->checkedAt = database->writeMarks();
        if (!undoable->log.isComplete())
            undoable->unavailable = QStringLiteral("Not every change of %1 could be noted.").arg(command);
        m_last = std::move(undoable);
    }
    refresh();
    if (failure)
        std::rethrow_exception(failure);
}

// The weak pointer fails once the file is released; the comparison catches a source that has moved
// to another file while something still holds the old one. `source` is a plain pointer, so it must
// outlive the stored command.
std::shared_ptr<Database> UndoCommands::fileOf(const Undoable& undoable)
{
    std::shared_ptr<Database> database = undoable.database.lock();
    const Recordset* recordset = undoable.source->recordset();
    if (!database || !recordset || recordset->database() != database)
        return nullptr;
    return database;
}

QString UndoCommands::changedReason(const Undoable& undoable, const Database::WriteMarks& now)
{
    // Who wrote since the last look; when both did, either may have changed the records.
    const bool others = now.others != undoable.checkedAt.others;
    const bool own = now.own != undoable.checkedAt.own;
    const QString who = others && own ? QStringLiteral("Another program or a later edit has")
                        : others      ? QStringLiteral("Another program has")
                                      : QStringLiteral("A later edit has");
    return QStringLiteral("%1 changed the %2 since %3.").arg(who, records(undoable.log), undoable.command);
}

void UndoCommands::check(Undoable& undoable, Database& database)
{
    const Database::WriteMarks now = database.writeMarks();
    if (now == undoable.checkedAt)
        return;
    // A write that left these records alone moves the marks forward, so the next look need not
    // compare the records again for it.
    if (undoable.log.standsAsLeft(database))
        undoable.checkedAt = now;
    else
        undoable.unavailable = changedReason(undoable, now);
}

void UndoCommands::refresh()
{
    const std::shared_ptr<Database> database = m_last ? fileOf(*m_last) : nullptr;
    if (!database) {
        // The log is dropped for good: opening the same file again does not bring the undo back.
        m_last.reset();
        m_action->setText(QStringLiteral("&Undo"));
        m_action->setEnabled(false);
        m_action->setToolTip(QStringLiteral("Nothing to undo."));
        return;
    }
    m_action->setText(QStringLiteral("&Undo %1").arg(m_last->command));
    m_action->setEnabled(m_last->unavailable.isEmpty());
    m_action->setToolTip(m_last->unavailable.isEmpty() ? restoresText(m_last->command, m_last->log)
                                                       : m_last->unavailable);
}

void UndoCommands::lookAtRecords()
{
    const std::shared_ptr<Database> database = m_last ? fileOf(*m_last) : nullptr;
    if (database && m_last->unavailable.isEmpty()) {
        try {
            check(*m_last, *database);
        } catch (const EngineError&) {
            // The file cannot be read now; Undo looks again when it is chosen.
        }
    }
    refresh();
}

void UndoCommands::mnuEditUndo_Click()
{
    const std::shared_ptr<Database> database = m_last ? fileOf(*m_last) : nullptr;
    if (!database || !m_last->unavailable.isEmpty()) {
        refresh();
        return;
    }
    try {
        // Taken before undo() touches the file, so a refusal is explained by the writes that came
        // before it.
        const Database::WriteMarks before = database->writeMarks();
        if (!m_last->log.undo(*database)) {
            m_last->unavailable = changedReason(*m_last, before);
            refresh();
            m_dialogs.message(
                QStringLiteral("Unable to undo %1.\r%2").arg(m_last->command, m_last->unavailable));
            return;
        }
    } catch (const EngineError& error) {
        reportFileError(m_last->log.table(), error);
        return;
    }
    // Both values are taken out first, because resetting m_last frees the log they come from.
    DataSource& source = *m_last->source;
    const qint64 firstBack = m_last->log.firstKey();
    m_last.reset();
    m_shell.RefreshData();
    m_shell.UpdateCounts();
    showRecord(source, firstBack);
}

// The form shows the first record that came back, as it shows a record the user picked; unless
// the grid's Find text hides it, as the form shows only records the grid shows.
void UndoCommands::showRecord(DataSource& source, qint64 key)
{
    // The key is looked up after the refresh, as a record's position may differ from before; a key
    // not found leaves the current record alone.
    const Recordset* recordset = source.recordset();
    const std::optional<qsizetype> position = recordset ? recordset->positionOfKey(key) : std::nullopt;
    if (!position || !source.shows(*position))
        return;
    try {
        source.moveTo(*position);
    } catch (const EngineError& error) {
        reportFileError(recordset->table(), error);
    }
}

void UndoCommands::reportFileError(const TableDef& table, const EngineError& error)
{
    reportThenRefresh(m_dialogs, isCouponFile(table) ? couponFileError : shoppingListError, error,
                      [this] { m_shell.RefreshData(); });
}
