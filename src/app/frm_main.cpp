#include "app/frm_main.h"

#include "app/bound_controls.h"
#include "app/data_navigator.h"
#include "app/file_commands.h"
#include "app/grid_binding.h"
#include "app/main_shell.h"
#include "app/state/error_report.h"
#include "coupons/coupon_editor.h"
#include "coupons/entry_fields.h"
#include "data/database.h"
#include "data/engine_error.h"
#include "data/recordset_model.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/qt/twips.h"
#include "platform/settings_store.h"
#include "platform/text_helpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString appName = QStringLiteral("Snipkeeper");

// Client area of the main window, its tabbed control and its status bar, in twips.
constexpr int clientWidth = 8190;
constexpr int clientHeight = 6015;
constexpr int tabHeight = 5775;
constexpr int statusBarHeight = 270;

QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8.25);
    return font;
}

QFont boldFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QFont queryFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8.25);
    return font;
}

template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Places a control given in twips relative to the tabbed control on the page that holds it.
void placeOnPage(QWidget* widget, QPoint origin, int left, int top, int width, int height)
{
    widget->setGeometry(twips::toPixels(left, top, width, height, widget).translated(-origin));
}

QLabel* label(QWidget* parent, const QString& text, QPoint origin, int left, int top, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    if (bold)
        l->setFont(boldFont());
    l->adjustSize();
    l->move(twips::toPixelsX(left, l) - origin.x(), twips::toPixelsY(top, l) - origin.y());
    return l;
}

QComboBox* dropDown(QWidget* parent, const QString& name)
{
    auto* combo = named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Completion from the list never changes the letter case of what the user typed.
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    if (auto* list = qobject_cast<QListView*>(combo->view()))
        list->setUniformItemSizes(true);
    return combo;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    // Enter on a focused button presses it, as Space does.
    b->setAutoDefault(true);
    return b;
}

QGroupBox* frame(QWidget* parent, const QString& title, QPoint origin, int left, int top, int width,
                 int height)
{
    auto* box = new QGroupBox(title, parent);
    placeOnPage(box, origin, left, top, width, height);
    return box;
}

QTableView* grid(QWidget* parent, const QString& name)
{
    auto* view = named(new QTableView(parent), name);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setFixedWidth(12);
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);
    return view;
}

// Where the pages of the tabbed control begin, within the tabbed control.
QPoint pageOrigin(QTabWidget* tabs)
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.rect = tabs->rect();
    option.shape = tabs->tabBar()->shape();
    option.tabBarSize = tabs->tabBar()->sizeHint();
    option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs).topLeft();
}

} // namespace

