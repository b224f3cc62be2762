// The formatter with every format the program writes amounts, counts and dates in, in every
// locale of the run. The input is a number in C notation ("0.145", "-2.675", "1e300", "inf") or an
// ISO date ("2027-01-31"); a whole number also stands for an amount in ten-thousandths, as the
// files keep amounts, and for a day number. Each text written reads back: an amount as the
// amount rounded half away from zero, a date as the same day (a two-digit year as the same day
// of the same year of its century, the same day itself within the hundred years it reads in).

#include "fuzz_checks.h"
#include "platform/date_text.h"
#include "platform/number_text.h"

#include <cmath>
#include <cstdlib>

namespace {

struct NumberFormat
{
    const char16_t* format;
    int decimals;
};

// Every number format the program passes to the formatter.
constexpr NumberFormat numberFormats[] = {{u"#,##0.00", 2},   {u"##0.00", 2},  {u"$#,###0.00", 2},
                                          {u"$##,##0.00", 2}, {u"$##0.00", 2}, {u"00", 0},
                                          {u"###", 0}};

// What a formatted number reads as, its currency sign left out; an empty text (a count of
// nothing in "###") is 0.
std::optional<double> readBack(QString formatted, const QLocale& locale)
{
    formatted.remove(QLatin1Char('$'));
    if (formatted.isEmpty())
        return 0.0;
    return text::numberFromLocaleText(formatted, locale);
}

QString described(double value, QStringView format, const QString& formatted)
{
    return QString::number(value, 'g', 17) + QStringLiteral(" in \"") + format.toString() +
           QStringLiteral("\" -> \"") + formatted + QLatin1Char('"');
}

void checkNumber(double value)
{
    for (const NumberFormat& f : numberFormats) {
        for (const QLocale& locale : fuzz::locales()) {
            const QString formatted = text::formatNumber(value, f.format, locale);
            if (!std::isfinite(value)) {
                if (!formatted.isEmpty())
                    fuzz::broken("a value that is not finite gives an empty text", locale,
                                 described(value, f.format, formatted));
                continue;
            }
            const auto reread = readBack(formatted, locale);
            const double halfUnit = 0.5 * std::pow(10.0, -f.decimals);
            if (!reread || std::fabs(*reread - value) > halfUnit * (1 + 1e-9) + std::fabs(value) * 1e-15)
                fuzz::broken("a formatted number reads back as the rounded number", locale,
                             described(value, f.format, formatted) + QStringLiteral(" -> ") +
                                 fuzz::shown(reread));
            if (text::formatNumber(*reread, f.format, locale) != formatted)
                fuzz::broken("formatting what a formatted number reads as gives the same text", locale,
                             described(value, f.format, formatted));
        }
    }
}

// An amount kept in ten-thousandths, rounded in whole numbers: a half goes away from zero.
void checkTenThousandths(qlonglong amount)
{
    const qlonglong sign = amount < 0 ? -1 : 1;
    const qlonglong magnitude = std::llabs(amount);
    for (const NumberFormat& f : numberFormats) {
        const qlonglong unit = f.decimals == 2 ? 100 : 10000;
        const qlonglong expected = sign * ((magnitude + unit / 2) / unit);
        for (const QLocale& locale : fuzz::locales()) {
            const QString formatted = text::formatNumber(amount / 10000.0, f.format, locale);
            const auto reread = readBack(formatted, locale);
            if (!reread || std::llround(*reread * (10000 / unit)) != expected)
                fuzz::broken("an amount in ten-thousandths reads back rounded half away from zero", locale,
                             described(amount / 10000.0, f.format, formatted) + QStringLiteral(" -> ") +
                                 fuzz::shown(reread));
        }
    }
}

void checkDateReadsBack(const QDate& date, const QString& written, const QLocale& locale, const char* form)
{
    const auto read = text::dateFromText(written, locale, fuzz::today);
    if (read != date)
        fuzz::broken(form, locale,
                     date.toString(Qt::ISODate) + QStringLiteral(" -> \"") + written +
                         QStringLiteral("\" -> ") + fuzz::shown(read));
}

void checkDate(const QDate& date)
{
    for (const QLocale& locale : fuzz::locales()) {
        checkDateReadsBack(date, text::numericDate(date, locale), locale, "a numeric date reads back");
        checkDateReadsBack(date, text::shortDate(date, locale), locale, "a short date reads back");
        checkDateReadsBack(date, text::formatDate(date, u"mm/dd/yyyy", locale), locale,
                           "a date in mm/dd/yyyy reads back");
        const QString twoDigits = text::formatDate(date, u"mm/dd/yy", locale);
        const auto read = text::dateFromText(twoDigits, locale, fuzz::today);
        const bool sameDayOfCentury = read && read->month() == date.month() && read->day() == date.day() &&
                                      read->year() % 100 == date.year() % 100;
        if (!sameDayOfCentury || (fuzz::inCenturyWindow(date.year()) && read != date))
            fuzz::broken("a date in mm/dd/yy reads back in its century's window", locale,
                         date.toString(Qt::ISODate) + QStringLiteral(" -> \"") + twoDigits +
                             QStringLiteral("\" -> ") + fuzz::shown(read));
    }
}

// The days the files hold: years 1 to 9999.
bool isStorableDate(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::textOf(data, size).trimmed();
    const QDate isoDate = QDate::fromString(input, Qt::ISODate);
    if (isStorableDate(isoDate)) {
        checkDate(isoDate);
        return 0;
    }
    bool isNumber = false;
    const double value = QLocale::c().toDouble(input, &isNumber);
    if (!isNumber)
        return 0;
    checkNumber(value);
    bool isWhole = false;
    const qlonglong whole = input.toLongLong(&isWhole);
    constexpr qlonglong exactLimit = 1'000'000'000'000'000; // 15 digits: n / 10000.0 prints as n
    if (isWhole && whole > -exactLimit && whole < exactLimit)
        checkTenThousandths(whole);
    if (const QDate day = QDate::fromJulianDay(whole); isWhole && isStorableDate(day))
        checkDate(day);
    return 0;
}
