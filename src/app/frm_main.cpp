/*
 * Builds the main window, creates the objects that carry out its commands, and runs its life from
 * first show to closing. The constructor makes the widgets, the clock and the command objects,
 * binds the data, connects the signals and restores the settings, in an order the steps depend on.
 * event() takes over from there: the first Show fits and centres the window, and the first
 * activation runs InitMain, which opens the last run's files and then sets GotInit. Commands run
 * through m_commands, and those that can be undone pass through m_undo as well. closeEvent asks
 * first, then unload saves the settings and closes the files.
 */
#include "app/frm_main.h"

#include "app/bound_controls.h"
#include "app/copy_commands.h"
#include "app/coupon_finding.h"
#include "app/data_navigator.h"
#include "app/expiry_marks.h"
#include "app/file_commands.h"
#include "app/grid_binding.h"
#include "app/help_topics.h"
#include "app/list_query_output.h"
#include "app/main_settings.h"
#include "app/main_shell.h"
#include "app/main_window_pages.h"
#include "app/report_commands.h"
#include "app/settings_keys.h"
#include "app/undo_commands.h"
#include "coupons/coupon_editor.h"
#include "coupons/entry_fields.h"
#include "csv/csv_commands.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/schema.h"
#include "maintenance/maintenance_commands.h"
#include "models/recordset_model.h"
#include "models/shown_records.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/dialogs.h"
#include "platform/qt/extra_room.h"
#include "platform/qt/form_builder.h"
#include "platform/qt/qt_print_output.h"
#include "platform/qt/twips.h"
#include "shopping/coupon_limits.h"
#include "shopping/shopping_commands.h"
#include "shopping/shopping_list_editor.h"
#include "state/error_report.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <utility>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the unnamed
// one below. It has to run before the first path starting with :/ is looked up, such as the window
// icon.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// The main window's tabbed control, in twips; the status bar lies over its bottom edge. The client
// area's own size is the default of the kept window size: the window is never smaller.
constexpr int tabHeight = 5775;
constexpr int statusBarHeight = 270;

} // namespace

