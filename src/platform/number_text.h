#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers read from text and written into it in the user's locale, as the program's commands use them.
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

// Appends the run of decimal digits at `i` of `s`, of any script, as ASCII digits; returns its
// length.
qsizetype takeDigits(QStringView s, qsizetype i, QString& number);

} // namespace text
