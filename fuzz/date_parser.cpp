// The lenient date reader on any text, in every locale of the run: a date it reads is a day the
// files can hold; blanks around the text and the letter case of an English text do not change
// it; a text without a year of three or four digits reads as a day of the hundred years two-digit
// years fall in; and the date the expiration box then shows (numeric, short and mm/dd/yyyy forms)
// reads back as the same day, so leaving the box again changes nothing.

#include "fuzz_checks.h"
#include "platform/date_text.h"
#include "platform/value_text.h"

namespace {

bool hasLongDigitRun(const QString& text)
{
    int run = 0;
    for (const QChar c : text) {
        run = c.isDigit() ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

void checkShownDateReadsBack(const QDate& date, const QString& shown, const QLocale& locale, const char* form,
                             const QString& text)
{
    const auto read = text::dateFromText(shown, locale, fuzz::today);
    if (read != date)
        fuzz::broken(form, locale,
                     QLatin1Char('"') + text + QStringLiteral("\" -> ") + date.toString(Qt::ISODate) +
                         QStringLiteral(" shown as \"") + shown + QStringLiteral("\" -> ") +
                         fuzz::shown(read));
}

void checkDateText(const QString& text, const QLocale& locale)
{
    const auto date = text::dateFromText(text, locale, fuzz::today);
    if (text::dateFromText(QStringLiteral("  ") + text + QLatin1Char('\t'), locale, fuzz::today) != date)
        fuzz::broken("blanks around a date do not count", locale, text);
    if (text::isAscii(text) && (text::dateFromText(text.toUpper(), locale, fuzz::today) != date ||
                                text::dateFromText(text.toLower(), locale, fuzz::today) != date))
        fuzz::broken("letter case does not count", locale, text);
    if (!date)
        return;
    if (!date->isValid() || date->year() < 1 || date->year() > 9999)
        fuzz::broken("a date read is one the files can hold", locale,
                     text + QStringLiteral(" -> ") + fuzz::shown(date));
    if (!hasLongDigitRun(text) && !fuzz::inCenturyWindow(date->year()))
        fuzz::broken("a year of one or two digits (or none) falls in the window", locale,
                     text + QStringLiteral(" -> ") + fuzz::shown(date));
    checkShownDateReadsBack(*date, text::numericDate(*date, locale), locale, "a numeric date reads back",
                            text);
    checkShownDateReadsBack(*date, text::shortDate(*date, locale), locale, "a short date reads back", text);
    checkShownDateReadsBack(*date, text::formatDate(*date, u"mm/dd/yyyy", locale), locale,
                            "a date in mm/dd/yyyy reads back", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    for (const QLocale& locale : fuzz::locales())
        checkDateText(text, locale);
    return 0;
}