frmMain::frmMain(Dialogs& dialogs, SettingsStore& settings, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_settings(settings),
      // After a failure no command expected, the window shows the files as they now stand, and
      // the counts and the commands' availability agree with them.
      m_commands(
          dialogs,
          [this] {
              // m_shell is still null when this callback is stored, and is read only when a
              // command fails. No command may run before the constructor has made it.
              m_shell->RefreshData();
              m_shell->UpdateCounts();
          },
          [this] { m_data.trimCaches(); })
{
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("SnipKeeper"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/snipkeeper.png")));
    setFont(windowFont());

    // The order from here on is fixed by what each step needs: the clock writes into the status
    // bar's panels, the command objects take widgets out of m_ui, and bindData connects to the
    // clock's timer.
    buildWidgets();
    startClock();

    m_shownCoupons = findableCoupons(m_data.datcoupons, this);
    // The shell and the coupon editor need each other. The editor takes the shell itself, and the
    // shell gets a callback that looks m_coupons up when called, so it must not be called before
    // the editor is made.
    m_shell = std::make_unique<MainShell>(m_state, m_data, *m_shownCoupons, m_ui, [this](bool add, bool del) {
        m_coupons->setAddDeleteEnabled(add, del);
    });
    m_coupons = std::make_unique<CouponEditor>(m_state, *m_shell, m_dialogs, m_data, m_ui.coupons);
    m_files = std::make_unique<FileCommands>(m_state, *m_shell, m_dialogs, m_data, m_ui.options.txtAutoload,
                                             *m_coupons);
    m_copies = std::make_unique<CopyCommands>(m_state, m_dialogs, m_data);
    m_queryOutput =
        new ListQueryOutput(m_ui.SSTabMain, 2, m_ui.query.lstQuery, m_ui.query.ProgressBar1, this);
    m_limits = new CouponLimits(m_ui.options.txtDoubleLimit, m_ui.options.txtTripleLimit,
                                m_ui.options.chkNoDouble, m_ui.options.chkNoTriple, m_dialogs, this);
    m_shoppingList = std::make_unique<ShoppingListEditor>(m_state, *m_shell, m_dialogs, m_data.datShopping,
                                                          m_ui.shopping.dbcItem);
    m_shopping = std::make_unique<ShoppingCommands>(
        m_state, *m_shell, m_dialogs, m_data, *m_queryOutput,
        ShoppingCommands::Widgets{m_ui.options.txtDoubleLimit, m_ui.options.txtTripleLimit});
    m_qtPrintOutput =
        std::make_unique<QtPrintOutput>(this, [bar = m_ui.query.ProgressBar1](int page, int pages) {
            // The maximum goes first, as QProgressBar ignores a value beyond its range. repaint()
            // draws at once, without waiting for the event loop to come round between pages.
            bar->setMaximum(pages);
            bar->setValue(page);
            bar->repaint();
        });
    m_reports = std::make_unique<ReportCommands>(
        m_state, *m_shell, m_dialogs, m_data, *m_qtPrintOutput,
        ReportCommands::Widgets{m_ui.SSTabMain, m_ui.query.lstQuery, &m_queryOutput->lines()});
    m_maintenance = std::make_unique<MaintenanceCommands>(m_state, *m_shell, m_dialogs, m_data.datcoupons,
                                                          *m_queryOutput, this);
    m_csv = std::make_unique<CsvCommands>(m_state, *m_shell, m_dialogs, m_data, *m_coupons);
    m_undo = std::make_unique<UndoCommands>(*m_shell, m_dialogs, m_ui.menus.mnuEditUndo);
    // Registered before the first SetMenus below, so the Undo item is refreshed from the start.
    // The file commands end an opening with SetMenus too, which brings Undo up to date after it.
    m_shell->followSetMenus([this] { m_undo->refresh(); });
    bindData();
    setTabOrder();
    setUpEntryFields();
    connectCommands();

    // Initialisation: nothing is open yet.
    m_state.GotCFile = m_state.GotSFile = m_state.GotQuery = m_state.GotFields = false;
    m_shell->SetMenus();
    m_queryOutput->clear();
    m_state.fileindex = 0;

    // The load handler: placement (the window's final size is known once its layout has run),
    // then the settings of the last run.
    layout()->activate();
    centreOnScreen(this);
    m_savedSettings = std::make_unique<MainSettings>(m_settings, m_state, m_ui.options, *m_couponColumns,
                                                     *m_shoppingColumns, m_data, *this);
    m_savedSettings->restore();
}

frmMain::~frmMain() = default;

void frmMain::buildWidgets()
{
    m_ui.window = this;
    m_ui.menus = buildMainMenus(menuBar());
    const int clientWidth = settings::MainWidth.defaultValue;
    auto* client = new QWidget(this);
    setCentralWidget(client);
    m_ui.SSTabMain =
        FormBuilder(client).control<QTabWidget>(QStringLiteral("SSTabMain"), {0, 0, clientWidth, tabHeight});
    std::array<QWidget*, 4> pages;
    const QStringList captions{QStringLiteral("Coupons"), QStringLiteral("Shopping List"),
                               QStringLiteral(" Query Output"), QStringLiteral("Options")};
    const QStringList pageNames{QStringLiteral("tabCoupons"), QStringLiteral("tabShopping"),
                                QStringLiteral("tabQuery"), QStringLiteral("tabOptions")};
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page has no parent until addTab hands it to the tab control. The order is relied on by
        // number elsewhere: 2 is the query output and 3 the options page.
        pages[i] = new QWidget;
        pages[i]->setObjectName(pageNames[static_cast<int>(i)]);
        m_ui.SSTabMain->addTab(pages[i], captions[static_cast<int>(i)]);
    }
    const QPoint origin = pageOrigin(m_ui.SSTabMain);
    m_ui.coupons = buildCouponsTab(
        FormBuilder(pages[0], origin), m_data.datcoupons,
        [this](const EngineError& e) { reportCouponFileError(e); }, m_commands);
    m_ui.shopping = buildShoppingTab(
        FormBuilder(pages[1], origin), m_data.datShopping,
        [this](const EngineError& e) { reportShoppingListError(e); }, m_commands);
    // Has to follow buildCouponsTab, whose result replaces the whole of m_ui.coupons and would
    // wipe an earlier txtFind.
    m_ui.coupons.txtFind = buildFindBox(m_ui.SSTabMain);
    m_ui.query = buildQueryTab(FormBuilder(pages[2], origin));
    m_ui.options = buildOptionsTab(FormBuilder(pages[3], origin));
    givePrintShortcutToShownTab(m_ui.SSTabMain, m_ui.menus);
    m_ui.StatusBarMain = buildStatusBar(statusBar());
    // The status bar lies outside the central widget, so its height is taken off the window's. At
    // 96 dots per inch, with 1440 twips to the inch, the 270 twips come to 18 pixels.
    const QSize smallest =
        twips::toPixels(clientWidth, settings::MainHeight.defaultValue - statusBarHeight, this);
    setStatusPanelWidth(m_ui.StatusBarMain, smallest.width() / 4);
    giveExtraRoom(client, smallest);
}

// A larger window gives its room to the grids and the query output list, and spreads the Options
// tab.
void frmMain::giveExtraRoom(QWidget* client, QSize smallest)
{
    auto* room = new ExtraRoom(client, smallest);
    room->give(m_ui.SSTabMain, ExtraRoom::GrowWidth | ExtraRoom::GrowHeight);
    room->give(m_ui.coupons.dbgCoupons, ExtraRoom::GrowWidth | ExtraRoom::GrowHeight);
    // The list item controls stand beside the shopping grid: it grows downwards only.
    room->give(m_ui.shopping.dbgShopping, ExtraRoom::GrowHeight);
    room->give(m_ui.query.lstQuery, ExtraRoom::GrowWidth | ExtraRoom::GrowHeight);
    room->give(m_ui.query.ProgressBar1, ExtraRoom::GrowWidth | ExtraRoom::MoveDown);
    spreadOptionsTab(*room, m_ui.SSTabMain->widget(3));
}

void frmMain::startClock()
{
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("tmrClock"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmMain::updateClockPanels);
    m_clockTimer->start();
    // The first timeout comes only after a second, so the panels are filled once by hand.
    updateClockPanels();
}

void frmMain::updateClockPanels()
{
    m_ui.StatusBarMain[2]->setText(text::shortDate(appClock().today()));
    m_ui.StatusBarMain[3]->setText(QLocale().toString(appClock().now(), QLocale::ShortFormat));
}

void frmMain::bindData()
{
    auto bind = [this](BoundControl* control) {
        m_bindings.emplace_back(control);
        m_data.datcoupons.bindControl(control);
    };
    // A coupon combo box has two sources: its text belongs to the current coupon through bind, and
    // its list to another table through offer. The model is a child of the combo box and goes with
    // it. Text is kept across resets, since a refreshed list would otherwise disturb what the box
    // shows.
    auto offer = [](QComboBox* combo, DataSource& source, const QString& field) {
        combo->setModel(new RecordsetModel(source, {field}, combo));
        keepTextAcrossModelResets(combo);
    };
    bind(new ComboBinding(m_ui.coupons.dbcBrand, QStringLiteral("Brand")));
    bind(new ComboBinding(m_ui.coupons.dbcProduct, QStringLiteral("Product")));
    bind(new ComboBinding(m_ui.coupons.dbcCategory, QStringLiteral("Category")));
    bind(new ComboBinding(m_ui.coupons.dbcSubCategory, QStringLiteral("Sub-Category")));
    bind(new LineEditBinding(m_ui.coupons.txtValue, QStringLiteral("Value")));
    bind(new LineEditBinding(m_ui.coupons.txtExpiration, QStringLiteral("Expiration")));
    bind(new LineEditBinding(m_ui.coupons.txtQuantity, QStringLiteral("Quantity")));
    bind(new ComboBinding(m_ui.coupons.dbcLocation, QStringLiteral("Location")));
    bind(new LineEditBinding(m_ui.coupons.txtComments, QStringLiteral("Comments")));
    bind(new CheckBinding(m_ui.coupons.chkInUse, inUseField));
    offer(m_ui.coupons.dbcBrand, m_data.datBrand, QStringLiteral("Brand"));
    offer(m_ui.coupons.dbcProduct, m_data.datProduct, QStringLiteral("Product"));
    offer(m_ui.coupons.dbcCategory, m_data.datCategory, QStringLiteral("Category"));
    // Here the field is SubCategory, while the coupons table spells it Sub-Category above. Each
    // name must match its own table.
    offer(m_ui.coupons.dbcSubCategory, m_data.datSubCategory, QStringLiteral("SubCategory"));
    offer(m_ui.coupons.dbcLocation, m_data.datLocation, QStringLiteral("Location"));
    offer(m_ui.shopping.dbcItem, m_data.datcoupons, QStringLiteral("Category"));
    m_ui.shopping.dbcItem->setEditText(QString());

    // The bar's arrows walk the coupons in the order the grid shows them.
    m_data.datcoupons.setRowOrder(m_shownCoupons);
    m_couponsModel = new RecordsetModel(*m_shownCoupons, {}, this);
    bindGrid(
        m_ui.coupons.dbgCoupons, m_couponsModel, [this](const EngineError& e) { reportCouponFileError(e); },
        m_commands);
    connectCouponFinding(
        m_ui.coupons.txtFind, m_ui.coupons.dbgCoupons, *m_couponsModel,
        [this] {
            m_shell->countShownCoupons();
            m_coupons->followShownCoupons();
        },
        [this](const EngineError& e) { reportCouponFileError(e); }, m_commands);
    m_couponColumns = std::make_unique<GridColumns>(
        m_ui.coupons.dbgCoupons, settings::CoupGrid.defaultColumnWidth, settings::CoupGrid.columnCount);
    // Qt calls the slots of a signal in the order they were connected. startClock connected
    // updateClockPanels first, so at midnight the date panel changes and the marks follow within
    // the same tick.
    connect(m_clockTimer, &QTimer::timeout, new ExpiryMarks(*m_couponsModel, m_ui.coupons.dbgCoupons),
            &ExpiryMarks::followClock);

    m_shoppingModel = new RecordsetModel(m_data.datShopping, {}, this);
    bindGrid(
        m_ui.shopping.dbgShopping, m_shoppingModel,
        [this](const EngineError& e) { reportShoppingListError(e); }, m_commands);
    m_shoppingColumns = std::make_unique<GridColumns>(
        m_ui.shopping.dbgShopping, settings::ShopGrid.defaultColumnWidth, settings::ShopGrid.columnCount);
}

// One chain covers the fields of all four pages. Qt passes over controls on hidden pages, so only
// the order within a page is felt: chkInUse, listed between the option controls, comes after the
// coupon grid on its own page.
void frmMain::setTabOrder()
{
    const std::vector<QWidget*> order{m_ui.SSTabMain,
                                      m_ui.coupons.dbcBrand,
                                      m_ui.coupons.dbcProduct,
                                      m_ui.coupons.dbcCategory,
                                      m_ui.coupons.dbcSubCategory,
                                      m_ui.coupons.txtValue,
                                      m_ui.coupons.txtExpiration,
                                      m_ui.coupons.txtQuantity,
                                      m_ui.coupons.dbcLocation,
                                      m_ui.coupons.txtComments,
                                      m_ui.coupons.cmdCSave,
                                      m_ui.coupons.cmdCCancel,
                                      m_ui.coupons.cmdCAdd,
                                      m_ui.coupons.cmdCDelete,
                                      m_ui.coupons.txtFind,
                                      m_ui.coupons.dbgCoupons,
                                      m_ui.shopping.dbcItem,
                                      m_ui.shopping.cmdShoppingAdd,
                                      m_ui.shopping.cmdShoppingDelete,
                                      m_ui.query.lstQuery,
                                      m_ui.options.txtDoubleLimit,
                                      m_ui.options.txtTripleLimit,
                                      m_ui.options.chkNoDouble,
                                      m_ui.options.chkNoTriple,
                                      m_ui.options.optPurgeItem->button(0),
                                      m_ui.options.optPurgeItem->button(1),
                                      m_ui.options.optPurgeItem->button(2),
                                      m_ui.options.optPurgeMode->button(0),
                                      m_ui.options.optPurgeMode->button(1),
                                      m_ui.options.optPurgeMode->button(2),
                                      m_ui.coupons.chkInUse,
                                      m_ui.options.txtAutoload,
                                      m_ui.options.chkAutoload,
                                      m_ui.options.chkReopen,
                                      m_ui.shopping.dbgShopping};
    // setTabOrder places its second widget right after its first, so the pairs must go front to
    // back: for A, B, C it is called with A and B, then with B and C.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Three habits are set field by field. Enter moves on like Tab in the text and combo boxes listed,
// the four coupon text boxes select their content on focus, and value and expiration are put into
// their format on leaving. A new entry field has to be added to each list it should obey.
void frmMain::setUpEntryFields()
{
    m_entryFields = new EntryFields(this);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui.coupons.dbcBrand, m_ui.coupons.dbcProduct, m_ui.coupons.dbcCategory,
             m_ui.coupons.dbcSubCategory, m_ui.coupons.txtValue, m_ui.coupons.txtExpiration,
             m_ui.coupons.txtQuantity, m_ui.coupons.dbcLocation, m_ui.coupons.txtComments,
             m_ui.shopping.dbcItem, m_ui.options.txtDoubleLimit, m_ui.options.txtTripleLimit})
        m_entryFields->enterActsAsTab(control);
    for (QLineEdit* box : {m_ui.coupons.txtValue, m_ui.coupons.txtExpiration, m_ui.coupons.txtQuantity,
                           m_ui.coupons.txtComments})
        m_entryFields->selectAllOnFocus(box);
    m_entryFields->formatOnLeaving(m_ui.coupons.txtValue, EntryFields::Format::Amount);
    m_entryFields->formatOnLeaving(m_ui.coupons.txtExpiration, EntryFields::Format::Date);
}

