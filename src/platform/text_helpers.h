#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Locale-aware reading and writing of numbers and dates, as the program's commands use them.
namespace text {

// How the separators of a number are read, the same in every box that takes a number:
//  - The locale's decimal point is always the decimal point.
//  - A group separator groups only when all of those after the leading digits do: 1 to 3
//    leading digits that do not begin with 0, and each separator followed by exactly three
//    digits ("1.234.567" and "2.675" in de_DE, "1,200" in en_US). "0.125" groups nothing, nor
//    do "2.67", "1234.567" or "1.234.56".
//  - Where the decimal point is not a period (de_DE, fr_FR), a period that does not group is
//    the decimal point, unless the text holds the locale's own decimal point: ".50" (the
//    default limits), "0.125" and "2.67" keep their value in de_DE, as "0.125" does in fr_FR.
//  - Any other separator that does not group ends the number: "0,125" is no amount in en_US.
// Digits may be of any script; they read as their values.

// The value of the longest leading part of `text` that reads as a decimal number. Blanks, tabs
// and line feeds are skipped wherever they stand; then an optional sign, digits with at most one
// decimal point and an optional exponent ("e" or "E", optional sign, digits) are taken; the first
// other character ends the number, a group separator included. No number reads as 0.
double numberFromText(QStringView text, const QLocale& locale = QLocale());

// A whole text read as a number in the locale: separators that group, surrounding blanks and,
// where the locale groups with a no-break space, plain blanks between the groups are allowed.
// Empty when the text is not a number.
std::optional<double> numberFromLocaleText(QStringView text, const QLocale& locale = QLocale());

// Formats with the number format strings the program uses: "#,##0.00", "##0.00", "$#,###0.00",
// "$##,##0.00", "$##0.00", "00", "###". A "0" is a digit always shown, "#" a digit shown when
// significant, "," asks for thousands grouping, "." is the decimal point; other characters stand
// as they are. Separators come from the locale. Halves round away from zero on the decimal value
// the double stands for (its shortest form: 0.145 gives 0.15), so an amount kept in
// ten-thousandths rounds as written. A value that is not finite gives an empty text.
QString formatNumber(double value, QStringView format, const QLocale& locale = QLocale());

// Formats with "mm/dd/yy", "mm/dd/yyyy" and the like: "mm"/"m" month, "dd"/"d" day, "yyyy"/"yy"
// year; "/" stands for the locale's date separator.
QString formatDate(const QDate& date, QStringView format, const QLocale& locale = QLocale());

// Two-digit day and month and a four-digit year in the locale's order, joined by its date
// separator (25.12.2026 in de_DE, 2026/12/25 in ja_JP); dateFromText reads it back as `date`.
QString numericDate(const QDate& date, const QLocale& locale = QLocale());

// The locale's short date form, always with a four-digit year so that any date reads back the same.
QString shortDate(const QDate& date, const QLocale& locale = QLocale());

// The short date, followed by the time of day when there is one.
QString generalDate(const QDateTime& dateTime, const QLocale& locale = QLocale());

// How a stored value shows in a text box or a grid cell: amounts in the locale without grouping,
// dates in the short date form, booleans as True and False; Null shows as nothing.
QString boundText(const QVariant& value);

// True when every character is ASCII, the letters SQLite's NOCASE collation folds.
bool isAscii(QStringView text);

// Whether and how a text reads as a calendar date. Accepted forms (blank, "/", "-", "." and ","
// separate the parts, and so do invisible marks such as the direction marks of Arabic dates;
// digits may be of any script; surrounding blanks are ignored):
//  - three numbers in the locale's order of month, day and year (12/25/2026 in en_US,
//    25.12.2026 in de_DE);
//  - a four-digit year first: year, month, day (2026-12-25);
//  - two numbers: month and day in the locale's order, in the current year;
//  - a month name (the locale's or English, long or short, any letter case) with a day and a
//    year in either order ("Dec 25, 2026", "25 December 2026", "2026 Dec 25"), with a day only
//    (the current year), or with a four-digit year only (the first of the month).
// A year of one or two digits falls in the hundred years from 80 years before `today` to 19 years
// after it. Impossible dates (2/30/98, 13/13/98) do not read as dates.
std::optional<QDate> dateFromText(QStringView text, const QLocale& locale, const QDate& today);

// Whether the locale's short date form puts the day before the month (de_DE, en_GB), not after it
// (en_US, ja_JP).
bool dayBeforeMonth(const QLocale& locale);

// The two ways a date of numbers alone reads when it does not begin with a year: with its year
// last (or none), day first (31/01/2027, 24.12.26, 31/01) and month first (01/31/2027, 12/24);
// each empty where it gives no date. Years widen as in dateFromText(), a date without one is in
// the current year. Unlike dateFromText(), a locale that puts the year first (ja_JP) does not
// make 27/06/30 begin with one: files from spreadsheets write such years with four digits.
struct DayMonthReadings
{
    std::optional<QDate> dayFirst;
    std::optional<QDate> monthFirst;
};
// Empty for any other text: a year first, a month name, a text that is no date.
std::optional<DayMonthReadings> dayMonthReadings(QStringView text, const QDate& today);

} // namespace text
