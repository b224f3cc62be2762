#pragma once

#include <QString>

// A text about `count` things, `one` for one of them and `many` for any other count, each with %n
// for the number: countedText(3, "%n coupon", "%n coupons") is "3 coupons". A translation of
// `many` installed through Qt's translator takes over, with the plural forms of its language;
// without one the English forms stand.
QString countedText(qint64 count, const char* one, const char* many);