// Commands go through m_commands, which answers an unexpected failure with the refresh given in
// the constructor. Plain connect serves Exit and the signals that are not commands. The lambdas
// look the command objects up at the time of the click.
void frmMain::connectCommands()
{
    const MainMenus& m = m_ui.menus;
    m_commands.connect(m_ui.coupons.cmdCAdd, [this] { m_coupons->cmdCAdd_Click(); });
    m_commands.connect(m_ui.coupons.cmdCSave, [this] { m_coupons->cmdCSave_Click(); });
    m_commands.connect(m_ui.coupons.cmdCCancel, [this] { m_coupons->cmdCCancel_Click(); });
    // Wrapped in undoable, as are the shopping list's Delete, Go Shopping, Clear All In-Use and
    // Purge, so that m_undo receives the command under this name. The source given must be the one
    // whose records the command changes.
    m_commands.connect(m_ui.coupons.cmdCDelete, undoable(QStringLiteral("Delete"), m_data.datcoupons,
                                                         [this] { m_coupons->cmdCDelete_Click(); }));
    m_commands.connect(m_ui.shopping.cmdShoppingAdd, [this] { m_shoppingList->cmdShoppingAdd_Click(); });
    m_commands.connect(m_ui.shopping.cmdShoppingDelete,
                       undoable(QStringLiteral("Delete"), m_data.datShopping,
                                [this] { m_shoppingList->cmdShoppingDelete_Click(); }));
    m_commands.connect(m.mnuFileGoShopping, undoable(QStringLiteral("Go Shopping"), m_data.datcoupons,
                                                     [this] { m_shopping->mnuFileGoShopping_Click(); }));
    m_commands.connect(m.mnuOptionsClearUsed, undoable(QStringLiteral("Clear All In-Use"), m_data.datcoupons,
                                                       [this] { m_shopping->mnuOptionsClearUsed_Click(); }));
    m_commands.connect(m.mnuEditUndo, [this] { m_undo->mnuEditUndo_Click(); });
    connect(m.mnuEdit, &QMenu::aboutToShow, this, [this] { m_undo->lookAtRecords(); });
    m_commands.connect(m.mnuFileNew, [this] { m_files->mnuFileNew_Click(); });
    m_commands.connect(m.mnuFileOpen, [this] { m_files->mnuFileOpen_Click(); });
    m_commands.connect(m.mnuFileSaveCopy, [this] { m_copies->mnuFileSaveCopy_Click(); });
    connectReports();
    connectCsv();
    m_commands.connect(m.mnuFileExpCheck, [this] { m_maintenance->mnuFileExpCheck_Click(); });
    m_commands.connect(m.mnuFilePurge, undoable(QStringLiteral("Purge"), m_data.datcoupons,
                                                [this] { m_maintenance->mnuFilePurge_Click(); }));
    // Exit takes the same way as the title bar's close button, so closeEvent asks its question in
    // both cases.
    connect(m.mnuFileExit, &QAction::triggered, this, &QWidget::close);
    m_commands.connect(m.mnuOptionsRefresh, [this] {
        try {
            m_shell->RefreshData();
            m_shell->showCounts(); // records other programs added or deleted count too
        } catch (const EngineError& error) {
            showErrorReport(m_dialogs, QStringLiteral("Error Refreshing Databases:"), error);
        }
    });
    m_commands.connect(m.mnuOptionsSettings, [this] { mnuOptionsSettings_Click(); });
    m_commands.connect(m.mnuWindowHelp, [this] { m_dialogs.showHelp(helpFile, Dialogs::helpContents); });
    new HelpKey(m_dialogs, this);
    m_commands.connect(m.mnuWindowAbout,
                       [this] { m_dialogs.message(QStringLiteral("SNIPKEEPER v" SNIPKEEPER_VERSION)); });
    // From the buttons' state, however it changed: a click, a key, or a screen reader's toggle,
    // which sends no click.
    connect(m_ui.options.optPurgeItem, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Each change toggles two buttons, one off and one on. Going from 0 to 2 signals (0,
        // false) and (2, true), and only the second is stored, giving purgeitem 2.
        if (checked)
            m_state.purgeitem = static_cast<qint16>(id);
    });
    connect(m_ui.options.optPurgeMode, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_state.purgemode = static_cast<qint16>(id);
    });
}

