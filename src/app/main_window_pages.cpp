/*
 * Builds the main window's menus, its four tab pages, the Find box and the status bar, and hands
 * back structs or arrays of pointers to the widgets the rest of the program works with. Qt parents
 * own those widgets. Print key and Find box follow the tab shown by its index, so the pages must
 * stand in the order coupons, shopping list, query output, options. Some functions build on
 * others: the Print key needs finished menus, spreadOptionsTab() looks up widgets that
 * buildOptionsTab() has named, and setStatusPanelWidth() places the panels that buildStatusBar()
 * leaves without a position.
 */
#include "app/main_window_pages.h"

#include "platform/qt/extra_room.h"
#include "platform/qt/form_builder.h"
#include "platform/qt/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

// Makes the actions without connecting them to commands or setting which are enabled;
// MainShell::SetMenus() enables and disables those that depend on the open files. Each object name
// repeats the member name.
MainMenus buildMainMenus(QMenuBar* bar)
{
    const MenuBuilder b(bar);
    MainMenus m;
    m.mnuFile = b.menu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    m.mnuFileNew = b.item(m.mnuFile, QStringLiteral("mnuFileNew"), QStringLiteral("&New"));
    m.mnuFileOpen = b.item(m.mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open"));
    // Print is a submenu and starts nothing itself, so the Print key is given to one of the
    // reports inside it.
    m.mnuFilePrint = b.submenu(m.mnuFile, QStringLiteral("mnuFilePrint"), QStringLiteral("&Print"));
    m.mnuFilePrintCoupons =
        b.item(m.mnuFilePrint, QStringLiteral("mnuFilePrintCoupons"), QStringLiteral("&Coupons"));
    // The preview and export entries carry no access key; in this submenu only the three print
    // entries have one: C, L and Q.
    m.mnuFilePreviewCoupons =
        b.item(m.mnuFilePrint, QStringLiteral("mnuFilePreviewCoupons"), QStringLiteral("Preview Coupons..."));
    m.mnuFileExportCoupons = b.item(m.mnuFilePrint, QStringLiteral("mnuFileExportCoupons"),
                                    QStringLiteral("Export Coupons to PDF..."));
    m.mnuFilePrint->addSeparator();
    m.mnuFilePrintShopping =
        b.item(m.mnuFilePrint, QStringLiteral("mnuFilePrintShopping"), QStringLiteral("&List Items"));
    m.mnuFilePreviewShopping = b.item(m.mnuFilePrint, QStringLiteral("mnuFilePreviewShopping"),
                                      QStringLiteral("Preview List Items..."));
    m.mnuFileExportShopping = b.item(m.mnuFilePrint, QStringLiteral("mnuFileExportShopping"),
                                     QStringLiteral("Export List Items to PDF..."));
    m.mnuFilePrint->addSeparator();
    m.mnuFilePrintQuery =
        b.item(m.mnuFilePrint, QStringLiteral("mnuFilePrintQuery"), QStringLiteral("&Query Output"));
    m.mnuFilePreviewQuery = b.item(m.mnuFilePrint, QStringLiteral("mnuFilePreviewQuery"),
                                   QStringLiteral("Preview Query Output..."));
    m.mnuFileExportQuery = b.item(m.mnuFilePrint, QStringLiteral("mnuFileExportQuery"),
                                  QStringLiteral("Export Query Output to PDF..."));
    m.mnuFileGoShopping =
        b.item(m.mnuFile, QStringLiteral("mnuFileGoShopping"), QStringLiteral("&Go Shopping"));
    m.mnuFileExpCheck = b.item(m.mnuFile, QStringLiteral("mnuFileExpCheck"), QStringLiteral("Exp. Chec&k"));
    m.mnuFilePurge = b.item(m.mnuFile, QStringLiteral("mnuFilePurge"), QStringLiteral("P&urge"));
    m.mnuFileExit = b.item(m.mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));
    // Beyond the items the window always had, so that each keeps its place.
    m.mnuFile->addSeparator();
    m.mnuFileExportCsv = b.submenu(m.mnuFile, QStringLiteral("mnuFileExportCsv"), QStringLiteral("&Export"));
    m.mnuFileExportCsvCoupons = b.item(m.mnuFileExportCsv, QStringLiteral("mnuFileExportCsvCoupons"),
                                       QStringLiteral("&Coupons as CSV..."));
    m.mnuFileExportCsvShopping = b.item(m.mnuFileExportCsv, QStringLiteral("mnuFileExportCsvShopping"),
                                        QStringLiteral("&Shopping List as CSV..."));
    m.mnuFileImportCsv = b.submenu(m.mnuFile, QStringLiteral("mnuFileImportCsv"), QStringLiteral("&Import"));
    // C and S serve here as they do under Export: access keys need to differ only within one menu.
    m.mnuFileImportCsvCoupons = b.item(m.mnuFileImportCsv, QStringLiteral("mnuFileImportCsvCoupons"),
                                       QStringLiteral("&Coupons from CSV..."));
    m.mnuFileImportCsvShopping = b.item(m.mnuFileImportCsv, QStringLiteral("mnuFileImportCsvShopping"),
                                        QStringLiteral("&Shopping List from CSV..."));
    m.mnuFileSaveCopy =
        b.item(m.mnuFile, QStringLiteral("mnuFileSaveCopy"), QStringLiteral("&Save a Copy..."));
    m.mnuEdit = b.menu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    m.mnuEditUndo = b.item(m.mnuEdit, QStringLiteral("mnuEditUndo"), QStringLiteral("&Undo"));
    m.mnuEdit->setToolTipsVisible(true); // why Undo is unavailable
    m.mnuOptions = b.menu(QStringLiteral("mnuOptions"), QStringLiteral("&Options"));
    m.mnuOptionsClearUsed =
        b.item(m.mnuOptions, QStringLiteral("mnuOptionsClearUsed"), QStringLiteral("&Clear All In-Use"));
    m.mnuOptionsRefresh =
        b.item(m.mnuOptions, QStringLiteral("mnuOptionsRefresh"), QStringLiteral("&Refresh Databases"));
    m.mnuOptionsSettings =
        b.item(m.mnuOptions, QStringLiteral("mnuOptionsSettings"), QStringLiteral("&Settings"));
    m.mnuWindow = b.menu(QStringLiteral("mnuWindow"), QStringLiteral("&Window"));
    m.mnuWindowHelp = b.item(m.mnuWindow, QStringLiteral("mnuWindowHelp"), QStringLiteral("&Help"));
    m.mnuWindowAbout =
        b.item(m.mnuWindow, QStringLiteral("mnuWindowAbout"), QStringLiteral("&About Snipkeeper"));
    // The platform's own keys; Print follows the tab shown (givePrintShortcutToShownTab). Windows
    // has no key of its own to quit (its window system closes the window on Alt+F4): there Ctrl+Q,
    // the key of the other platforms, serves.
    m.mnuFileOpen->setShortcut(QKeySequence::Open);
    const QKeySequence quit(QKeySequence::Quit);
    m.mnuFileExit->setShortcut(quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit);
    m.mnuWindowHelp->setShortcut(QKeySequence::HelpContents);
    m.mnuEditUndo->setShortcut(QKeySequence::Undo);
    return m;
}