frmMain::frmMain(Dialogs& dialogs, SettingsStore& settings, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs), m_settings(settings)
{
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("SnipKeeper"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/snipkeeper.png")));
    setFont(windowFont());

    Database::setIncompleteCloseHandler(
        [this](const QString& file, const QString& log) { warnLogMustStay(file, log); });
    buildMenus();
    auto* client = new QWidget(this);
    client->setFixedSize(twips::toPixels(clientWidth, clientHeight - statusBarHeight, this));
    setCentralWidget(client);
    SSTabMain = named(new QTabWidget(client), QStringLiteral("SSTabMain"));
    SSTabMain->setGeometry(QRect(QPoint(0, 0), twips::toPixels(clientWidth, tabHeight, this)));
    const QStringList captions{QStringLiteral("Coupons"), QStringLiteral("Shopping List"),
                               QStringLiteral(" Query Output"), QStringLiteral("Options")};
    std::vector<QWidget*> pages;
    for (const QString& caption : captions) {
        pages.push_back(new QWidget);
        SSTabMain->addTab(pages.back(), caption);
    }
    const QPoint origin = pageOrigin(SSTabMain);
    buildCouponsTab(pages[0], origin);
    buildShoppingTab(pages[1], origin);
    buildQueryTab(pages[2], origin);
    buildOptionsTab(pages[3], origin);
    buildStatusBar();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_shell = std::make_unique<MainShell>(
        m_state, m_data,
        MainShell::Controls{mnuFilePrintCoupons, mnuFileExpCheck, mnuFilePurge, mnuOptionsClearUsed,
                            mnuFilePrintShopping, mnuFilePrintQuery, mnuFileGoShopping, mnuOptionsRefresh,
                            cmdShoppingAdd, cmdShoppingDelete, cmdCAdd, cmdCDelete},
        StatusBarMain[0], StatusBarMain[1], this);
    m_files = std::make_unique<FileCommands>(m_state, *m_shell, m_dialogs, m_data,
                                             FileCommands::Widgets{txtAutoload, cmdCCancel});
    m_coupons = std::make_unique<CouponEditor>(
        m_state, *m_shell, m_dialogs, m_data,
        CouponEditor::Widgets{dbcBrand, dbcProduct, dbcCategory, dbcSubCategory, txtValue, txtExpiration,
                              txtQuantity, dbcLocation, txtComments, chkInUse, cmdCAdd, cmdCDelete, cmdCSave,
                              cmdCCancel, dbgCoupons, this});
    bindData();
    setTabOrder();
    setUpEntryFields();
    connectCommands();

    // Initialisation: nothing is open yet.
    m_state.GotCFile = m_state.GotSFile = m_state.GotQuery = m_state.GotFields = false;
    m_shell->SetMenus();
    lstQuery->clear();
    m_state.fileindex = 0;

    // The load handler's placement: the window's final size is known once its layout has run.
    layout()->activate();
    centreOnScreen(this);
}

frmMain::~frmMain()
{
    Database::setIncompleteCloseHandler(nullptr);
}

void frmMain::warnLogMustStay(const QString& fileName, const QString& logFileName)
{
    m_dialogs.message(QStringLiteral("Not all changes could be written into %1: the disk may be full.\r"
                                     "They are kept in %2. Keep that file in the same folder as the data "
                                     "file, and copy or move the two together; Snipkeeper takes the changes "
                                     "in when it next opens the file.")
                          .arg(QDir::toNativeSeparators(fileName), QFileInfo(logFileName).fileName()),
                      QStringLiteral("Snipkeeper"), Dialogs::Icon::Warning);
}

void frmMain::buildMenus()
{
    auto action = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnuFile = named(menuBar()->addMenu(QStringLiteral("&File")), QStringLiteral("mnuFile"));
    mnuFileNew = action(mnuFile, QStringLiteral("mnuFileNew"), QStringLiteral("&New"));
    mnuFileOpen = action(mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open"));
    mnuFilePrint = named(mnuFile->addMenu(QStringLiteral("&Print")), QStringLiteral("mnuFilePrint"));
    mnuFilePrintCoupons =
        action(mnuFilePrint, QStringLiteral("mnuFilePrintCoupons"), QStringLiteral("&Coupons"));
    mnuFilePrintShopping =
        action(mnuFilePrint, QStringLiteral("mnuFilePrintShopping"), QStringLiteral("&List Items"));
    mnuFilePrintQuery =
        action(mnuFilePrint, QStringLiteral("mnuFilePrintQuery"), QStringLiteral("&Query Output"));
    mnuFileGoShopping = action(mnuFile, QStringLiteral("mnuFileGoShopping"), QStringLiteral("&Go Shopping"));
    mnuFileExpCheck = action(mnuFile, QStringLiteral("mnuFileExpCheck"), QStringLiteral("Exp. Chec&k"));
    mnuFilePurge = action(mnuFile, QStringLiteral("mnuFilePurge"), QStringLiteral("P&urge"));
    mnuFileExit = action(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));
    mnuOptions = named(menuBar()->addMenu(QStringLiteral("&Options")), QStringLiteral("mnuOptions"));
    mnuOptionsClearUsed =
        action(mnuOptions, QStringLiteral("mnuOptionsClearUsed"), QStringLiteral("&Clear All In-Use"));
    mnuOptionsRefresh =
        action(mnuOptions, QStringLiteral("mnuOptionsRefresh"), QStringLiteral("&Refresh Databases"));
    mnuOptionsSettings =
        action(mnuOptions, QStringLiteral("mnuOptionsSettings"), QStringLiteral("&Settings"));
    mnuWindow = named(menuBar()->addMenu(QStringLiteral("&Window")), QStringLiteral("mnuWindow"));
    mnuWindowHelp = action(mnuWindow, QStringLiteral("mnuWindowHelp"), QStringLiteral("&Help"));
    mnuWindowAbout = action(mnuWindow, QStringLiteral("mnuWindowAbout"), QStringLiteral("&About Snipkeeper"));
}

void frmMain::buildCouponsTab(QWidget* page, QPoint o)
{
    label(page, QStringLiteral("Brand"), o, 240, 480, true);
    label(page, QStringLiteral("Product"), o, 4470, 465, true);
    label(page, QStringLiteral("Category"), o, 240, 1200, true);
    label(page, QStringLiteral("Sub-Category"), o, 4455, 1200);
    label(page, QStringLiteral("Value"), o, 270, 1920, true);
    label(page, QStringLiteral("Expiration"), o, 1530, 1920, true);
    label(page, QStringLiteral("Quantity"), o, 2985, 1890, true);
    label(page, QStringLiteral("Location"), o, 4455, 1905);
    label(page, QStringLiteral("In Use"), o, 7380, 2040);
    label(page, QStringLiteral("Comments"), o, 225, 2535);

    dbcBrand = dropDown(page, QStringLiteral("dbcBrand"));
    placeOnPage(dbcBrand, o, 240, 720, 3705, 315);
    dbcProduct = dropDown(page, QStringLiteral("dbcProduct"));
    placeOnPage(dbcProduct, o, 4455, 720, 3480, 315);
    dbcCategory = dropDown(page, QStringLiteral("dbcCategory"));
    placeOnPage(dbcCategory, o, 240, 1440, 3705, 315);
    dbcSubCategory = dropDown(page, QStringLiteral("dbcSubCategory"));
    placeOnPage(dbcSubCategory, o, 4440, 1425, 3495, 315);
    txtValue = named(new QLineEdit(page), QStringLiteral("txtValue"));
    placeOnPage(txtValue, o, 240, 2160, 975, 285);
    txtExpiration = named(new QLineEdit(page), QStringLiteral("txtExpiration"));
    placeOnPage(txtExpiration, o, 1530, 2160, 1095, 285);
    txtQuantity = named(new QLineEdit(page), QStringLiteral("txtQuantity"));
    placeOnPage(txtQuantity, o, 2970, 2160, 930, 285);
    dbcLocation = dropDown(page, QStringLiteral("dbcLocation"));
    placeOnPage(dbcLocation, o, 4440, 2160, 2775, 315);
    chkInUse = named(new QCheckBox(page), QStringLiteral("chkInUse"));
    placeOnPage(chkInUse, o, 7545, 2250, 195, 255);
    txtComments = named(new QLineEdit(page), QStringLiteral("txtComments"));
    placeOnPage(txtComments, o, 240, 2775, 7695, 465);

    QGroupBox* navigation = frame(page, QStringLiteral("Navigation"), o, 240, 3360, 3615, 735);
    auto* couponBar = new DataNavigator(
        m_data.datcoupons, QStringLiteral("Coupon File"),
        [this](const EngineError& e) { reportCouponFileError(e); }, navigation);
    twips::place(couponBar, 120, 315, 3375, 300);

    QGroupBox* processing = frame(page, QStringLiteral("Processing"), o, 4080, 3360, 3855, 735);
    cmdCAdd = button(processing, QStringLiteral("cmdCAdd"), QStringLiteral("&Add"));
    twips::place(cmdCAdd, 120, 240, 705, 375);
    cmdCDelete = button(processing, QStringLiteral("cmdCDelete"), QStringLiteral("&Delete"));
    twips::place(cmdCDelete, 1080, 240, 735, 375);
    cmdCSave = button(processing, QStringLiteral("cmdCSave"), QStringLiteral("Save"));
    twips::place(cmdCSave, 2040, 240, 735, 375);
    cmdCCancel = button(processing, QStringLiteral("cmdCCancel"), QStringLiteral("Cancel"));
    twips::place(cmdCCancel, 3000, 240, 735, 375);
    cmdCSave->setEnabled(false);
    cmdCCancel->setEnabled(false);

    dbgCoupons = grid(page, QStringLiteral("dbgCoupons"));
    placeOnPage(dbgCoupons, o, 240, 4320, 7710, 1335);
}

void frmMain::buildShoppingTab(QWidget* page, QPoint o)
{
    // The grid's caption bar stands above its rows, inside the grid's area.
    constexpr int captionHeight = 255;
    auto* caption =
        named(new QLabel(QStringLiteral("List Items"), page), QStringLiteral("dbgShoppingCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    placeOnPage(caption, o, 120, 720, 3375, captionHeight);
    dbgShopping = grid(page, QStringLiteral("dbgShopping"));
    placeOnPage(dbgShopping, o, 120, 720 + captionHeight, 3375, 4815 - captionHeight);

    fmSProcessing = named(frame(page, QStringLiteral("Processing"), o, 3660, 645, 4095, 2415),
                          QStringLiteral("fmSProcessing"));
    label(fmSProcessing, QStringLiteral("Item to Add:"), {}, 240, 480);
    dbcItem = dropDown(fmSProcessing, QStringLiteral("dbcItem"));
    dbcItem->setCompleter(nullptr); // one row per coupon: too many to complete from
    twips::place(dbcItem, 240, 720, 3615, 315);
    cmdShoppingAdd = button(fmSProcessing, QStringLiteral("cmdShoppingAdd"), QStringLiteral("&Add"));
    cmdShoppingAdd->setFont(boldFont());
    twips::place(cmdShoppingAdd, 480, 1320, 1335, 855);
    cmdShoppingDelete = button(fmSProcessing, QStringLiteral("cmdShoppingDelete"), QStringLiteral("&Delete"));
    cmdShoppingDelete->setFont(boldFont());
    twips::place(cmdShoppingDelete, 2280, 1320, 1335, 855);

    auto* shoppingBar = new DataNavigator(
        m_data.datShopping, QStringLiteral("Shopping List"),
        [this](const EngineError& e) { reportShoppingListError(e); }, page);
    placeOnPage(shoppingBar, o, 3840, 3210, 3855, 300);
}

void frmMain::buildQueryTab(QWidget* page, QPoint o)
{
    label(page, QStringLiteral("Coupon Results:"), o, 135, 480);
    lstQuery = named(new QListWidget(page), QStringLiteral("lstQuery"));
    lstQuery->setFont(queryFont());
    lstQuery->setUniformItemSizes(true);
    placeOnPage(lstQuery, o, 120, 720, 7935, 4680);
    ProgressBar1 = named(new QProgressBar(page), QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    placeOnPage(ProgressBar1, o, 135, 5490, 7905, 255);
}

void frmMain::buildOptionsTab(QWidget* page, QPoint o)
{
    QGroupBox* limits = frame(page, QStringLiteral("Limit Adjustments"), o, 195, 480, 7740, 1455);
    label(limits, QStringLiteral("Double Coupon Limit:"), {}, 120, 480);
    txtDoubleLimit = named(new QLineEdit(limits), QStringLiteral("txtDoubleLimit"));
    txtDoubleLimit->setFont(boldFont());
    twips::place(txtDoubleLimit, 1920, 480, 855, 285);
    chkNoDouble = named(new QCheckBox(QStringLiteral("No Doubling"), limits), QStringLiteral("chkNoDouble"));
    chkNoDouble->adjustSize();
    chkNoDouble->move(twips::toPixelsX(3360, limits), twips::toPixelsY(480, limits));
    label(limits, QStringLiteral("Triple Coupon Limit:"), {}, 120, 960);
    txtTripleLimit = named(new QLineEdit(limits), QStringLiteral("txtTripleLimit"));
    txtTripleLimit->setFont(boldFont());
    twips::place(txtTripleLimit, 1920, 960, 855, 285);
    chkNoTriple = named(new QCheckBox(QStringLiteral("No Tripling"), limits), QStringLiteral("chkNoTriple"));
    chkNoTriple->adjustSize();
    chkNoTriple->move(twips::toPixelsX(3360, limits), twips::toPixelsY(960, limits));

    auto optionArray = [this](QGroupBox* box, const QString& name, const QStringList& captions, int left) {
        auto* group = new QButtonGroup(this);
        group->setObjectName(name);
        for (int i = 0; i < captions.size(); ++i) {
            auto* option = named(new QRadioButton(captions[i], box), QStringLiteral("%1%2").arg(name).arg(i));
            option->adjustSize();
            option->move(twips::toPixelsX(left, box), twips::toPixelsY(480 + 480 * i, box));
            group->addButton(option, i);
        }
        group->button(0)->setChecked(true);
        return group;
    };
    QGroupBox* purgeItem = frame(page, QStringLiteral("Purge Item:"), o, 210, 2160, 3645, 2295);
    optPurgeItem = optionArray(purgeItem, QStringLiteral("optPurgeItem"),
                               {QStringLiteral("Expired Coupons"), QStringLiteral("Used Coupons"),
                                QStringLiteral("Expired && Used Coupons")},
                               480);
    QGroupBox* purgeMode = frame(page, QStringLiteral("Purge Mode:"), o, 4335, 2160, 3615, 2295);
    optPurgeMode = optionArray(purgeMode, QStringLiteral("optPurgeMode"),
                               {QStringLiteral("Manual"), QStringLiteral("Automatic - Remove One"),
                                QStringLiteral("Automatic - Remove All")},
                               600);

    QGroupBox* fields = frame(page, QStringLiteral("Fields Database"), o, 240, 4680, 7710, 975);
    label(fields, QStringLiteral("Path:"), {}, 120, 480);
    txtAutoload = named(new QLineEdit(fields), QStringLiteral("txtAutoload"));
    twips::place(txtAutoload, 600, 480, 5535, 300);
    txtAutoload->setEnabled(false);
    chkAutoload = named(new QCheckBox(QStringLiteral("Autoload"), fields), QStringLiteral("chkAutoload"));
    chkAutoload->adjustSize();
    chkAutoload->move(twips::toPixelsX(6480, fields), twips::toPixelsY(480, fields));
}

void frmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarMain"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(twips::toPixelsY(statusBarHeight, this));
    const QStringList texts{QStringLiteral("Coupons:"), QStringLiteral("List Items:"), QString(), QString()};
    for (int i = 0; i < 4; ++i) {
        auto* panel = named(new QLabel(texts[i], bar), QStringLiteral("StatusBarMainPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment((i < 2 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        panel->setIndent(3);
        bar->addWidget(panel, 1);
        StatusBarMain.push_back(panel);
    }
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmMain::updateClockPanels);
    m_clockTimer->start();
    updateClockPanels();
}

void frmMain::updateClockPanels()
{
    StatusBarMain[2]->setText(text::shortDate(appClock().today()));
    StatusBarMain[3]->setText(QLocale().toString(appClock().now(), QLocale::ShortFormat));
}

void frmMain::bindData()
{
    auto bind = [this](BoundControl* control) {
        m_bindings.emplace_back(control);
        m_data.datcoupons.bindControl(control);
    };
    auto offer = [this](QComboBox* combo, DataSource& source, const QString& field) {
        combo->setModel(new RecordsetModel(source, {field}, combo));
        keepTextAcrossModelResets(combo);
    };
    bind(new ComboBinding(dbcBrand, QStringLiteral("Brand")));
    bind(new ComboBinding(dbcProduct, QStringLiteral("Product")));
    bind(new ComboBinding(dbcCategory, QStringLiteral("Category")));
    bind(new ComboBinding(dbcSubCategory, QStringLiteral("Sub-Category")));
    bind(new LineEditBinding(txtValue, QStringLiteral("Value")));
    bind(new LineEditBinding(txtExpiration, QStringLiteral("Expiration")));
    bind(new LineEditBinding(txtQuantity, QStringLiteral("Quantity")));
    bind(new ComboBinding(dbcLocation, QStringLiteral("Location")));
    bind(new LineEditBinding(txtComments, QStringLiteral("Comments")));
    bind(new CheckBinding(chkInUse, QStringLiteral("In Use")));
    offer(dbcBrand, m_data.datBrand, QStringLiteral("Brand"));
    offer(dbcProduct, m_data.datProduct, QStringLiteral("Product"));
    offer(dbcCategory, m_data.datCategory, QStringLiteral("Category"));
    offer(dbcSubCategory, m_data.datSubCategory, QStringLiteral("SubCategory"));
    offer(dbcLocation, m_data.datLocation, QStringLiteral("Location"));
    offer(dbcItem, m_data.datcoupons, QStringLiteral("Category"));
    dbcItem->setEditText(QString());

    m_couponsModel = new RecordsetModel(m_data.datcoupons, {}, this);
    bindGrid(dbgCoupons, m_data.datcoupons, m_couponsModel,
             [this](const EngineError& e) { reportCouponFileError(e); });
    m_couponColumns = std::make_unique<GridColumns>(dbgCoupons, 1544, 11);
    m_couponColumns->setRowHeightTwips(225);

    m_shoppingModel = new RecordsetModel(m_data.datShopping, {}, this);
    bindGrid(dbgShopping, m_data.datShopping, m_shoppingModel,
             [this](const EngineError& e) { reportShoppingListError(e); });
    m_shoppingColumns = std::make_unique<GridColumns>(dbgShopping, 3075, 2);
    m_shoppingColumns->setRowHeightTwips(225);
}

void frmMain::setTabOrder()
{
    const std::vector<QWidget*> order{SSTabMain,
                                      dbcBrand,
                                      dbcProduct,
                                      dbcCategory,
                                      dbcSubCategory,
                                      txtValue,
                                      txtExpiration,
                                      txtQuantity,
                                      dbcLocation,
                                      txtComments,
                                      cmdCSave,
                                      cmdCCancel,
                                      cmdCAdd,
                                      cmdCDelete,
                                      dbgCoupons,
                                      dbcItem,
                                      cmdShoppingAdd,
                                      cmdShoppingDelete,
                                      lstQuery,
                                      txtDoubleLimit,
                                      txtTripleLimit,
                                      chkNoDouble,
                                      chkNoTriple,
                                      optPurgeItem->button(0),
                                      optPurgeItem->button(1),
                                      optPurgeItem->button(2),
                                      optPurgeMode->button(0),
                                      optPurgeMode->button(1),
                                      optPurgeMode->button(2),
                                      chkInUse,
                                      txtAutoload,
                                      chkAutoload,
                                      dbgShopping};
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmMain::setUpEntryFields()
{
    m_entryFields = new EntryFields(this);
    for (QWidget* control : std::initializer_list<QWidget*>{
             dbcBrand, dbcProduct, dbcCategory, dbcSubCategory, txtValue, txtExpiration, txtQuantity,
             dbcLocation, txtComments, dbcItem, txtDoubleLimit, txtTripleLimit})
        m_entryFields->enterActsAsTab(control);
    for (QLineEdit* box : {txtValue, txtExpiration, txtQuantity, txtComments})
        m_entryFields->selectAllOnFocus(box);
    m_entryFields->formatOnLeaving(txtValue, EntryFields::Format::Amount);
    m_entryFields->formatOnLeaving(txtExpiration, EntryFields::Format::Date);
}

void frmMain::connectCommands()
{
    connect(cmdCAdd, &QPushButton::clicked, this, [this] { m_coupons->cmdCAdd_Click(); });
    connect(cmdCSave, &QPushButton::clicked, this, [this] { m_coupons->cmdCSave_Click(); });
    connect(cmdCCancel, &QPushButton::clicked, this, [this] { m_coupons->cmdCCancel_Click(); });
    connect(cmdCDelete, &QPushButton::clicked, this, [this] { m_coupons->cmdCDelete_Click(); });
    connect(mnuFileNew, &QAction::triggered, this, [this] { m_files->mnuFileNew_Click(); });
    connect(mnuFileOpen, &QAction::triggered, this, [this] { m_files->mnuFileOpen_Click(); });
    connect(mnuFilePrintCoupons, &QAction::triggered, this, [this] { SSTabMain->setCurrentIndex(0); });
    connect(mnuFilePrintShopping, &QAction::triggered, this, [this] { SSTabMain->setCurrentIndex(1); });
    connect(mnuFilePrintQuery, &QAction::triggered, this, [this] { SSTabMain->setCurrentIndex(2); });
    connect(mnuFileExpCheck, &QAction::triggered, this, [this] {
        SSTabMain->setCurrentIndex(2);
        m_shell->repaintNow();
    });
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuOptionsRefresh, &QAction::triggered, this, [this] {
        try {
            m_shell->RefreshData();
        } catch (const EngineError& error) {
            showErrorReport(m_dialogs, QStringLiteral("Error Refreshing Databases:"), error);
        }
    });
    connect(mnuOptionsSettings, &QAction::triggered, this, &frmMain::mnuOptionsSettings_Click);
    connect(mnuWindowHelp, &QAction::triggered, this,
            [this] { m_dialogs.showHelpContents(QStringLiteral("snipkeeper.hlp")); });
    connect(mnuWindowAbout, &QAction::triggered, this,
            [this] { m_dialogs.message(QStringLiteral("SNIPKEEPER v1.2")); });
    connect(optPurgeItem, &QButtonGroup::idClicked, this,
            [this](int id) { m_state.purgeitem = static_cast<qint16>(id); });
    connect(optPurgeMode, &QButtonGroup::idClicked, this,
            [this](int id) { m_state.purgemode = static_cast<qint16>(id); });
}

void frmMain::reportCouponFileError(const EngineError& error)
{
    reportThenRefresh(m_dialogs, QStringLiteral("Error Processing Coupon File:"), error,
                      [this] { m_shell->RefreshData(); });
}

void frmMain::reportShoppingListError(const EngineError& error)
{
    reportThenRefresh(m_dialogs, QStringLiteral("Error Processing Shopping List:"), error,
                      [this] { m_shell->RefreshData(); });
}

void frmMain::mnuOptionsSettings_Click()
{
    SSTabMain->setCurrentIndex(3);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

bool frmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The window frame is known only once the window shows: centre again with the true outer size.
    if (event->type() == QEvent::Show && !m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen(this);
    }
    if (event->type() == QEvent::WindowActivate && !m_initStarted) {
        m_initStarted = true;
        InitMain();
    }
    return handled;
}

void frmMain::InitMain()
{
    const int panelWidth = frameGeometry().width() / 4;
    for (QLabel* panel : StatusBarMain)
        panel->setFixedWidth(panelWidth);
    try {
        m_shell->UpdateCounts();
    } catch (const EngineError&) {
        // Nothing is open at the first activation; a count cannot fail here.
    }
    m_couponColumns->hideColumn(0);
    m_couponColumns->hideColumn(10);
    m_shoppingColumns->hideColumn(0);
    autoloadFields();
    m_state.GotInit = true;
}

void frmMain::autoloadFields()
{
    const bool autoload =
        m_settings
            .read(appName, QStringLiteral("Options"), QStringLiteral("AutoloadFields"), QStringLiteral("0"))
            .toShort() == 1;
    const QString path =
        m_settings.read(appName, QStringLiteral("Options"), QStringLiteral("FieldsPath"), QString());
    chkAutoload->setChecked(autoload);
    if (!autoload || path.isEmpty() || !QFileInfo(path).isFile())
        return;
    try {
        m_files->OpenDataFile(path, DataFileKind::FieldList);
    } catch (const EngineError& error) {
        m_dialogs.message(QStringLiteral("The field list file could not be opened.\r%1").arg(path));
    }
}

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
    m_clockTimer->stop();
    if (m_state.GotCFile)
        m_data.datcoupons.close();
    if (m_state.GotSFile)
        m_data.datShopping.close();
    // The field list file is released here too, so that a file that cannot be closed completely
    // is still reported while the window is up.
    if (m_state.GotFields) {
        for (DataSource* source : m_data.pickLists())
            source->close();
    }
}