// Wraps a command so that it reaches m_undo together with its name and source. record gets the
// command itself and so decides when it runs. The source is captured by reference and must outlive
// the connection; those passed here are parts of m_data, a member of the window.
std::function<void()> frmMain::undoable(const QString& command, DataSource& source, std::function<void()> run)
{
    return [this, command, &source, run = std::move(run)] { m_undo->record(command, source, run); };
}

void frmMain::connectReports()
{
    const MainMenus& m = m_ui.menus;
    m_commands.connect(m.mnuFilePrintCoupons, [this] { m_reports->mnuFilePrintCoupons_Click(); });
    m_commands.connect(m.mnuFilePrintShopping, [this] { m_reports->mnuFilePrintShopping_Click(); });
    m_commands.connect(m.mnuFilePrintQuery, [this] { m_reports->mnuFilePrintQuery_Click(); });
    m_commands.connect(m.mnuFilePreviewCoupons, [this] { m_reports->mnuFilePreviewCoupons_Click(); });
    m_commands.connect(m.mnuFilePreviewShopping, [this] { m_reports->mnuFilePreviewShopping_Click(); });
    m_commands.connect(m.mnuFilePreviewQuery, [this] { m_reports->mnuFilePreviewQuery_Click(); });
    m_commands.connect(m.mnuFileExportCoupons, [this] { m_reports->mnuFileExportCoupons_Click(); });
    m_commands.connect(m.mnuFileExportShopping, [this] { m_reports->mnuFileExportShopping_Click(); });
    m_commands.connect(m.mnuFileExportQuery, [this] { m_reports->mnuFileExportQuery_Click(); });
}

