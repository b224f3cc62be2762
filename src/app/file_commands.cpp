/*
 * Creates, opens and closes the data files and ties their tables to the data sources. Menu
 * commands, command-line names and the settings lead to CreateDataFile or OpenDataFile, which
 * check the name, get a Database, bind it through setRecordset and finish in endOpening. A file
 * that cannot be created or opened throws to the caller before anything is bound; a failure after
 * that is reported on the spot and the data refreshed. Files are held by shared pointers, and
 * closeIfUnused closes one once its last data source has let it go.
 */
#include "app/file_commands.h"

#include "coupons/coupon_editor.h"
#include "data/data_sources.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/error_report.h"
#include "state/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

// m_jet keeps a callback that captures this, through which a file name and kind come back to
// OpenDataFile. The object must therefore stay at its address for as long as it lives.
FileCommands::FileCommands(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                           QLineEdit* txtAutoload, CouponEditor& coupons)
    : m_state(state), m_shell(shell), m_dialogs(dialogs), m_data(data), m_txtAutoload(txtAutoload),
      m_coupons(coupons), m_jet(dialogs, data, [this](const QString& fileName, DataFileKind kind) {
          OpenDataFile(fileName, kind);
      })
{
}

std::optional<QString> FileCommands::chooseFileName()
{
    const std::optional<QString> name = m_dialogs.openFileName(dataFileFilter, m_state.fileindex);
    if (name)
        m_state.fileindex = static_cast<qint16>(kindFromFileName(*name));
    return name;
}

void FileCommands::mnuFileNew_Click()
{
    try {
        if (const auto name = chooseFileName())
            CreateDataFile(*name, static_cast<DataFileKind>(m_state.fileindex));
    } catch (const EngineError&) {
        // A file that cannot be made ends the command without a message.
    }
}

void FileCommands::mnuFileOpen_Click()
{
    if (const auto name = m_dialogs.openFileName(dataFileFilter, m_state.fileindex))
        openFile(*name);
}

void FileCommands::openFile(const QString& fileName)
{
    m_state.fileindex = static_cast<qint16>(kindFromFileName(fileName));
    try {
        OpenDataFile(fileName, static_cast<DataFileKind>(m_state.fileindex));
    } catch (const EngineError& error) {
        // A file refused before anything is bound: damaged, not ours, locked or not writable. A Jet
        // file of earlier versions is offered for conversion instead; SQLite has closed it by now.
        if (!m_jet.offer(fileName, static_cast<DataFileKind>(m_state.fileindex)))
            m_dialogs.message(QStringLiteral("Unable to open file.\r") + error.description());
    }
}

void FileCommands::openFromSettings(const QString& fileName, DataFileKind kind)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    try {
        OpenDataFile(fileName, kind);
    } catch (const EngineError&) {
        const QString file = kind == DataFileKind::Coupon         ? QStringLiteral("coupon file")
                             : kind == DataFileKind::ShoppingList ? QStringLiteral("shopping list file")
                                                                  : QStringLiteral("field list file");
        // The two-argument arg fills both places in one pass, so a % sign in the file name is left
        // as it is.
        m_dialogs.message(QStringLiteral("The %1 could not be opened.\r%2").arg(file, fileName));
    }
}

void FileCommands::CreateDataFile(const QString& fileName, DataFileKind kind)
{
    if (QFileInfo::exists(fileName)) {
        m_dialogs.message(QStringLiteral("Unable to create new file.\rThe file already exists."));
        return;
    }
    // Stands before the try so that a file that cannot be made throws to the caller; once it
    // exists, failures are reported below instead.
    const std::shared_ptr<Database> database = Database::create(fileName);
    try {
        const bool shoppingList = kind == DataFileKind::ShoppingList ||
                                  (kind == DataFileKind::Other && isShoppingListAlias(fileName));
        if (kind == DataFileKind::Coupon) {
            database->createTable(couponsTable());
            m_dialogs.message(QStringLiteral("Coupon Database Created"));
            setRecordset(m_data.datcoupons, database->openRecordset(couponsTable().name));
            m_data.datcoupons.Refresh();
            m_state.GotCFile = true;
        } else if (shoppingList) {
            database->createTable(shoppingListTable());
            m_dialogs.message(QStringLiteral("Shopping List Database Created"));
            setRecordset(m_data.datShopping, database->openRecordset(shoppingListTable().name));
            m_data.datShopping.Refresh();
            m_state.GotSFile = true;
        } else if (kind == DataFileKind::FieldList) {
            for (const TableDef& table : pickListTables())
                database->createTable(table);
            bindFieldLists(*database);
            m_dialogs.message(QStringLiteral("Fields List Database Created"));
            m_state.GotFields = true;
            m_txtAutoload->setText(fileName);
        }
        endOpening();
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, QStringLiteral("Error creating file:"), error,
                          [this] { m_shell.RefreshData(); });
    }
}