// Moves the one Print key between three actions as the tab changes. Call it once the menus are
// built and the tabs stand in their final order.
void givePrintShortcutToShownTab(QTabWidget* tabs, const MainMenus& menus)
{
    // The position in this array is the tab's index: 0 coupons, 1 shopping list, 2 query output.
    const std::array<QAction*, 3> reports{menus.mnuFilePrintCoupons, menus.mnuFilePrintShopping,
                                          menus.mnuFilePrintQuery};
    // The array is captured by value, since the handler goes on running after this function has
    // returned. Tab 2 gives the key to the query report; tab 3, and -1 for a tab widget without
    // pages, fall back to entry 0.
    const auto follow = [reports](int tab) {
        // The key is taken from all three first: Qt treats a shortcut held by two enabled actions
        // as ambiguous and triggers neither.
        for (QAction* report : reports)
            report->setShortcut(QKeySequence());
        // The Options tab has no report of its own: there the key prints the coupons.
        reports[tab >= 0 && tab < 3 ? tab : 0]->setShortcut(QKeySequence::Print);
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, follow);
    // currentChanged reports only later changes, so the tab already shown is handled here.
    follow(tabs->currentIndex());
}

// Rectangles are left, top, width and height; labels take only left and top. Qt's default Tab key
// order is the order of creation, so moving a control in this code can also move it in the
// keyboard order.
CouponsTab buildCouponsTab(const FormBuilder& page, DataSource& datcoupons,
                           const DataNavigator::ErrorHandler& onError, const CommandGuard& commands)
{
    CouponsTab t;
    page.boldLabel(QStringLiteral("Brand"), 240, 480);
    t.dbcBrand = page.dropDown(QStringLiteral("dbcBrand"), {240, 720, 3705, 315});
    page.boldLabel(QStringLiteral("Product"), 4470, 465);
    t.dbcProduct = page.dropDown(QStringLiteral("dbcProduct"), {4455, 720, 3480, 315});
    page.boldLabel(QStringLiteral("Category"), 240, 1200);
    t.dbcCategory = page.dropDown(QStringLiteral("dbcCategory"), {240, 1440, 3705, 315});
    page.label(QStringLiteral("Sub-Category"), 4455, 1200);
    t.dbcSubCategory = page.dropDown(QStringLiteral("dbcSubCategory"), {4440, 1425, 3495, 315});
    page.boldLabel(QStringLiteral("Value"), 270, 1920);
    t.txtValue = page.textBox(QStringLiteral("txtValue"), {240, 2160, 975, 285});
    page.boldLabel(QStringLiteral("Expiration"), 1530, 1920);
    t.txtExpiration = page.textBox(QStringLiteral("txtExpiration"), {1530, 2160, 1095, 285});
    page.boldLabel(QStringLiteral("Quantity"), 2985, 1890);
    t.txtQuantity = page.textBox(QStringLiteral("txtQuantity"), {2970, 2160, 930, 285});
    page.label(QStringLiteral("Location"), 4455, 1905);
    t.dbcLocation = page.dropDown(QStringLiteral("dbcLocation"), {4440, 2160, 2775, 315});
    // The check box has no text of its own and is only as wide as its mark; this separate label
    // above it is its visible caption.
    page.label(QStringLiteral("In Use"), 7380, 2040);
    t.chkInUse = page.checkBox(QStringLiteral("chkInUse"), {7545, 2250, 195, 255});
    page.label(QStringLiteral("Comments"), 225, 2535);
    t.txtComments = page.textBox(QStringLiteral("txtComments"), {240, 2775, 7695, 465});

    // From here on positions count from the frame's corner, not the page's. The navigator is 3375
    // wide at 120 in a frame of 3615, which leaves 120 on either side.
    const FormBuilder navigation = page.inside(
        page.frame(QStringLiteral("fmCNavigation"), QStringLiteral("Navigation"), {240, 3360, 3615, 735}));
    // The navigator works on the data source by itself, so no pointer to it goes into the struct;
    // its parent deletes it.
    navigation.place(
        new DataNavigator(datcoupons, QStringLiteral("Coupon File"), onError, commands, navigation.parent()),
        {120, 315, 3375, 300});

    const FormBuilder processing = page.inside(
        page.frame(QStringLiteral("fmCProcessing"), QStringLiteral("Processing"), {4080, 3360, 3855, 735}));
    t.cmdCAdd = processing.button(QStringLiteral("cmdCAdd"), QStringLiteral("&Add"), {120, 240, 705, 375});
    t.cmdCDelete =
        processing.button(QStringLiteral("cmdCDelete"), QStringLiteral("&Delete"), {1080, 240, 735, 375});
    t.cmdCSave = processing.button(QStringLiteral("cmdCSave"), QStringLiteral("Save"), {2040, 240, 735, 375});
    t.cmdCCancel =
        processing.button(QStringLiteral("cmdCCancel"), QStringLiteral("Cancel"), {3000, 240, 735, 375});
    // Save and Cancel start disabled. Add and Delete are left alone here, as SetMenus() sets them
    // through the coupon commands setter.
    t.cmdCSave->setEnabled(false);
    t.cmdCCancel->setEnabled(false);
    // The shopping list has an Add and a Delete of its own: a screen reader tells them apart.
    t.cmdCAdd->setAccessibleName(QStringLiteral("Add Coupon"));
    t.cmdCDelete->setAccessibleName(QStringLiteral("Delete Coupon"));

    t.dbgCoupons = page.grid(QStringLiteral("dbgCoupons"), {240, 4320, 7710, 1335});
    t.dbgCoupons->setAccessibleName(QStringLiteral("Coupons"));
    return t;
}