void frmMain::connectCsv()
{
    const MainMenus& m = m_ui.menus;
    m_commands.connect(m.mnuFileExportCsvCoupons, [this] { m_csv->mnuFileExportCsvCoupons_Click(); });
    m_commands.connect(m.mnuFileExportCsvShopping, [this] { m_csv->mnuFileExportCsvShopping_Click(); });
    m_commands.connect(m.mnuFileImportCsvCoupons, [this] { m_csv->mnuFileImportCsvCoupons_Click(); });
    m_commands.connect(m.mnuFileImportCsvShopping, [this] { m_csv->mnuFileImportCsvShopping_Click(); });
}

// Null brings back the window's own Qt output. Any other output stays the caller's and must live
// as long as the reports may use it.
void frmMain::setPrintOutput(PrintOutput* output)
{
    m_reports->setOutput(output ? *output : *m_qtPrintOutput);
}

void frmMain::reportCouponFileError(const EngineError& error)
{
    reportThenRefresh(m_dialogs, couponFileError, error, [this] { m_shell->RefreshData(); });
}

void frmMain::reportShoppingListError(const EngineError& error)
{
    reportThenRefresh(m_dialogs, shoppingListError, error, [this] { m_shell->RefreshData(); });
}

// The Tab key press is posted, not sent: it is handled after this command has returned, with the
// Options page already in front, and moves the focus on from where it stands. With no focus
// anywhere the window itself gets the key. Qt deletes a posted event, so it must come from new.
void frmMain::mnuOptionsSettings_Click()
{
    m_ui.SSTabMain->setCurrentIndex(3);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

// The base class handles the event first, and its answer is returned whatever is done afterwards.
// Two flags see to it that only the first Show and the first activation set anything up.
bool frmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The window frame is known only once the window shows: fit and centre again with the true
    // outer size.
    if (event->type() == QEvent::Show && !m_shownOnce) {
        m_shownOnce = true;
        m_savedSettings->windowShown();
        centreOnScreen(this);
    }
    // The status bar's panels share its width as the window grows or shrinks.
    if (event->type() == QEvent::Resize && m_state.GotInit)
        setStatusPanelWidth(m_ui.StatusBarMain, frameGeometry().width() / 4);
    if (event->type() == QEvent::WindowActivate && !m_initStarted) {
        // Set before InitMain runs. The message boxes it can open take the activation away and
        // give it back, and that second WindowActivate would otherwise start InitMain again from
        // within.
        m_initStarted = true;
        InitMain();
    }
    return handled;
}

