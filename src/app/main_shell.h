#pragma once

#include "state/app_state.h"
#include "state/main_widgets.h"
#include "state/shell.h"

#include <functional>

struct DataSources;
class ShownRecords;

// SetMenus, UpdateCounts and RefreshData over the main window's state, data sources and controls.
class MainShell final : public Shell
{
public:
    // Enables or disables the coupon tab's Add and Delete: the coupon editor keeps its mode by them.
    using CouponCommandsSetter = std::function<void(bool add, bool del)>;

    // `shownCoupons` are the coupons the coupon grid shows.
    MainShell(AppState& state, DataSources& data, const ShownRecords& shownCoupons,
              const MainWidgets& widgets, CouponCommandsSetter setCouponCommands);

    // Runs `follow` at the end of each SetMenus, for a command whose availability the state alone
    // does not decide.
    void followSetMenus(std::function<void()> follow) { m_followSetMenus = std::move(follow); }
    void SetMenus() override;
    void UpdateCounts() override;
    void RefreshData() override;
    // Counts the open coupon and shopping list files as their data sources last read them, shows
    // the counts and calls SetMenus, leaving every data source on its record.
    void showCounts();
    // Counts the coupons the grid shows into the state, and shows in status bar panel 1 the coupon
    // count, and while a Find text picks coupons out, how many of them the grid shows.
    void countShownCoupons();
    void repaintNow() override;

private:
    AppState& m_state;
    DataSources& m_data;
    const ShownRecords& m_shownCoupons;
    const MainWidgets& m_w;
    CouponCommandsSetter m_setCouponCommands;
    std::function<void()> m_followSetMenus;
};
