/*
 * Dates become text here by reading the locale's short date form for its part order and separator,
 * then laying out day, month and year to match. Reading goes the other way: the text is split into
 * runs of digits and runs of letters, a run of letters must be a month name, and the number of
 * digits in a run helps decide which number is the year. Both directions rest on the same order
 * and separator helpers, which is what lets written dates be read back. Nothing is kept between
 * calls, and the current day comes in as an argument, so a reading depends only on its text,
 * locale and `today`. Text that is no date gives an empty result, not an error.
 */
#include "platform/date_text.h"

#include "platform/number_text.h"

#include <QList>
#include <QStringList>

namespace text {

namespace {

// The characters that separate the parts of a date the program reads.
bool isDateSeparator(QChar c)
{
    // This set also limits what dateSeparator() may return, so a separator added to the output has
    // to be accepted here or written dates no longer read back.
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char(',');
}

// The separator of the locale's short date form, or a slash when the form uses one that dates
// are not read with (such as the direction marks of Arabic).
QChar dateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        // The first character that is neither a letter nor a quote decides, so a form such as "d.
        // M. yyyy" yields a bare dot without the blank after it.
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
        // Case matters: in Qt's date formats a capital M is the month, and a small m would be
        // minutes.
        const QChar part = c == QLatin1Char('d')   ? QLatin1Char('D')
                           : c == QLatin1Char('M') ? QLatin1Char('M')
                           : c == QLatin1Char('y') ? QLatin1Char('Y')
                                                   : QChar();
        // A repeated letter counts once, so "dd.MM.yy" gives "DMY".
        if (!part.isNull() && !order.contains(part))
            order.append(part);
    }
    // Callers index the result and look letters up in it unchecked, so it must always hold D, M
    // and Y once each; a form lacking one falls back as a whole.
    return order.size() == 3 ? order : QStringLiteral("MDY");
}

std::optional<int> monthFromName(const QString& word, const QLocale& locale)
{
    // Dots go because some locales abbreviate months with one, while a word from tokenizeDate()
    // holds letters only.
    auto normal = [](QString s) { return s.remove(QLatin1Char('.')).toCaseFolded(); };
    const QString wanted = normal(word);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The locale is tried before English, so a word that names a month in both takes the locale's
    // meaning.
    for (const QLocale* loc : {&locale, &english}) {
        for (int month = 1; month <= 12; ++month) {
            for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                // Some languages inflect a month name beside a day and use another form when it
                // stands alone; either is accepted.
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
    // Digits are kept as text because their number matters: "26" is widened to a full year, "0026"
    // is the year 26.
    QString text;
    bool isNumber = false;
};

// Digits of any script (the short dates of Arabic and Persian locales) read as their values, and
// the direction marks such dates hold beside their separators separate too.
std::optional<QList<DateToken>> tokenizeDate(QStringView text)
{
    // A change between digits and letters also ends a token, so "25Dec2026" gives three tokens
    // without separators. Blank text gives an empty list, not nullopt, so callers check the size
    // too.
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
            // One character of any other kind, such as the colon in "12:30", rejects the whole
            // text.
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
    // With `today` in 2026 the window starts at 1946 and the first guess is 1900 plus the year: 46
    // stays 1946, while 45 gives 1945, before the window, and moves to 2045.
    const int windowStart = today.year() - 80;
    int widened = windowStart - windowStart % 100 + year;
    if (widened < windowStart)
        widened += 100;
    return widened;
}

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate accepts negative years as years BCE, hence the separate check on the year.
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return date;
}

std::optional<QDate> dateWithMonthName(int month, const QList<DateToken>& numbers, const QDate& today)
{
    // A lone number is a year only with four digits; "Dec 98" is tried as day 98 and fails. A
    // month name without a number fails below.
    if (numbers.size() == 1) {
        const DateToken& n = numbers[0];
        if (n.text.size() == 4)
            return validDate(n.text.toInt(), month, 1);
        return validDate(today.year(), month, n.text.toInt());
    }
    if (numbers.size() != 2)
        return std::nullopt;
    // More than two digits or a value over 31 cannot be a day, so "98 Dec 25" begins with its
    // year, whereas "31 Dec 30" is the 31st in year 30, widened.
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
        // More than two leading digits override the locale, so 2026-12-25 reads alike everywhere.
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
        // Only the relative order of month and day counts here, wherever the locale puts the year.
        // "2/29" reads only when the current year is a leap year.
        const bool monthFirst = order.indexOf(QLatin1Char('M')) < order.indexOf(QLatin1Char('D'));
        const int month = numbers[monthFirst ? 0 : 1].text.toInt();
        const int day = numbers[monthFirst ? 1 : 0].text.toInt();
        return validDate(today.year(), month, day);
    }
    return std::nullopt;
}

struct DateField
{
    QChar kind; // 'y', 'm' or 'd'
    qsizetype width;
};

QString formattedField(const QDate& date, const DateField& field)
{
    // Any year width below four prints two digits, even a single "y".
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
    // Sorting the letters makes the test independent of their order; a format that repeats a
    // field, giving "ddmy" say, is left alone as well.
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
    // This list stays one longer than `fields`, which the loop that builds the result relies on.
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
    // Only the fields move, each with its width, while separators keep their places: in de_DE
    // "mm/dd/yy" prints 25 December 2026 as 25.12.26.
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
    // Without this test the replacement would double a year that already has four letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString generalDate(const QDateTime& dateTime, const QLocale& locale)
{
    const QString date = shortDate(dateTime.date(), locale);
    // Midnight counts as no time of day, so a moment at exactly 00:00 prints as its date alone.
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(dateTime.time(), QLocale::ShortFormat);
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
            // A run such as 20261225 is refused here, which also keeps the later conversions to
            // int in range.
            if (token.text.size() > 4)
                return std::nullopt;
            numbers.append(token);
        } else {
            // A second word, even another month, rejects the text, and so does a weekday or the
            // "th" of "25th".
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
    // Each reading is checked by itself: 24.12.26 fills only `dayFirst`, 05/06 fills both, and
    // 13/13 returns a value with both empty, so callers test the members too.
    return DayMonthReadings{validDate(year, second, first), validDate(year, first, second)};
}

} // namespace text