void FileCommands::OpenDataFile(const QString& fileName, DataFileKind kind)
{
    if (!QFileInfo(fileName).isFile()) {
        m_dialogs.message(QStringLiteral("Unable to open file.\rThe file doesn't exist."));
        return;
    }
    // Comes first because it can throw: a refused file then leaves the coupon being entered and
    // the bindings untouched.
    const std::shared_ptr<Database> database = openChecked(fileName);
    if (m_coupons.isEntering())
        m_coupons.cancelEntry();
    try {
        switch (kind) {
        case DataFileKind::Coupon:
            bindCoupons(*database);
            break;
        case DataFileKind::ShoppingList:
            bindShoppingList(*database);
            break;
        case DataFileKind::FieldList:
            bindFieldLists(*database);
            if (m_state.GotInit)
                m_dialogs.message(QStringLiteral("Fields List Database Opened"));
            m_state.GotFields = true;
            m_txtAutoload->setText(fileName);
            break;
        // An alias runs the whole opening again as a shopping list, with the nested call doing the
        // binding; any other name binds nothing and gets no message.
        case DataFileKind::Other:
            if (isShoppingListAlias(fileName))
                OpenDataFile(fileName, DataFileKind::ShoppingList);
            break;
        case DataFileKind::None:
            break;
        }
        endOpening();
    } catch (const EngineError& error) {
        reportThenRefresh(m_dialogs, QStringLiteral("Error loading file:"), error,
                          [this] { m_shell.RefreshData(); });
    }
}

// The check of a large file takes a while: a progress display shows it goes on.
std::shared_ptr<Database> FileCommands::openChecked(const QString& fileName)
{
    // Made at the first callback, so a check that never calls back shows no display. Being a
    // local, it goes away when the open returns or throws.
    std::unique_ptr<Progress> checking;
    return Database::open(fileName, [&] {
        if (!checking)
            checking =
                m_dialogs.showProgress(QStringLiteral("Checking %1 ...").arg(QFileInfo(fileName).fileName()),
                                       Dialogs::defaultTitle, Dialogs::unknownLength);
        checking->setValue(0);
    });
}

void FileCommands::setRecordset(DataSource& source, std::unique_ptr<Recordset> records)
{
    // Fetched before the replacement, since afterwards the source no longer leads to its old file;
    // null for a source not bound yet.
    std::shared_ptr<Database> earlier = source.recordset() ? source.recordset()->database() : nullptr;
    source.setRecordset(std::move(records));
    closeIfUnused(std::move(earlier));
}

void FileCommands::closeFiles(const std::vector<DataSource*>& sources)
{
    for (DataSource* source : sources) {
        std::shared_ptr<Database> file = source->recordset() ? source->recordset()->database() : nullptr;
        // Closing the source releases its hold before the count is looked at. If three sources
        // share one file, the first two passes find other holders and only the third closes it.
        source->close();
        closeIfUnused(std::move(file));
    }
}

void FileCommands::closeIfUnused(std::shared_ptr<Database> file)
{
    // The order of the tests matters: close() runs only when there is a file and this parameter is
    // its sole holder, shown by a use_count of 1. Callers must move their pointer in, as a copy
    // kept on their side would make it 2.
    if (!file || file.use_count() > 1 || file->close() == Database::Closed::Complete)
        return;
    m_dialogs.message(QStringLiteral("Not all changes could be written into %1: the disk may be full.\r"
                                     "They are kept in %2. Keep that file in the same folder as the data "
                                     "file, and copy or move the two together; Snipkeeper takes the changes "
                                     "in when it next opens the file.")
                          .arg(QDir::toNativeSeparators(file->fileName()),
                               QFileInfo(Database::logFileName(file->fileName())).fileName()),
                      QStringLiteral("Snipkeeper"), Dialogs::Icon::Warning);
}

// Binds one table to its data source as opening does, and returns the table's record count.
qint32 FileCommands::bindCounted(DataSource& source, Database& database, const QString& table)
{
    // The count is read with the cursor on the last record, and the cursor then goes back to the
    // first. The eof and bof tests skip the moves for an empty table.
    setRecordset(source, database.openRecordset(table));
    Recordset& rs = source.records();
    if (!rs.eof())
        rs.MoveLast();
    const qint32 count = rs.RecordCount();
    if (!rs.bof())
        rs.MoveFirst();
    m_shell.repaintNow();
    source.Refresh();
    return count;
}

void FileCommands::bindCoupons(Database& database)
{
    m_state.numcoupons = bindCounted(m_data.datcoupons, database, couponsTable().name);
    // Set only after the binding has succeeded: a throw from bindCounted skips it. The message
    // waits for GotInit, so files reopened at start come up without one.
    m_state.GotCFile = true;
    if (m_state.GotInit)
        m_dialogs.message(QStringLiteral("Coupon Database opened"));
}

void FileCommands::bindShoppingList(Database& database)
{
    m_state.numshopping = bindCounted(m_data.datShopping, database, shoppingListTable().name);
    m_state.GotSFile = true;
    if (m_state.GotInit)
        m_dialogs.message(QStringLiteral("Shopping List Database opened"));
}

void FileCommands::bindFieldLists(Database& database)
{
    const auto sources = m_data.pickLists();
    const auto& tables = pickListTables();
    // List and table are paired by position, so pickLists() and pickListTables() must keep the
    // same order. A separate loop refreshes them, once every list has moved to the new file.
    for (size_t i = 0; i < sources.size(); ++i)
        setRecordset(*sources[i], database.openRecordset(tables[i].name));
    for (DataSource* source : sources)
        source->Refresh();
}

void FileCommands::endOpening()
{
    // Runs after the Got flags have been set, so that the menus and totals describe the file just
    // bound.
    m_shell.SetMenus();
    m_shell.UpdateCounts();
}
