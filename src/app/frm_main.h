#pragma once

#include "app/state/app_state.h"
#include "data/data_sources.h"

#include <QMainWindow>
#include <memory>
#include <vector>

class BoundControl;
class CouponEditor;
class EntryFields;
class Dialogs;
class EngineError;
class FileCommands;
class GridColumns;
class MainShell;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class RecordsetModel;
class SettingsStore;

// The main window: builds every control, owns the state and the data sources, and connects the
// menus and buttons to the commands.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    frmMain(Dialogs& dialogs, SettingsStore& settings, QWidget* parent = nullptr);
    ~frmMain() override;

    const AppState& state() const { return m_state; }
    DataSources& data() { return m_data; }
    FileCommands& files() { return *m_files; }
    const GridColumns& couponColumns() const { return *m_couponColumns; }
    const GridColumns& shoppingColumns() const { return *m_shoppingColumns; }

Q_SIGNALS:
    // The user confirmed the closing and the files are closed: the application ends.
    void ended();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildCouponsTab(QWidget* page, QPoint origin);
    void buildShoppingTab(QWidget* page, QPoint origin);
    void buildQueryTab(QWidget* page, QPoint origin);
    void buildOptionsTab(QWidget* page, QPoint origin);
    void buildStatusBar();
    void bindData();
    void setTabOrder();
    void connectCommands();
    void setUpEntryFields();
    void updateClockPanels();
    void reportCouponFileError(const EngineError& error);
    void reportShoppingListError(const EngineError& error);

    void InitMain();
    void autoloadFields();
    void mnuOptionsSettings_Click();
    void unload();
    void warnLogMustStay(const QString& fileName, const QString& logFileName);

    Dialogs& m_dialogs;
    SettingsStore& m_settings;
    AppState m_state;
    DataSources m_data;
    bool m_initStarted = false;
    bool m_shownOnce = false;

public:
    // Menus.
    QMenu* mnuFile;
    QAction* mnuFileNew;
    QAction* mnuFileOpen;
    QMenu* mnuFilePrint;
    QAction* mnuFilePrintCoupons;
    QAction* mnuFilePrintShopping;
    QAction* mnuFilePrintQuery;
    QAction* mnuFileGoShopping;
    QAction* mnuFileExpCheck;
    QAction* mnuFilePurge;
    QAction* mnuFileExit;
    QMenu* mnuOptions;
    QAction* mnuOptionsClearUsed;
    QAction* mnuOptionsRefresh;
    QAction* mnuOptionsSettings;
    QMenu* mnuWindow;
    QAction* mnuWindowHelp;
    QAction* mnuWindowAbout;

    QTabWidget* SSTabMain;
    // Coupons tab.
    QComboBox* dbcBrand;
    QComboBox* dbcProduct;
    QComboBox* dbcCategory;
    QComboBox* dbcSubCategory;
    QLineEdit* txtValue;
    QLineEdit* txtExpiration;
    QLineEdit* txtQuantity;
    QComboBox* dbcLocation;
    QCheckBox* chkInUse;
    QLineEdit* txtComments;
    QPushButton* cmdCAdd;
    QPushButton* cmdCDelete;
    QPushButton* cmdCSave;
    QPushButton* cmdCCancel;
    QTableView* dbgCoupons;
    // Shopping List tab.
    QTableView* dbgShopping;
    QGroupBox* fmSProcessing;
    QComboBox* dbcItem;
    QPushButton* cmdShoppingAdd;
    QPushButton* cmdShoppingDelete;
    // Query Output tab.
    QListWidget* lstQuery;
    QProgressBar* ProgressBar1;
    // Options tab.
    QLineEdit* txtDoubleLimit;
    QCheckBox* chkNoDouble;
    QLineEdit* txtTripleLimit;
    QCheckBox* chkNoTriple;
    QButtonGroup* optPurgeItem;
    QButtonGroup* optPurgeMode;
    QLineEdit* txtAutoload;
    QCheckBox* chkAutoload;
    // Status bar panels 1 to 4.
    std::vector<QLabel*> StatusBarMain;

private:
    QTimer* m_clockTimer;
    RecordsetModel* m_couponsModel;
    RecordsetModel* m_shoppingModel;
    std::unique_ptr<GridColumns> m_couponColumns;
    std::unique_ptr<GridColumns> m_shoppingColumns;
    std::vector<std::unique_ptr<BoundControl>> m_bindings;
    std::unique_ptr<MainShell> m_shell;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<CouponEditor> m_coupons;
    EntryFields* m_entryFields;
};
