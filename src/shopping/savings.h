#pragma once

#include <QLocale>
#include <QStringView>

// The store's limits as the search holds them: single-precision, 0 for a limit whose box is
// disabled.
struct SavingsLimits
{
    float tripleLimit = 0;
    float doubleLimit = 0;
};

// The limit a box gives: the number its text begins with, in single precision; 0 while the box
// is disabled.
float limitFromBox(QStringView text, bool enabled, const QLocale& locale = QLocale());

// What one coupon of `value` saves: three times its value when the value, in single precision, is
// at most the triple limit; otherwise twice when it is at most the double limit; otherwise its
// value. Comparing in single precision makes a value equal to a limit as typed count as within it.
double couponSavings(double value, const SavingsLimits& limits);
