#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Dates written in the user's locale and read from what people and spreadsheets write.
namespace text {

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
