/*
 * Reads a limit box into a single-precision limit and multiplies a coupon's value by three, two or
 * one under those limits.
 */
#include "shopping/savings.h"

#include "platform/number_text.h"

#include <algorithm>
#include <limits>

float limitFromBox(QStringView text, bool enabled, const QLocale& locale)
{
    if (!enabled)
        return 0;
    // Clamped because converting a double beyond float's range is undefined.
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(text::numberFromText(text, locale), -largest, largest));
}

double couponSavings(double value, const SavingsLimits& limits)
{
    const float single = static_cast<float>(value);
    if (single <= limits.tripleLimit)
        return 3 * value;
    if (single <= limits.doubleLimit)
        return 2 * value;
    return value;
}
