#include "platform/number_text.h"

#include <cmath>
#include <utility>

namespace text {

namespace {

bool isSkippedBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Digits with the locale's group separators. Some locales leave a number of four digits
// ungrouped (1000 but 10 000), and read a grouped one as malformed.
QString groupedDigits(const QString& digits, const QLocale& locale)
{
    const bool groupsFourDigits = locale.toString(1000).size() > 4;
    if (digits.size() == 4 && !groupsFourDigits)
        return digits;
    const QString groupSeparator = locale.groupSeparator();
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += digits[i];
    }
    return grouped;
}

bool hasNonZeroDigit(const QString& digits)
{
    return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

// Adds one to the last digit of a string of decimal digits, carrying as far as needed.
QString incremented(QString digits)
{
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == QLatin1Char('9'))
        digits[i--] = QLatin1Char('0');
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

struct RoundedDigits
{
    QString integerPart;
    QString decimalPart; // exactly the number of decimals asked for
};

// A finite magnitude as decimal digits, rounded half away from zero to `decimals` places. The
// rounding works on the shortest decimal form of the double, the number it was written as, so
// 0.145 rounds up although its binary value lies just below.
RoundedDigits roundedDigits(double magnitude, int decimals)
{
    const QString shortest = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const QString integerPart = shortest.section(QLatin1Char('.'), 0, 0);
    const QString decimalPart = shortest.section(QLatin1Char('.'), 1, 1);
    QString kept = integerPart + decimalPart.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (decimalPart.size() > decimals && decimalPart[decimals] >= QLatin1Char('5'))
        kept = incremented(kept);
    return {kept.left(kept.size() - decimals), kept.right(decimals)};
}

// The length of the group separator that stands at `i`, or 0. Where the locale groups with a
// space of its own (a no-break or a narrow no-break space), a plain blank groups as well.
qsizetype groupSeparatorAt(QStringView s, qsizetype i, const QString& separator)
{
    if (separator.isEmpty() || i >= s.size())
        return 0;
    if (s.mid(i).startsWith(separator))
        return separator.size();
    return separator.size() == 1 && separator[0].isSpace() && s[i].isSpace() ? 1 : 0;
}

// The length of a sign at the start of `s` (ASCII or the locale's), and whether it is a minus.
std::pair<qsizetype, bool> signAt(QStringView s, const QLocale& locale)
{
    for (const bool minus : {true, false}) {
        const QString ofLocale = minus ? locale.negativeSign() : locale.positiveSign();
        if (s.startsWith(minus ? u'-' : u'+'))
            return {1, minus};
        if (!ofLocale.isEmpty() && s.startsWith(ofLocale))
            return {ofLocale.size(), minus};
    }
    return {0, false};
}

struct Groups
{
    QString digits;     // the digits after the separators
    qsizetype end = 0;  // where the last group ends
    bool group = false; // whether the separators group
};

// The separators and digits that follow the leading digits, which end at `i`. They group only
// when all of them do: 1 to 3 leading digits that do not begin with 0, each separator followed
// by exactly three digits.
Groups groupsAfter(QStringView s, qsizetype i, const QString& leadingDigits, const QString& separator)
{
    Groups groups{QString(), i, false};
    bool allOfThree = true;
    for (qsizetype sep; (sep = groupSeparatorAt(s, groups.end, separator)) > 0;) {
        const qsizetype length = takeDigits(s, groups.end + sep, groups.digits);
        if (length == 0)
            break;
        allOfThree = allOfThree && length == 3;
        groups.end += sep + length;
    }
    groups.group = groups.end > i && allOfThree && leadingDigits.size() <= 3 &&
                   leadingDigits.front() != QLatin1Char('0');
    return groups;
}

// The length of the decimal point at the start of `rest`, or 0. Where the locale's decimal point
// is not a period, a period that does not group is one, unless `s` holds the locale's own.
qsizetype decimalPointAt(QStringView rest, QStringView s, const QLocale& locale, bool periodGroups)
{
    const QString decimalPoint = locale.decimalPoint();
    if (rest.startsWith(decimalPoint))
        return decimalPoint.size();
    const bool periodIsPoint =
        decimalPoint != QLatin1String(".") && !periodGroups && !s.contains(decimalPoint);
    return periodIsPoint && rest.startsWith(u'.') ? 1 : 0;
}

// An exponent ("e" or "E", an optional sign, digits) at `i`, appended to `number`; returns its
// length, 0 when there is none.
qsizetype takeExponent(QStringView s, qsizetype i, QString& number)
{
    if (i >= s.size() || (s[i] != QLatin1Char('e') && s[i] != QLatin1Char('E')))
        return 0;
    qsizetype j = i + 1;
    QString exponent = QStringLiteral("e");
    if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
        exponent += s[j++];
    const qsizetype digits = takeDigits(s, j, exponent);
    if (digits == 0)
        return 0;
    number += exponent;
    return j + digits - i;
}

struct LeadingNumber
{
    QString plain;        // sign, digits, '.', decimals, exponent, as QLocale::c() reads them
    qsizetype length = 0; // the characters of the text it was read from
    bool hasDigits = false;
};

// The number at the start of `s`, read by the one rule for separators (see numberFromText).
// With `takeGroups`, separators that group belong to the number; otherwise they end it.
LeadingNumber leadingNumber(QStringView s, const QLocale& locale, bool takeGroups)
{
    LeadingNumber n;
    const auto [signLength, minus] = signAt(s, locale);
    if (minus)
        n.plain += QLatin1Char('-');
    qsizetype i = signLength;

    QString integerDigits;
    i += takeDigits(s, i, integerDigits);
    n.hasDigits = !integerDigits.isEmpty();
    const QString groupSeparator = locale.groupSeparator();
    const Groups groups = n.hasDigits ? groupsAfter(s, i, integerDigits, groupSeparator) : Groups{};
    if (groups.group && takeGroups) {
        integerDigits += groups.digits;
        i = groups.end;
    }
    n.plain += integerDigits;

    const bool periodGroups = groups.group && groupSeparator == QLatin1String(".");
    if (const qsizetype point = decimalPointAt(s.mid(i), s, locale, periodGroups)) {
        QString decimals;
        const qsizetype length = takeDigits(s, i + point, decimals);
        if (n.hasDigits || length > 0) {
            n.plain += QLatin1Char('.') + decimals;
            i += point + length;
            n.hasDigits = true;
        }
    }
    if (!n.hasDigits)
        return {};
    n.length = i + takeExponent(s, i, n.plain);
    return n;
}

struct NumberFormat
{
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

NumberFormat parseNumberFormat(QStringView format)
{
    NumberFormat f;
    qsizetype i = 0;
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    while (i < format.size() && !isPlaceholder(format[i]))
        f.prefix += format[i++];
    bool inDecimals = false;
    for (; i < format.size() && isPlaceholder(format[i]); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('.')) {
            inDecimals = true;
        } else if (c == QLatin1Char(',')) {
            f.grouping = f.grouping || !inDecimals;
        } else if (inDecimals) {
            ++f.maxDecimals;
            if (c == QLatin1Char('0'))
                f.minDecimals = f.maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++f.minIntegerDigits;
        }
    }
    f.suffix = format.mid(i).toString();
    return f;
}

} // namespace

qsizetype takeDigits(QStringView s, qsizetype i, QString& number)
{
    const qsizetype start = i;
    for (; i < s.size() && s[i].isDigit(); ++i)
        number += QChar(u'0' + s[i].digitValue());
    return i - start;
}

double numberFromText(QStringView text, const QLocale& locale)
{
    QString compact;
    for (const QChar c : text) {
        if (!isSkippedBlank(c))
            compact += c;
    }
    const LeadingNumber n = leadingNumber(compact, locale, false);
    bool ok = false;
    const double value = n.hasDigits ? QLocale::c().toDouble(n.plain, &ok) : 0;
    return ok ? value : 0;
}

std::optional<double> numberFromLocaleText(QStringView text, const QLocale& locale)
{
    const QStringView s = text.trimmed();
    const LeadingNumber n = leadingNumber(s, locale, true);
    if (!n.hasDigits || n.length != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(n.plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatNumber(double value, QStringView format, const QLocale& locale)
{
    if (!std::isfinite(value))
        return {};
    const NumberFormat f = parseNumberFormat(format);
    auto [integerPart, decimalPart] = roundedDigits(std::fabs(value), f.maxDecimals);
    const bool negative = value < 0 && (hasNonZeroDigit(integerPart) || hasNonZeroDigit(decimalPart));
    while (decimalPart.size() > f.minDecimals && decimalPart.endsWith(QLatin1Char('0')))
        decimalPart.chop(1);
    if (integerPart == QLatin1String("0") && f.minIntegerDigits == 0)
        integerPart.clear();
    while (integerPart.size() < f.minIntegerDigits)
        integerPart.prepend(QLatin1Char('0'));
    if (f.grouping)
        integerPart = groupedDigits(integerPart, locale);

    QString result = f.prefix + integerPart;
    if (!decimalPart.isEmpty())
        result += locale.decimalPoint() + decimalPart;
    result += f.suffix;
    return negative ? QLatin1Char('-') + result : result;
}

} // namespace text
