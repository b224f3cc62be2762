#pragma once

#include "state/main_widgets.h"

#include <QString>

class Dialogs;
class EngineError;
class Shell;
struct AppState;
struct DataSources;

// The coupon entry form's commands: Add, Save, Cancel and Delete, with the checks of the entries
// and the upkeep of the pick lists.
class CouponEditor
{
public:
    CouponEditor(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                 const CouponsTab& widgets);

    // Whether a coupon begun by Add is being entered (Save and Cancel are enabled).
    bool isEntering() const { return m_mode != Mode::Browsing; }
    // Abandons the coupon being entered, as Cancel does.
    void cancelEntry() { cmdCCancel_Click(); }
    // SetMenus's decision on Add and Delete. It is made from the state alone, also while a coupon
    // is being entered; Add enabled then means a Save changes the current coupon.
    void setAddDeleteEnabled(bool add, bool del);
    // The grid's rows changed: while browsing, Delete is available only when it shows a coupon.
    void followShownCoupons();

    void cmdCAdd_Click();
    void cmdCSave_Click();
    void cmdCCancel_Click();
    void cmdCDelete_Click();

    // Checks the entries; on a refusal shows its message, puts the focus on the field and
    // returns false.
    bool ValidateData();

private:
    // Adds the entered values to the pick lists; false when a failure ended the Save.
    bool addToPickLists();
    void writeCoupon();
    void showBrowsing();
    void reportError(const QString& context, const EngineError& error);

    enum class Mode
    {
        Browsing,
        Adding,           // a Save stores the record begun by Add
        AddingOverCurrent // Add was enabled again meanwhile: a Save changes the current coupon
    };

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    CouponsTab m_w;
    Mode m_mode = Mode::Browsing;
};
