#pragma once

#include "data/schema.h"
#include "platform/date_text.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// How field values are written into CSV files and read back from them.
//
// Written: dates in ISO form (2027-06-30, with " 14:30:00" when a time of day is stored), amounts
// with a decimal point and two to four decimals, whole numbers in digits, Yes/No as 1 and 0, null
// as nothing, so the file reads the same in every locale.
namespace csv {

QString fieldText(const FieldDef& field, const QVariant& value);

// The order of day and month in the dates of a file whose dates are numbers alone (01/31/2027,
// 31.01.27), as its cells show it: a date that reads one way only (31/01/2027 day first,
// 01/31/2027 month first) tells the order of them all.
enum class DayMonthOrder
{
    Undecided, // no cell tells: the user's locale decides
    DayFirst,
    MonthFirst,
    Both // cells of either order: a date that reads both ways cannot be read
};

// What the cells of a file show of the forms it was written in, where its separator does not
// tell them.
struct FileForms
{
    DayMonthOrder dates = DayMonthOrder::Undecided;
    // The decimal mark of a file separated by commas or tabs, where its amounts agree on one
    // (0,25 and 1234,5 in a German spreadsheet's file); '\0' where they do not.
    char decimalMark = '\0';
};

// The decimal mark that a number cell can only have been written with: the last of a period and
// a comma where it holds both (1.234,50), else the one it holds once where that cannot group
// digits (0,25, 1234.5; not 1,250). '\0' when it tells none.
char decimalMarkOf(QStringView cell);

// Reads the cells of one file: the forms above, and also the user's locale forms and what
// spreadsheets write. The separator tells the number forms: a file separated by semicolons comes
// from a place where the decimal point is a comma (1.234,50), one separated by commas from one
// where it is a period (1,234.50), unless its amounts all show a comma; in a file separated by
// tabs the amounts tell, or else the user's locale. A number is read in the file's forms first and
// in the user's locale after. The separator tells nothing of the order of day and month: a date that reads
// one way only is read that way, any other in the order the file's dates show (DayMonthOrder), or where they
// show none in the user's locale's.
class CellReader
{
public:
    explicit CellReader(char separator, const FileForms& forms = {});

    // A whole cell read as a number; a currency sign before or after it is passed over. Empty when
    // the cell is not a number.
    std::optional<double> number(QStringView cell) const;
    // A whole cell read as a date: a QDate, or a QDateTime when the cell gives a time of day; null
    // when it is no date.
    QVariant date(QStringView cell) const;
    // The order that cells of a file show once `cell` stands beside those that showed `shown`.
    DayMonthOrder withDateCell(DayMonthOrder shown, QStringView cell) const;
    // Why `cell` is a date this reader cannot read: it reads both ways in a file of both orders.
    std::optional<QString> dateRefusal(QStringView cell) const;
    // What the file stores for `cell` in `field`, checked against the file's rules (type, size,
    // range, required, empty text); an empty cell of a field that is not text stands for the
    // field's default. A whole number is taken only whole, a Yes/No value only as 1, 0, -1 or a
    // word (true, no ...). Throws EngineError with the reason when the cell does not fit.
    QVariant storedValue(const FieldDef& field, const QString& cell) const;

private:
    std::optional<double> plainNumber(QStringView cell) const;
    std::optional<text::DayMonthReadings> twoWayDate(QStringView cell) const;

    QLocale m_user;
    QLocale m_file; // the locale whose number forms the separator tells
    char m_decimalPoint;
    QStringList m_currencySigns;
    QDate m_today;
    DayMonthOrder m_order;
};

} // namespace csv
