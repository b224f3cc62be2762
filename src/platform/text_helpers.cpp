#include "platform/text_helpers.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

namespace text {

namespace {

bool isSkippedBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The characters that separate the parts of a date the program reads.
bool isDateSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char(',');
}

// The separator of the locale's short date form, or a slash when the form uses one that dates
// are not read with (such as the direction marks of Arabic).
QChar dateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return isDateSeparator(c) ? c : QLatin1Char('/');
    }
    return QLatin1Char('/');
}

// The order of day, month and year in the locale's short date form, as a string such as "MDY".
QString dateOrder(const QLocale& locale)
{
    QString order;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const QChar part = c == QLatin1Char('d')   ? QLatin1Char('D')
                           : c == QLatin1Char('M') ? QLatin1Char('M')
                           : c == QLatin1Char('y') ? QLatin1Char('Y')
                                                   : QChar();
        if (!part.isNull() && !order.contains(part))
            order.append(part);
    }
    return order.size() == 3 ? order : QStringLiteral("MDY");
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

// A run of decimal digits from `i`, of any script, appended as ASCII digits; returns its length.
qsizetype takeDigits(QStringView s, qsizetype i, QString& number)
{
    const qsizetype start = i;
    for (; i < s.size() && s[i].isDigit(); ++i)
        number += QChar(u'0' + s[i].digitValue());
    return i - start;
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

std::optional<int> monthFromName(const QString& word, const QLocale& locale)
{
    auto normal = [](QString s) { return s.remove(QLatin1Char('.')).toCaseFolded(); };
    const QString wanted = normal(word);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale* loc : {&locale, &english}) {
        for (int month = 1; month <= 12; ++month) {
            for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                if (normal(loc->monthName(month, format)) == wanted ||
                    normal(loc->standaloneMonthName(month, format)) == wanted)
                    return month;
            }
        }
    }
    return std::nullopt;
}

struct DateToken
{
    QString text;
    bool isNumber = false;
};

// Digits of any script (the short dates of Arabic and Persian locales) read as their values, and
// the direction marks such dates hold beside their separators separate too.
std::optional<QList<DateToken>> tokenizeDate(QStringView text)
{
    QList<DateToken> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isDateSeparator(c) || c.category() == QChar::Other_Format) {
            ++i;
        } else if (c.isDigit()) {
            DateToken token{QString(), true};
            i += takeDigits(text, i, token.text);
            tokens.append(token);
        } else if (c.isLetter()) {
            DateToken token{QString(), false};
            while (i < text.size() && text[i].isLetter())
                token.text += text[i++];
            tokens.append(token);
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

int widenYear(const DateToken& token, const QDate& today)
{
    const int year = token.text.toInt();
    if (token.text.size() > 2)
        return year;
    const int windowStart = today.year() - 80;
    int widened = windowStart - windowStart % 100 + year;
    if (widened < windowStart)
        widened += 100;
    return widened;
}

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return date;
}

std::optional<QDate> dateWithMonthName(int month, const QList<DateToken>& numbers, const QDate& today)
{
    if (numbers.size() == 1) {
        const DateToken& n = numbers[0];
        if (n.text.size() == 4)
            return validDate(n.text.toInt(), month, 1);
        return validDate(today.year(), month, n.text.toInt());
    }
    if (numbers.size() != 2)
        return std::nullopt;
    const bool yearFirst = numbers[0].text.size() > 2 || numbers[0].text.toInt() > 31;
    const DateToken& year = yearFirst ? numbers[0] : numbers[1];
    const DateToken& day = yearFirst ? numbers[1] : numbers[0];
    return validDate(widenYear(year, today), month, day.text.toInt());
}

std::optional<QDate> dateFromNumbers(const QList<DateToken>& numbers, const QLocale& locale,
                                     const QDate& today)
{
    QString order = dateOrder(locale);
    if (numbers.size() == 3) {
        if (numbers[0].text.size() > 2)
            order = QStringLiteral("YMD");
        int year = 0, month = 0, day = 0;
        for (int i = 0; i < 3; ++i) {
            const QChar part = order[i];
            if (part == QLatin1Char('Y'))
                year = widenYear(numbers[i], today);
            else if (part == QLatin1Char('M'))
                month = numbers[i].text.toInt();
            else
                day = numbers[i].text.toInt();
        }
        return validDate(year, month, day);
    }
    if (numbers.size() == 2) {
        const bool monthFirst = order.indexOf(QLatin1Char('M')) < order.indexOf(QLatin1Char('D'));
        const int month = numbers[monthFirst ? 0 : 1].text.toInt();
        const int day = numbers[monthFirst ? 1 : 0].text.toInt();
        return validDate(today.year(), month, day);
    }
    return std::nullopt;
}

} // namespace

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

