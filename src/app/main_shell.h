#pragma once

#include "app/state/app_state.h"
#include "app/state/shell.h"

struct DataSources;
class QAction;
class QLabel;
class QWidget;

// SetMenus, UpdateCounts and RefreshData over the main window's state, data sources and controls.
class MainShell final : public Shell
{
public:
    // The twelve controls SetMenus decides on.
    struct Controls
    {
        QAction* mnuFilePrintCoupons;
        QAction* mnuFileExpCheck;
        QAction* mnuFilePurge;
        QAction* mnuOptionsClearUsed;
        QAction* mnuFilePrintShopping;
        QAction* mnuFilePrintQuery;
        QAction* mnuFileGoShopping;
        QAction* mnuOptionsRefresh;
        QWidget* cmdShoppingAdd;
        QWidget* cmdShoppingDelete;
        QWidget* cmdCAdd;
        QWidget* cmdCDelete;
    };

    MainShell(AppState& state, DataSources& data, Controls controls, QLabel* couponsPanel, QLabel* itemsPanel,
              QWidget* window);

    void SetMenus() override;
    void UpdateCounts() override;
    void RefreshData() override;
    void repaintNow() override;

private:
    AppState& m_state;
    DataSources& m_data;
    Controls m_controls;
    QLabel* m_couponsPanel;
    QLabel* m_itemsPanel;
    QWidget* m_window;
};
