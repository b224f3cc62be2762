#pragma once

#include <QString>

class Dialogs;
class EngineError;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class Shell;
struct AppState;
struct DataSources;

// The coupon entry form's commands: Add, Save, Cancel and Delete, with the checks of the entries
// and the upkeep of the pick lists. The state of the form (browsing or adding) is the enabled
// state of its buttons.
class CouponEditor
{
public:
    struct Widgets
    {
        QComboBox* dbcBrand;
        QComboBox* dbcProduct;
        QComboBox* dbcCategory;
        QComboBox* dbcSubCategory;
        QLineEdit* txtValue;
        QLineEdit* txtExpiration;
        QLineEdit* txtQuantity;
        QComboBox* dbcLocation;
        QLineEdit* txtComments;
        QCheckBox* chkInUse;
        QPushButton* cmdCAdd;
        QPushButton* cmdCDelete;
        QPushButton* cmdCSave;
        QPushButton* cmdCCancel;
        QTableView* dbgCoupons;
        QWidget* window;
    };

    CouponEditor(AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data, Widgets widgets);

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

    AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    Widgets m_w;
};
