#pragma once

#include <array>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// The controls of the main window, by the page that holds them. The main window builds them; each
// command class is handed the part it works on.

struct MainMenus
{
    QMenu* mnuFile;
    QAction* mnuFileNew;
    QAction* mnuFileOpen;
    QMenu* mnuFilePrint;
    QAction* mnuFilePrintCoupons;
    QAction* mnuFilePrintShopping;
    QAction* mnuFilePrintQuery;
    // Beside each Print item: the same report in a preview window and into a PDF file.
    QAction* mnuFilePreviewCoupons;
    QAction* mnuFileExportCoupons;
    QAction* mnuFilePreviewShopping;
    QAction* mnuFileExportShopping;
    QAction* mnuFilePreviewQuery;
    QAction* mnuFileExportQuery;
    QAction* mnuFileGoShopping;
    QAction* mnuFileExpCheck;
    QAction* mnuFilePurge;
    QAction* mnuFileExit;
    // After the items of the original program.
    QAction* mnuFileSaveCopy;
    // After Exit: the coupon file and the shopping list into and out of CSV files.
    QMenu* mnuFileExportCsv;
    QAction* mnuFileExportCsvCoupons;
    QAction* mnuFileExportCsvShopping;
    QMenu* mnuFileImportCsv;
    QAction* mnuFileImportCsvCoupons;
    QAction* mnuFileImportCsvShopping;
    // Between File and Options: Undo, naming the command it takes back.
    QMenu* mnuEdit;
    QAction* mnuEditUndo;
    QMenu* mnuOptions;
    QAction* mnuOptionsClearUsed;
    QAction* mnuOptionsRefresh;
    QAction* mnuOptionsSettings;
    QMenu* mnuWindow;
    QAction* mnuWindowHelp;
    QAction* mnuWindowAbout;
};

// Tab 0: the coupon entry form, its buttons and the coupon grid.
struct CouponsTab
{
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
    QLineEdit* txtFind; // shows only the coupons that hold its text
};

// Tab 1: the shopping list grid and the list item controls.
struct ShoppingTab
{
    QTableView* dbgShopping;
    QGroupBox* fmSProcessing;
    QComboBox* dbcItem;
    QPushButton* cmdShoppingAdd;
    QPushButton* cmdShoppingDelete;
};

// Tab 2: the query output list and its progress bar.
struct QueryTab
{
    QListView* lstQuery;
    QProgressBar* ProgressBar1;
};

// Tab 3: the limits, the purge options, the field list path and the files opened at start.
struct OptionsTab
{
    QLineEdit* txtDoubleLimit;
    QCheckBox* chkNoDouble;
    QLineEdit* txtTripleLimit;
    QCheckBox* chkNoTriple;
    QButtonGroup* optPurgeItem;
    QButtonGroup* optPurgeMode;
    QLineEdit* txtAutoload; // shows the path of the open field list file
    QCheckBox* chkAutoload;
    QCheckBox* chkReopen; // open the coupon file and the shopping list of the last run at start
};

struct MainWidgets
{
    QWidget* window;
    MainMenus menus;
    QTabWidget* SSTabMain;
    CouponsTab coupons;
    ShoppingTab shopping;
    QueryTab query;
    OptionsTab options;
    std::array<QLabel*, 4> StatusBarMain; // panels 1 to 4
};
