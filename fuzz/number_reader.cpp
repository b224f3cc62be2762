// The two number readers on any text, in every locale of the run: what they return is finite, the
// leading-number reader stops at the first character that is no part of a number, both read a
// text without blanks or group separators alike, and an amount the whole-text reader takes,
// formatted as the value box formats it, reads back as the same rounded amount. Where the decimal
// point is a period, an ASCII text reads as the C library reads its leading number.

#include "fuzz_checks.h"
#include "platform/number_text.h"
#include "platform/value_text.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {

bool startsWithSign(QStringView s, const QLocale& locale)
{
    return s.startsWith(u'-') || s.startsWith(u'+') || s.startsWith(locale.negativeSign()) ||
           s.startsWith(locale.positiveSign());
}

QString withoutSkippedBlanks(QString s)
{
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    return s;
}

// The number at the start of a text without blanks, as strtod reads it; one too large for a
// double reads as 0, as no number does.
double cLeadingNumber(const QString& compact)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(compact);
    if (!match.hasMatch())
        return 0;
    const double value = std::strtod(match.captured().toLatin1().constData(), nullptr);
    return std::isfinite(value) ? value : 0;
}

void checkLeadingNumber(const QString& text, const QLocale& locale)
{
    const double value = text::numberFromText(text, locale);
    if (!std::isfinite(value))
        fuzz::broken("the leading number is finite", locale, text);
    const QString compact = withoutSkippedBlanks(text);
    if (locale.decimalPoint() == QLatin1String(".") && text::isAscii(text) &&
        value != cLeadingNumber(compact))
        fuzz::broken("an ASCII text reads as the C library reads its leading number", locale,
                     text + QStringLiteral(": ") + QString::number(value, 'g', 17) + QStringLiteral(" and ") +
                         QString::number(cLeadingNumber(compact), 'g', 17));
    if (text::numberFromText(text + QLatin1Char('x'), locale) != value)
        fuzz::broken("a letter after the number ends it", locale, text);
    if (!compact.isEmpty() && !startsWithSign(compact, locale) &&
        text::numberFromText(QLatin1Char('-') + text, locale) != -value)
        fuzz::broken("a minus sign negates the leading number", locale, text);
}

bool hasSpaceOrGroupSeparator(const QString& text, const QLocale& locale)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return text.contains(locale.groupSeparator());
}

// Leaving the value box formats its amount; leaving it again must change nothing.
void checkFormattedAmountReadsBack(double amount, const QString& text, const QLocale& locale)
{
    const QString formatted = text::formatNumber(amount, u"#,##0.00", locale);
    const auto reread = text::numberFromLocaleText(formatted, locale);
    if (!reread || std::fabs(*reread - amount) > 0.005 + std::fabs(amount) * 1e-15)
        fuzz::broken("a formatted amount reads back as the rounded amount", locale,
                     text + QStringLiteral(" -> ") + formatted + QStringLiteral(" -> ") +
                         fuzz::shown(reread));
    if (text::formatNumber(*reread, u"#,##0.00", locale) != formatted)
        fuzz::broken("formatting a formatted amount again changes nothing", locale,
                     text + QStringLiteral(" -> ") + formatted);
}

void checkWholeNumber(const QString& text, const QLocale& locale)
{
    const auto whole = text::numberFromLocaleText(text, locale);
    if (whole && !std::isfinite(*whole))
        fuzz::broken("the whole-text number is finite", locale, text);
    if (text::numberFromLocaleText(QLatin1Char(' ') + text + QLatin1Char('\t'), locale) != whole)
        fuzz::broken("blanks around a number do not count", locale, text);
    if (!whole)
        return;
    if (!hasSpaceOrGroupSeparator(text, locale) && text::numberFromText(text, locale) != *whole)
        fuzz::broken("both readers read an ungrouped number alike", locale,
                     text + QStringLiteral(": ") + fuzz::shown(whole) + QStringLiteral(" and ") +
                         fuzz::shown(text::numberFromText(text, locale)));
    const QString trimmed = text.trimmed();
    if (!startsWithSign(trimmed, locale) &&
        text::numberFromLocaleText(QLatin1Char('-') + trimmed, locale) != -*whole)
        fuzz::broken("a minus sign negates the whole-text number", locale, text);
    checkFormattedAmountReadsBack(*whole, text, locale);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    for (const QLocale& locale : fuzz::locales()) {
        checkLeadingNumber(text, locale);
        checkWholeNumber(text, locale);
    }
    return 0;
}
