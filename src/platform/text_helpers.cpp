#include "platform/text_helpers.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>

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

// `s` without the group separators of its integer part when every group after one has three
// digits; otherwise empty.
QString withoutGroupSeparators(const QString& s, const QLocale& locale)
{
    const QString separator = locale.groupSeparator();
    const QString integerPart = s.section(locale.decimalPoint(), 0, 0);
    const QStringList groups = integerPart.split(separator);
    if (groups.size() < 2)
        return {};
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return {};
    }
    return groups.join(QString()) + s.mid(integerPart.size());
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

std::optional<QList<DateToken>> tokenizeDate(QStringView text)
{
    QList<DateToken> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isDateSeparator(c)) {
            ++i;
        } else if (c.isDigit()) {
            DateToken token{QString(), true};
            while (i < text.size() && text[i].isDigit())
                token.text += text[i++];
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
    // A text without the locale's decimal point that holds a period (a default such as ".50", a
    // value written in another locale) reads the period as the decimal point.
    const QString decimalPoint =
        text.contains(locale.decimalPoint()) ? locale.decimalPoint() : QStringLiteral(".");
    QString compact;
    for (const QChar c : text) {
        if (!isSkippedBlank(c))
            compact += c;
    }
    qsizetype i = 0;
    QString number;
    auto takeDigits = [&] {
        const qsizetype start = i;
        while (i < compact.size() && compact[i].isDigit() && compact[i].unicode() < 128)
            number += compact[i++];
        return i > start;
    };
    if (i < compact.size() && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-')))
        number += compact[i++];
    bool anyDigits = takeDigits();
    if (QStringView(compact).mid(i).startsWith(decimalPoint)) {
        number += QLatin1Char('.');
        i += decimalPoint.size();
        anyDigits = takeDigits() || anyDigits;
    }
    if (!anyDigits)
        return 0;
    if (i < compact.size() && (compact[i] == QLatin1Char('e') || compact[i] == QLatin1Char('E'))) {
        const qsizetype mark = i;
        const qsizetype lengthBefore = number.size();
        number += QLatin1Char('e');
        ++i;
        if (i < compact.size() && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-')))
            number += compact[i++];
        if (!takeDigits()) {
            number.truncate(lengthBefore);
            i = mark;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0;
}

std::optional<double> numberFromLocaleText(QStringView text, const QLocale& locale)
{
    const QString s = text.trimmed().toString();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(s, &ok);
    if (!ok)
        value = QLocale::c().toDouble(s, &ok);
    if (!ok) {
        // Qt refuses some well-grouped numbers of locales that leave four digits ungrouped.
        const QString ungrouped = withoutGroupSeparators(s, locale);
        if (!ungrouped.isEmpty())
            value = locale.toDouble(ungrouped, &ok);
    }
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

} // namespace text
