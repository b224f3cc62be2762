#pragma once

#include "app/data_navigator.h"
#include "state/main_widgets.h"

class CommandGuard;
class DataSource;
class ExtraRoom;
class FormBuilder;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QWidget;

// The main window's menus, pages and status bar, each built by one function from the window's
// layout (twips relative to the tabbed control). The pages of tabs 0 and 1 hold the bars of their
// data sources too.
MainMenus buildMainMenus(QMenuBar* bar);
// The standard Print key prints the report of the tab shown: the coupons, the list items or the
// query output, as the Print item of that report does; on the Options tab, the coupons.
void givePrintShortcutToShownTab(QTabWidget* tabs, const MainMenus& menus);
CouponsTab buildCouponsTab(const FormBuilder& page, DataSource& datcoupons,
                           const DataNavigator::ErrorHandler& onError, const CommandGuard& commands);
// The Find box of the coupon grid, in the free room of the tab row right of the tabs, shown while
// the Coupons tab is. Ctrl+F and the access key of its label go to it, Escape empties it.
QLineEdit* buildFindBox(QTabWidget* tabs);
ShoppingTab buildShoppingTab(const FormBuilder& page, DataSource& datShopping,
                             const DataNavigator::ErrorHandler& onError, const CommandGuard& commands);
QueryTab buildQueryTab(const FormBuilder& page);
OptionsTab buildOptionsTab(const FormBuilder& page);
// A larger window spreads the Options tab: the frames of its left and right columns share the
// extra width, the purge frames take the extra height, and the Fields Database frame runs along
// the bottom, its path box growing with it.
void spreadOptionsTab(ExtraRoom& room, const QWidget* page);
// The four panels of the status bar, 270 twips high.
std::array<QLabel*, 4> buildStatusBar(QStatusBar* bar);
// Gives every panel the width, in pixels, one after the other from the status bar's left end;
// the last one is cut at the status bar's end.
void setStatusPanelWidth(const std::array<QLabel*, 4>& panels, int width);