namespace {

struct DateField
{
    QChar kind; // 'y', 'm' or 'd'
    qsizetype width;
};

QString formattedField(const QDate& date, const DateField& field)
{
    if (field.kind == QLatin1Char('y'))
        return field.width >= 4 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                                : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
    const int part = field.kind == QLatin1Char('m') ? date.month() : date.day();
    return QStringLiteral("%1").arg(part, field.width >= 2 ? 2 : 1, 10, QLatin1Char('0'));
}

// Puts a format's day, month and year in the locale's order, so that 01/05 reads as the 5th of
// January wherever it is printed; a format without all three stays as it is.
void inLocaleOrder(QList<DateField>& fields, const QLocale& locale)
{
    QString kinds;
    for (const DateField& f : fields)
        kinds += f.kind;
    std::sort(kinds.begin(), kinds.end());
    if (kinds != QLatin1String("dmy"))
        return;
    const QString order = dateOrder(locale).toLower();
    std::stable_sort(fields.begin(), fields.end(), [&](const DateField& a, const DateField& b) {
        return order.indexOf(a.kind) < order.indexOf(b.kind);
    });
}

} // namespace

QString formatDate(const QDate& date, QStringView format, const QLocale& locale)
{
    const QChar separator = dateSeparator(locale);
    QList<DateField> fields;
    QStringList separators{QString()}; // the text before each field, and after the last
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        if (c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d')) {
            qsizetype n = 0;
            while (i + n < format.size() && format[i + n].toLower() == c)
                ++n;
            fields.append({c, n});
            separators.append(QString());
            i += n;
        } else {
            separators.last() += format[i] == QLatin1Char('/') ? separator : format[i];
            ++i;
        }
    }
    inLocaleOrder(fields, locale);
    QString result = separators.first();
    for (qsizetype f = 0; f < fields.size(); ++f)
        result += formattedField(date, fields[f]) + separators[f + 1];
    return result;
}

QString numericDate(const QDate& date, const QLocale& locale)
{
    QString order = dateOrder(locale);
    if (order.startsWith(QLatin1Char('Y')))
        order = QStringLiteral("YMD"); // a four-digit year first always reads as year, month, day
    QStringList parts;
    for (const QChar part : order) {
        if (part == QLatin1Char('Y'))
            parts.append(QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
        else
            parts.append(QStringLiteral("%1").arg(part == QLatin1Char('M') ? date.month() : date.day(), 2, 10,
                                                  QLatin1Char('0')));
    }
    return parts.join(dateSeparator(locale));
}

QString shortDate(const QDate& date, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString generalDate(const QDateTime& dateTime, const QLocale& locale)
{
    const QString date = shortDate(dateTime.date(), locale);
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(dateTime.time(), QLocale::ShortFormat);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

QString boundText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDate:
        return shortDate(value.toDate());
    case QMetaType::QDateTime:
        return generalDate(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

std::optional<QDate> dateFromText(QStringView text, const QLocale& locale, const QDate& today)
{
    const auto tokens = tokenizeDate(text.trimmed());
    if (!tokens || tokens->isEmpty())
        return std::nullopt;
    QList<DateToken> numbers;
    std::optional<int> month;
    for (const DateToken& token : *tokens) {
        if (token.isNumber) {
            if (token.text.size() > 4)
                return std::nullopt;
            numbers.append(token);
        } else {
            if (month)
                return std::nullopt;
            month = monthFromName(token.text, locale);
            if (!month)
                return std::nullopt;
        }
    }
    return month ? dateWithMonthName(*month, numbers, today) : dateFromNumbers(numbers, locale, today);
}

bool dayBeforeMonth(const QLocale& locale)
{
    const QString order = dateOrder(locale);
    return order.indexOf(QLatin1Char('D')) < order.indexOf(QLatin1Char('M'));
}

std::optional<DayMonthReadings> dayMonthReadings(QStringView text, const QDate& today)
{
    const auto tokens = tokenizeDate(text.trimmed());
    if (!tokens || tokens->size() < 2 || tokens->size() > 3)
        return std::nullopt;
    for (const DateToken& token : *tokens) {
        if (!token.isNumber || token.text.size() > 4)
            return std::nullopt;
    }
    const QList<DateToken>& numbers = *tokens;
    if (numbers[0].text.size() > 2)
        return std::nullopt;
    const int year = numbers.size() == 3 ? widenYear(numbers[2], today) : today.year();
    const int first = numbers[0].text.toInt();
    const int second = numbers[1].text.toInt();
    return DayMonthReadings{validDate(year, second, first), validDate(year, first, second)};
}

} // namespace text