void frmMain::InitMain()
{
    // Resize events leave the panels alone until GotInit, so the width is set here: a frame of 800
    // pixels gives each panel 200.
    setStatusPanelWidth(m_ui.StatusBarMain, frameGeometry().width() / 4);
    try {
        m_shell->UpdateCounts();
    } catch (const EngineError&) {
        // Nothing is open at the first activation; a count cannot fail here.
    }
    m_couponColumns->hideColumn(0);
    m_couponColumns->hideColumn(10);
    m_shoppingColumns->hideColumn(0);
    openFilesOfLastRun();
    // Set only after the last run's files are bound, which is what keeps them from announcing
    // themselves. Files named on the command line open later and do.
    m_state.GotInit = true;
    // Once the activation has been handled, as each file announces itself in a message box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // exchange empties the member before the first file is opened, so no name is taken
            // from it twice, even if a message box lets other events in meanwhile.
            for (const QString& fileName : std::exchange(m_commandLineFiles, {}))
                m_files->openFile(fileName);
        },
        Qt::QueuedConnection);
}

void frmMain::openFilesOfLastRun()
{
    const auto [autoload, path] = m_savedSettings->autoload();
    m_ui.options.chkAutoload->setChecked(autoload);
    if (autoload)
        m_files->openFromSettings(path, DataFileKind::FieldList);
    const MainSettings::LastRunFiles last = m_savedSettings->lastRunFiles();
    m_ui.options.chkReopen->setChecked(last.reopen);
    if (last.reopen) {
        m_files->openFromSettings(last.couponFile, DataFileKind::Coupon);
        m_files->openFromSettings(last.shoppingList, DataFileKind::ShoppingList);
    }
}

// Answering No ignores the event: the window stays, with nothing saved or closed. After Yes the
// files are closed before the event is accepted, and ended() is sent last, once unload is done.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (!m_dialogs.askYesNo(QStringLiteral("Close all data files and exit?"),
                            QStringLiteral("Exit Snipkeeper?"))) {
        event->ignore();
        return;
    }
    unload();
    event->accept();
    Q_EMIT ended();
}

void frmMain::unload()
{
    // The timer stops first, as the message boxes closeFiles can show would let ticks through.
    m_clockTimer->stop();
    // Saved while the sources are still bound: MainSettings was given m_data and keeps the names
    // of the files to reopen.
    m_savedSettings->save();
    std::vector<DataSource*> open;
    if (m_state.GotCFile)
        open.push_back(&m_data.datcoupons);
    if (m_state.GotSFile)
        open.push_back(&m_data.datShopping);
    // The field list file is closed here too, so that a file that cannot be closed completely
    // is still reported while the window is up.
    if (m_state.GotFields) {
        // All the lists go in, though they share one file: it is closed when closeFiles reaches
        // the last of them.
        for (DataSource* source : m_data.pickLists())
            open.push_back(source);
    }
    m_files->closeFiles(open);
}
