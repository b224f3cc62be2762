#pragma once

#include <QByteArrayView>
#include <QString>

class CouponEditor;
struct TableDef;
class CsvRowRules;
class DataSource;
class Dialogs;
class Shell;
struct AppState;
struct CsvRows;
struct DataSources;

// The File menu's Export and Import items: the coupon file and the shopping list written into a
// CSV file and read back from one into the open file. An import checks every row first, says how
// many rows can be stored and which are refused, and stores the rows the user accepts in one
// transaction: all of them or, on a failure, a Cancel or a kill, none.
class CsvCommands
{
public:
    // Importing drops the coupon being entered in `coupons`, as opening a file does.
    CsvCommands(const AppState& state, Shell& shell, Dialogs& dialogs, DataSources& data,
                CouponEditor& coupons);

    void mnuFileExportCsvCoupons_Click();
    void mnuFileExportCsvShopping_Click();
    void mnuFileImportCsvCoupons_Click();
    void mnuFileImportCsvShopping_Click();

private:
    // What differs between the coupon file and the shopping list.
    struct Target
    {
        DataSource& source;
        const TableDef& table; // with its rules, which the file's own definition leaves to SQL
        QString title;         // of the windows the command shows
        const char* one;       // a record, "%n coupon"
        const char* many;      // records, "%n coupons"
        QString errorContext;  // the error report's first line
        QString counted(qint64 count) const;
    };
    Target coupons();
    Target shoppingList();

    void exportTo(const Target& target);
    struct PickListValues;

    void importInto(const Target& target, CsvRowRules& rules);
    bool acceptRows(const Target& target, const QString& fileName, const CsvRows& rows);
    bool storeRows(const Target& target, QByteArrayView text, const CsvRows& rows, PickListValues* offered);
    void growPickLists(const PickListValues& offered);
    void refreshAfter(const Target& target);

    const AppState& m_state;
    Shell& m_shell;
    Dialogs& m_dialogs;
    DataSources& m_data;
    CouponEditor& m_coupons;
};
