#pragma once

#include "app/command_guard.h"
#include "data/data_sources.h"
#include "state/app_state.h"
#include "state/main_widgets.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class BoundControl;
class CouponEditor;
class CouponLimits;
class CopyCommands;
class CsvCommands;
class ListQueryOutput;
class MaintenanceCommands;
class ShoppingCommands;
class ShoppingListEditor;
class EntryFields;
class Dialogs;
class EngineError;
class FileCommands;
class GridColumns;
class MainSettings;
class MainShell;
class PrintOutput;
class QtPrintOutput;
class ReportCommands;
class UndoCommands;
class QTimer;
class RecordsetModel;
class SettingsStore;
class ShownRecords;

// The main window: builds every control, owns the state and the data sources, and connects the
// menus and buttons to the commands that hold the logic.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    frmMain(Dialogs& dialogs, SettingsStore& settings, QWidget* parent = nullptr);
    ~frmMain() override;

    const AppState& state() const { return m_state; }
    const MainWidgets& widgets() const { return m_ui; }
    DataSources& data() { return m_data; }
    FileCommands& files() { return *m_files; }
    const GridColumns& couponColumns() const { return *m_couponColumns; }
    const GridColumns& shoppingColumns() const { return *m_shoppingColumns; }
    const MainSettings& savedSettings() const { return *m_savedSettings; }
    // Files named on the command line, opened as File > Open opens them once the first activation
    // has opened the files the settings name.
    void openAtStart(const QStringList& fileNames) { m_commandLineFiles = fileNames; }
    // Where the reports go; nullptr restores Qt's printer, preview and PDF file.
    void setPrintOutput(PrintOutput* output);

Q_SIGNALS:
    // The user confirmed the closing and the files are closed: the application ends.
    void ended();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void giveExtraRoom(QWidget* client, QSize smallest);
    void startClock();
    void bindData();
    void setTabOrder();
    void connectCommands();
    void connectReports();
    void connectCsv();
    // A command whose changes Edit > Undo can take back.
    std::function<void()> undoable(const QString& command, DataSource& source, std::function<void()> run);
    void setUpEntryFields();
    void updateClockPanels();
    void reportCouponFileError(const EngineError& error);
    void reportShoppingListError(const EngineError& error);

    void InitMain();
    void openFilesOfLastRun();
    void mnuOptionsSettings_Click();
    void unload();

    Dialogs& m_dialogs;
    SettingsStore& m_settings;
    CommandGuard m_commands;
    AppState m_state;
    DataSources m_data;
    bool m_initStarted = false;
    bool m_shownOnce = false;
    QStringList m_commandLineFiles;

    MainWidgets m_ui;
    QTimer* m_clockTimer;
    ShownRecords* m_shownCoupons;
    RecordsetModel* m_couponsModel;
    RecordsetModel* m_shoppingModel;
    std::unique_ptr<GridColumns> m_couponColumns;
    std::unique_ptr<GridColumns> m_shoppingColumns;
    std::vector<std::unique_ptr<BoundControl>> m_bindings;
    std::unique_ptr<MainShell> m_shell;
    std::unique_ptr<MainSettings> m_savedSettings;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<CopyCommands> m_copies;
    std::unique_ptr<CouponEditor> m_coupons;
    ListQueryOutput* m_queryOutput;
    CouponLimits* m_limits;
    std::unique_ptr<ShoppingListEditor> m_shoppingList;
    std::unique_ptr<ShoppingCommands> m_shopping;
    std::unique_ptr<MaintenanceCommands> m_maintenance;
    EntryFields* m_entryFields;
    std::unique_ptr<QtPrintOutput> m_qtPrintOutput;
    std::unique_ptr<ReportCommands> m_reports;
    std::unique_ptr<CsvCommands> m_csv;
    std::unique_ptr<UndoCommands> m_undo;
};