namespace {

// Ctrl+F, on any tab, goes to the Find box with its text selected; Escape there empties it.
void giveFindKeys(QTabWidget* tabs, QLineEdit* find)
{
    // The shortcut belongs to the top-level window and so works wherever the focus is inside it.
    // window() is evaluated right now: the tab widget must already sit in the main window, or the
    // shortcut would hang on a lesser widget.
    auto* toFind = new QShortcut(QKeySequence::Find, tabs->window());
    toFind->setObjectName(QStringLiteral("keyFind"));
    // With the Find box as context object the connection ends when the box is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(toFind, &QShortcut::activated, find, [tabs, find] {
        // The tab changes first, because the Find bar is hidden on the other tabs; the change
        // makes it visible before it is given the focus.
        tabs->setCurrentIndex(0);
        find->setFocus(Qt::ShortcutFocusReason);
        find->selectAll();
    });
    // WidgetShortcut limits Escape to the time the box itself has the focus, leaving the key free
    // elsewhere in the window. Clearing emits textChanged like any other edit, so whoever filters
    // by the text hears of it.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), find, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(clear, &QShortcut::activated, find, &QLineEdit::clear);
}

} // namespace

QLineEdit* buildFindBox(QTabWidget* tabs)
{
    // The bar is a child of the tab widget, not of the coupon page, so it does not disappear with
    // that page; its visibility has to be switched by hand below.
    auto* bar = FormBuilder(tabs).control<QWidget>(QStringLiteral("fmFind"), {5040, 30, 2910, 285});
    const FormBuilder inBar(bar);
    // Alt+F opens the File menu: the label's access key is the I.
    QLabel* caption = inBar.label(QStringLiteral("F&ind:"), 0, 45);
    // The box starts at 480 and is 2430 wide, which fills the bar's 2910 exactly.
    QLineEdit* find = inBar.textBox(QStringLiteral("txtFind"), {480, 0, 2430, 285});
    caption->setBuddy(find);
    find->setAccessibleName(QStringLiteral("Find"));
    find->setToolTip(QStringLiteral("Shows only the coupons whose brand, product, category, sub-category, "
                                    "location or comments hold this text (Ctrl+F)"));
    find->setClearButtonEnabled(true);
    // The clear button is a child that Qt creates inside the line edit, so it can be found only
    // after setClearButtonEnabled(true). The test covers a Qt that builds the button differently.
    if (auto* clear = find->findChild<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear Find"));
    QObject::connect(tabs, &QTabWidget::currentChanged, bar, [bar](int tab) { bar->setVisible(tab == 0); });
    // Sets the state for the tab shown now, as the signal above fires only on a change.
    bar->setVisible(tabs->currentIndex() == 0);
    giveFindKeys(tabs, find);
    return find;
}

ShoppingTab buildShoppingTab(const FormBuilder& page, DataSource& datShopping,
                             const DataNavigator::ErrorHandler& onError, const CommandGuard& commands)
{
    ShoppingTab t;
    // The grid's caption bar stands above its rows, inside the grid's area.
    constexpr int captionHeight = 255;
    // Caption and grid share an area 4815 high that starts at 720: the caption takes 720 to 975,
    // the grid the remaining 4560 down to 5535. Changing captionHeight moves the border between
    // them and keeps the outer edges.
    auto* caption =
        page.control<QLabel>(QStringLiteral("dbgShoppingCaption"), {120, 720, 3375, captionHeight});
    caption->setText(QStringLiteral("List Items"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    t.dbgShopping =
        page.grid(QStringLiteral("dbgShopping"), {120, 720 + captionHeight, 3375, 4815 - captionHeight});
    t.dbgShopping->setAccessibleName(caption->text());

    t.fmSProcessing =
        page.frame(QStringLiteral("fmSProcessing"), QStringLiteral("Processing"), {3660, 645, 4095, 2415});
    const FormBuilder processing = page.inside(t.fmSProcessing);
    processing.label(QStringLiteral("Item to Add:"), 240, 480);
    t.dbcItem = processing.dropDown(QStringLiteral("dbcItem"), {240, 720, 3615, 315});
    t.dbcItem->setCompleter(nullptr); // one row per coupon: too many to complete from
    // Both buttons are 1335 wide, at 480 and 2280; the second ends at 3615, so the frame of 4095
    // keeps 480 free on each side.
    t.cmdShoppingAdd =
        processing.button(QStringLiteral("cmdShoppingAdd"), QStringLiteral("&Add"), {480, 1320, 1335, 855});
    t.cmdShoppingDelete = processing.button(QStringLiteral("cmdShoppingDelete"), QStringLiteral("&Delete"),
                                            {2280, 1320, 1335, 855});
    t.cmdShoppingAdd->setFont(boldFont());
    t.cmdShoppingDelete->setFont(boldFont());
    t.cmdShoppingAdd->setAccessibleName(QStringLiteral("Add List Item"));
    t.cmdShoppingDelete->setAccessibleName(QStringLiteral("Delete List Item"));

    // Placed on the page rather than in the frame, so these are page positions: the frame ends at
    // 3060 and the navigator begins at 3210.
    page.place(
        new DataNavigator(datShopping, QStringLiteral("Shopping List"), onError, commands, page.parent()),
        {3840, 3210, 3855, 300});
    return t;
}

QueryTab buildQueryTab(const FormBuilder& page)
{
    QueryTab t;
    const QLabel* results = page.label(QStringLiteral("Coupon Results:"), 135, 480);
    t.lstQuery = page.control<QListView>(QStringLiteral("lstQuery"), {120, 720, 7935, 4680});
    // Taken from the label's text, so the visible caption and the spoken name cannot drift apart.
    t.lstQuery->setAccessibleName(spokenCaption(results->text()));
    t.lstQuery->setFont(fixedPitchFont());
    // Qt then takes one item's size for all instead of measuring every line of a long result. This
    // holds only while all lines have the same size, which ListQueryOutput provides by making each
    // as wide as the widest.
    t.lstQuery->setUniformItemSizes(true);
    t.ProgressBar1 = page.control<QProgressBar>(QStringLiteral("ProgressBar1"), {135, 5490, 7905, 255});
    t.ProgressBar1->setTextVisible(false);
    // A starting range, until a command sets its own maximum through the query output.
    t.ProgressBar1->setRange(0, 100);
    // A new QProgressBar stands in its reset state, below its minimum; this puts it at the start
    // of the range.
    t.ProgressBar1->setValue(0);
    return t;
}

OptionsTab buildOptionsTab(const FormBuilder& page)
{
    OptionsTab t;
    const FormBuilder limits = page.inside(
        page.frame(QStringLiteral("fmLimits"), QStringLiteral("Limit Adjustments"), {195, 480, 4740, 1455}));
    limits.label(QStringLiteral("Double Coupon Limit:"), 120, 480);
    t.txtDoubleLimit = limits.textBox(QStringLiteral("txtDoubleLimit"), {1920, 480, 855, 285});
    t.chkNoDouble = limits.checkBox(QStringLiteral("chkNoDouble"), QStringLiteral("No Doubling"), 3360, 480);
    limits.label(QStringLiteral("Triple Coupon Limit:"), 120, 960);
    t.txtTripleLimit = limits.textBox(QStringLiteral("txtTripleLimit"), {1920, 960, 855, 285});
    t.chkNoTriple = limits.checkBox(QStringLiteral("chkNoTriple"), QStringLiteral("No Tripling"), 3360, 960);
    t.txtDoubleLimit->setFont(boldFont());
    t.txtTripleLimit->setFont(boldFont());
    // In the room the limits leave on their right.
    const FormBuilder startup = page.inside(
        page.frame(QStringLiteral("fmStartup"), QStringLiteral("Startup"), {5010, 480, 2925, 1455}));
    t.chkReopen = startup.checkBox(QStringLiteral("chkReopen"),
                                   QStringLiteral("Reopen the files of the last run"), 120, 480);

    const FormBuilder purgeItem = page.inside(
        page.frame(QStringLiteral("fmPurgeItem"), QStringLiteral("Purge Item:"), {210, 2160, 3645, 2295}));
    // MainSettings::restore() picks the button by the number in purgeitem, and likewise for
    // purgemode below, so reordering these texts can change what an already stored number selects.
    // The doubled ampersand shows as a single one; alone it would mark an access key.
    t.optPurgeItem = purgeItem.optionGroup(QStringLiteral("optPurgeItem"),
                                           {QStringLiteral("Expired Coupons"), QStringLiteral("Used Coupons"),
                                            QStringLiteral("Expired && Used Coupons")},
                                           480, 480, 480);
    const FormBuilder purgeMode = page.inside(
        page.frame(QStringLiteral("fmPurgeMode"), QStringLiteral("Purge Mode:"), {4335, 2160, 3615, 2295}));
    t.optPurgeMode =
        purgeMode.optionGroup(QStringLiteral("optPurgeMode"),
                              {QStringLiteral("Manual"), QStringLiteral("Automatic - Remove One"),
                               QStringLiteral("Automatic - Remove All")},
                              600, 480, 480);

    const FormBuilder fields = page.inside(
        page.frame(QStringLiteral("fmFields"), QStringLiteral("Fields Database"), {240, 4680, 7710, 975}));
    fields.label(QStringLiteral("Path:"), 120, 480);
    t.txtAutoload = fields.textBox(QStringLiteral("txtAutoload"), {600, 480, 5535, 300});
    // Disabled only against typing: code can still set the text, and MainSettings::current() reads
    // and saves it all the same.
    t.txtAutoload->setEnabled(false);
    t.chkAutoload = fields.checkBox(QStringLiteral("chkAutoload"), QStringLiteral("Autoload"), 6480, 480);
    return t;
}

// Shares out the space gained when the page grows beyond its designed size. The page must have
// been filled by buildOptionsTab() before.
void spreadOptionsTab(ExtraRoom& room, const QWidget* page)
{
    // The search goes through all levels, so it also finds controls inside the frames. The names
    // must match those given in buildOptionsTab() letter for letter, as a wrong one compiles and
    // yields null.
    const auto named = [page](const char* name) { return page->findChild<QWidget*>(QLatin1String(name)); };
    constexpr double half = 0.5;
    // Two frames side by side split the extra width. With 200 to share, this one grows by 100 and
    // its neighbour both moves and grows by 100, so the gap of 75 between them stays and the right
    // edge gains the full 200.
    room.give(named("fmLimits"), ExtraRoom::GrowWidth, half);
    room.give(named("fmStartup"), ExtraRoom::MoveRight | ExtraRoom::GrowWidth, half);
    room.give(named("fmPurgeItem"), ExtraRoom::GrowWidth | ExtraRoom::GrowHeight, half);
    room.give(named("fmPurgeMode"), ExtraRoom::MoveRight | ExtraRoom::GrowWidth | ExtraRoom::GrowHeight,
              half);
    room.give(named("fmFields"), ExtraRoom::GrowWidth | ExtraRoom::MoveDown);
    // Box and check box share a row in the frame: the check box moves right as the box grows, or
    // the longer box would run over it.
    room.give(named("txtAutoload"), ExtraRoom::GrowWidth);
    room.give(named("chkAutoload"), ExtraRoom::MoveRight);
}

std::array<QLabel*, 4> buildStatusBar(QStatusBar* bar)
{
    bar->setObjectName(QStringLiteral("StatusBarMain"));
    // The last panel may reach to the bar's end, the corner where a size grip would sit.
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(twips::toPixelsY(270, bar));
    // Starting texts only: MainShell replaces the first two with the counts and addresses them by
    // index, so coupons must stay at 0 and list items at 1.
    const std::array<QString, 4> texts{QStringLiteral("Coupons:"), QStringLiteral("List Items:"), QString(),
                                       QString()};
    std::array<QLabel*, 4> panels;
    for (size_t i = 0; i < panels.size(); ++i) {
        // The label becomes a child of the bar without addWidget(), so the bar's layout leaves it
        // alone and it has no useful geometry until setStatusPanelWidth() runs.
        auto* panel = new QLabel(texts[i], bar);
        // Names count from 1 while the array counts from 0: panels[0] is StatusBarMainPanel1.
        panel->setObjectName(QStringLiteral("StatusBarMainPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment((i < 2 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        panel->setIndent(3);
        panels[i] = panel;
    }
    return panels;
}

// The status bar's own layout keeps margins and gaps between its widgets, so four panels of a
// quarter each would run past its end: the panels are placed side by side instead, and the last
// one ends at the status bar's end at the latest.
void setStatusPanelWidth(const std::array<QLabel*, 4>& panels, int width)
{
    // All panels share one parent, so the first one is enough to find the bar. Its size is read at
    // the time of the call, so the panels need placing again after the bar is resized.
    const QWidget* bar = panels[0]->parentWidget();
    int left = 0;
    for (QLabel* panel : panels) {
        // With a width of 100 in a bar of 390 the panels start at 0, 100, 200 and 300, and the
        // last is cut to 90.
        panel->setGeometry(left, 0, qMin(width, bar->width() - left), bar->height());
        left += width;
    }
}
