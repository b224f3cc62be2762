/*
 * Runs the number, date, count and help-page text helpers against tables of inputs and expected
 * results. QtTest calls a slot ending in _data first, then the slot of the same name once per row,
 * and QFETCH picks up that row's columns by name and type. Locales are passed in explicitly, and
 * tests that need a current day pass 20 December 2026, so the results depend neither on the
 * machine's settings nor on its clock. Several tests format a value and read it back, which ties
 * the writing helpers to the reading ones. Only the counted-text test needs an application object,
 * and it makes its own.
 */
#include "platform/counted_text.h"
#include "platform/date_text.h"
#include "platform/help_text.h"
#include "platform/number_text.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>
#include <limits>

using namespace text;

namespace {

// A translation into German of the coupon count, with its two forms, as a .qm file would give it.
class CouponsInGerman : public QTranslator
{
public:
    // No .qm file is loaded here, so the base class would report itself as empty and
    // installTranslator would return false, failing the QVERIFY in countedText.
    bool isEmpty() const override { return false; }
    // Gives back a form with %n still in it; Qt puts the number in afterwards. A null string tells
    // Qt that this translator has no entry, and the lookup goes on to the source text.
    QString translate(const char*, const char* sourceText, const char*, int n) const override
    {
        // The key is the plural English form, so countedText has to look its texts up by the
        // second of the two it is given. Wrapping the pointer in QByteArray compares the
        // characters rather than the addresses.
        if (QByteArray(sourceText) != "%n coupons")
            return {};
        return n == 1 ? QStringLiteral("%n Gutschein") : QStringLiteral("%n Gutscheine");
    }
};

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end, and QtTest finds the tests through
// the private slots. Slots share their names with the helpers, so calls inside the class carry
// text:: or ::, since the bare name would find the slot, which takes no arguments.
class TestTextHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader takes the number at the start of the text and stops at the first character that
    // cannot continue it; what follows is ignored, not an error. Without a number the result is 0,
    // so a caller cannot tell "abc" from "0.0" by the value alone.
    void numberFromText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading blanks") << "  12" << 12.0;
        QTest::newRow("blanks inside") << "1 2 3" << 123.0;
        // Tabs and line feeds are skipped like blanks, even between digits, so this reads 12. A
        // carriage return is not: "1\r2" in the last row gives 1.
        QTest::newRow("tab and line feed") << "\t1\n2" << 12.0;
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("plus") << "+5" << 5.0;
        QTest::newRow("sign then blank") << "- 5" << -5.0;
        QTest::newRow("leading period") << ".5" << 0.5;
        QTest::newRow("quarter") << "0.25" << 0.25;
        QTest::newRow("second period ends") << "1.2.3" << 1.2;
        // Without a locale a comma is neither decimal point nor group separator, so reading stops
        // after the 1 and the 200 is lost.
        QTest::newRow("comma ends") << "1,200.00" << 1.0;
        QTest::newRow("currency sign first") << "$1.50" << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative exponent") << "1.5E-2" << 0.015;
        QTest::newRow("blanks in exponent") << "1 e 2" << 100.0;
        // An exponent mark counts only when digits follow it, after an optional sign. Here and in
        // "1e+x" the mark is dropped and the 1 before it stands, whereas "1 e 2" skips its blanks
        // and gives 100.
        QTest::newRow("bare exponent mark") << "1e" << 1.0;
        QTest::newRow("exponent sign only") << "1e+x" << 1.0;
        QTest::newRow("letters end") << "12abc" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("period only") << "." << 0.0;
        QTest::newRow("zero") << "0.0" << 0.0;
        QTest::newRow("carriage return ends") << "1\r2" << 1.0;
    }

    void numberFromText()
    {
        QFETCH(QString, input);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a small relative difference, so 0.015 need not match to the
        // last bit. Where 0 is expected that tolerance shrinks to nothing, and only a zero passes.
        QCOMPARE(text::numberFromText(input), expected);
    }

    void numberFromTextInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("US comma ends") << "en_US"
                                       << "0,25" << 0.0;
        QTest::newRow("German quarter") << "de_DE"
                                        << "0,25" << 0.25;
        // The period stands after one digit and before exactly three, so it is a group separator,
        // and this reader stops there with 1. "0.40" below has no such group, so its period counts
        // as the decimal point.
        QTest::newRow("German group separator ends") << "de_DE"
                                                     << "1.200,00" << 1.0;
        QTest::newRow("German second comma ends") << "de_DE"
                                                  << "1,2,3" << 1.2;
        // The narrow no-break space U+202F ends the number, although an ordinary blank in the same
        // place would be skipped.
        QTest::newRow("French group separator ends") << "fr_FR" << QStringLiteral("1\u202F200,50") << 1.0;
        QTest::newRow("Japanese quarter") << "ja_JP"
                                          << "0.25" << 0.25;
        // A limit written with a period (the defaults, a setting stored in another locale) keeps
        // its value where the comma is the decimal point.
        QTest::newRow("German, period and no comma") << "de_DE"
                                                     << ".50" << 0.5;
        QTest::newRow("German, stored elsewhere") << "de_DE"
                                                  << "0.40" << 0.4;
    }

    void numberFromTextInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(double, expected);
        QCOMPARE(text::numberFromText(input, QLocale(locale)), expected);
    }

    // One rule for periods, commas and spaces, read alike by the leading-number reader (the
    // checks, the search) and the whole-text reader (the formatting of boxes, the stored amount).
    void separatorsReadAlikeInEveryLocale_data()
    {
        // Each row holds one input with both results: leading is what numberFromText takes from
        // the front, whole is what numberFromLocaleText makes of the complete text. The leading
        // reader stops at a valid group separator, while the whole-text reader uses it or refuses
        // the text.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("leading");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("whole");
        // Splits the optional into a flag and a plain double, since the table has a column for
        // each. For a refused text the 0 in the last column is only a filler that the test does
        // not look at.
        auto row = [](const char* name, const char* locale, const QString& input, double leading,
                      std::optional<double> whole) {
            QTest::newRow(name) << QString::fromLatin1(locale) << input << leading << whole.has_value()
                                << whole.value_or(0);
        };
        const std::optional<double> none;
        // A lone 0 cannot start a grouped number, so the period is read as a decimal point even in
        // German, and both readers give 0.125.
        row("German, lone 0 groups nothing", "de_DE", "0.125", 0.125, 0.125);
        // Same shape as the row above but with a leading 2: the period now groups three digits.
        // The whole text is 2675, and the leading reader stops at 2.
        row("German, a group of three", "de_DE", "2.675", 2, 2675);
        row("German, two decimals", "de_DE", "2.67", 2.67, 2.67);
        row("German, quarter with a period", "de_DE", "0.25", 0.25, 0.25);
        row("German, default limit", "de_DE", ".50", 0.5, 0.5);
        row("German, millions", "de_DE", "1.234.567", 1, 1234567);
        // The last group has two digits, so the periods do not group. The leading reader takes the
        // first as a decimal point, reads 1.234 and stops at the second; the whole-text reader
        // finds two decimal points and refuses.
        row("German, groups not all of three", "de_DE", "1.234.56", 1.234, none);
        // A first group has at most three digits, so after four the period can only be a decimal
        // point.
        row("German, four leading digits", "de_DE", "1234.567", 1234.567, 1234.567);
        row("German, leading zero", "de_DE", "012.345", 12.345, 12.345);
        row("German, grouped with decimals", "de_DE", "1.200,50", 1, 1200.5);
        // The comma is present and is the decimal point, so the period cannot be one, and after a
        // lone 0 it cannot group either. The leading reader stops at 0 and the whole text is
        // refused.
        row("German, comma and a period that groups nothing", "de_DE", "0.125,5", 0, none);
        row("German, comma", "de_DE", "0,125", 0.125, 0.125);
        row("French, period", "fr_FR", "0.125", 0.125, 0.125);
        // The period is not the French group separator, so three digits after it do not turn 2.675
        // into 2675 as they do in German.
        row("French, period groups nothing", "fr_FR", "2.675", 2.675, 2.675);
        row("French, narrow space groups", "fr_FR", QStringLiteral("1\u202F200,5"), 1, 1200.5);
        row("French, blank groups", "fr_FR", "1 200,5", 1200.5, 1200.5);
        // The two readers part here: the leading one skips any blank and reads 120.5, while the
        // whole-text one takes the blank for a group separator and refuses the two digits after
        // it.
        row("French, blank groups nothing", "fr_FR", "1 20,5", 120.5, none);
        // In a locale whose decimal point is the period, a comma that groups nothing has no second
        // meaning. The German rule that lets a period stand in for the comma has no mirror image
        // here.
        row("US, lone 0 groups nothing", "en_US", "0,125", 0, none);
        row("US, a group of three", "en_US", "2,675", 2, 2675);
        row("US, period", "en_US", "2.675", 2.675, 2.675);
        row("US, groups and decimals", "en_US", "1,234,567.5", 1, 1234567.5);
        row("US, group of two", "en_US", "1,23", 1, none);
        row("British, lone 0 groups nothing", "en_GB", "0,125", 0, none);
        row("British, grouped", "en_GB", "1,200.50", 1, 1200.5);
        row("Japanese, lone 0 groups nothing", "ja_JP", "0,125", 0, none);
        row("Japanese, a group of three", "ja_JP", "2,675", 2, 2675);
        row("Japanese, full-width digits", "ja_JP", QStringLiteral("\uFF11\uFF12.5"), 12.5, 12.5);
    }

    void separatorsReadAlikeInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(double, leading);
        QFETCH(bool, isNumber);
        QFETCH(double, whole);
        const QLocale loc(locale);
        QCOMPARE(text::numberFromText(input, loc), leading);
        // Comparing optionals checks both whether the text was accepted and its value. Unlike the
        // plain double comparison above, this one uses ==, so the parsed value must equal the
        // expected double exactly.
        QCOMPARE(text::numberFromLocaleText(input, loc), isNumber ? std::optional(whole) : std::nullopt);
    }

    // The pattern decides on grouping, decimals, padding and a leading currency sign; the locale
    // supplies the separators actually written. A 0 forces a digit, a # does not.
    void formatNumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quarter") << "en_US" << 0.25 << "#,##0.00"
                                 << "0.25";
        QTest::newRow("twelve hundred") << "en_US" << 1200.0 << "#,##0.00"
                                        << "1,200.00";
        QTest::newRow("millions") << "en_US" << 1234567.891 << "#,##0.00"
                                  << "1,234,567.89";
        // Halves round away from zero: 0.125 gives 0.13 here, and -2.675 gives -2.68 further down,
        // not -2.67.
        QTest::newRow("half rounds up") << "en_US" << 0.125 << "#,##0.00"
                                        << "0.13";
        QTest::newRow("no grouping") << "en_US" << 1200.0 << "##0.00"
                                     << "1200.00";
        QTest::newRow("half") << "en_US" << 0.5 << "##0.00"
                              << "0.50";
        QTest::newRow("value column") << "en_US" << 0.55 << "$#,###0.00"
                                      << "$0.55";
        QTest::newRow("largest value") << "en_US" << 999999.99 << "$#,###0.00"
                                       << "$999,999.99";
        QTest::newRow("savings") << "en_US" << 2.4 << "$##,##0.00"
                                 << "$2.40";
        QTest::newRow("purge value") << "en_US" << 0.5 << "$##0.00"
                                     << "$0.50";
        // The minus sign goes before the currency sign, not between it and the digits.
        QTest::newRow("negative amount") << "en_US" << -1.5 << "$#,###0.00"
                                         << "-$1.50";
        QTest::newRow("quantity") << "en_US" << 2.0 << "00"
                                  << "02";
        // "00" sets a minimum width only: 2 is padded to 02, but 100 keeps its three digits.
        QTest::newRow("wide quantity") << "en_US" << 100.0 << "00"
                                       << "100";
        QTest::newRow("count") << "en_US" << 12.0 << "###"
                               << "12";
        // With no 0 in the pattern no digit is forced, so zero comes out as an empty text rather
        // than "0".
        QTest::newRow("count of zero") << "en_US" << 0.0 << "###"
                                       << "";
        QTest::newRow("British") << "en_GB" << 1200.0 << "#,##0.00"
                                 << "1,200.00";
        QTest::newRow("German") << "de_DE" << 1200.5 << "#,##0.00"
                                << "1.200,50";
        // The $ is copied from the pattern and is not replaced by the locale's own currency; only
        // the decimal point changes.
        QTest::newRow("German currency") << "de_DE" << 0.5 << "$##0.00"
                                         << "$0,50";
        // Polish starts grouping at five digits, so 1200.5 stays ungrouped although the pattern
        // asks for grouping; the next row, with 12345.5, gets its no-break space.
        QTest::newRow("Polish four digits") << "pl_PL" << 1200.5 << "#,##0.00"
                                            << "1200,50";
        QTest::newRow("Polish five digits")
            << "pl_PL" << 12345.5 << "#,##0.00" << QStringLiteral("12\u00A0345,50");
        // The double nearest to 0.145 lies slightly below it, so rounding the binary value would
        // give 0.14. The result has to follow the decimal digits as written; 1.005 and -2.675
        // below are the same case.
        QTest::newRow("half of a cent") << "en_US" << 0.145 << "#,##0.00"
                                        << "0.15";
        QTest::newRow("half above a whole") << "en_US" << 1.005 << "#,##0.00"
                                            << "1.01";
        QTest::newRow("negative half") << "en_US" << -2.675 << "#,##0.00"
                                       << "-2.68";
        QTest::newRow("ten-thousandths") << "en_US" << 10050 / 10000.0 << "$#,###0.00"
                                         << "$1.01";
        // Guards the other side of the half: whatever makes 0.145 round up must not lift 0.1449 as
        // well.
        QTest::newRow("below a half") << "en_US" << 0.1449 << "#,##0.00"
                                      << "0.14";
        // Rounding carries through the nines into a fourth digit, so grouping has to be applied
        // after rounding for the separator to appear.
        QTest::newRow("rounds up to a whole") << "en_US" << 999.995 << "#,##0.00"
                                              << "1,000.00";
    }

    void formatNumber()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(text::formatNumber(value, format, QLocale(locale)), expected);
    }

    // The largest double has 309 digits before the decimal point, far beyond any 64-bit integer,
    // so this catches a formatter or reader with a limit on length or range. The text must read
    // back to the very same double.
    void largestNumberReadsBack()
    {
        const QLocale locale(QStringLiteral("en_US"));
        const double largest = std::numeric_limits<double>::max();
        const QString written = text::formatNumber(largest, u"#,##0.00", locale);
        QVERIFY2(written.endsWith(QLatin1String(".00")), qPrintable(written));
        QCOMPARE(text::numberFromLocaleText(written, locale), std::optional<double>(largest));
    }

    // From the pattern comes the width of the year; the order of the parts and the separator come
    // from the locale. That is why the same mm/dd pattern gives 05/01/2026 for 5 January in
    // British English.
    void formatDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-digit year") << "en_US" << QDate(1998, 4, 30) << "mm/dd/yy"
                                        << "04/30/98";
        QTest::newRow("four-digit year") << "en_US" << QDate(1998, 4, 30) << "mm/dd/yyyy"
                                         << "04/30/1998";
        QTest::newRow("far future") << "en_US" << QDate(2999, 12, 31) << "mm/dd/yyyy"
                                    << "12/31/2999";
        QTest::newRow("British order") << "en_GB" << QDate(2026, 1, 5) << "mm/dd/yyyy"
                                       << "05/01/2026";
        // Two digits drop the century: 2999 is written as 99, which dateFromText would read as
        // 1999.
        QTest::newRow("German order and separator") << "de_DE" << QDate(2999, 12, 31) << "mm/dd/yy"
                                                    << "31.12.99";
        QTest::newRow("Japanese order") << "ja_JP" << QDate(2027, 1, 5) << "mm/dd/yy"
                                        << "27/01/05";
    }

    void formatDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(text::formatDate(date, format, QLocale(locale)), expected);
    }

    // The form is fixed at two digits for day and month and four for the year, with order and
    // separator taken from the locale.
    void numericDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("US") << "en_US" << QDate(2027, 1, 5) << "01/05/2027";
        QTest::newRow("British") << "en_GB" << QDate(2027, 1, 5) << "05/01/2027";
        QTest::newRow("German") << "de_DE" << QDate(2027, 1, 5) << "05.01.2027";
        QTest::newRow("Japanese") << "ja_JP" << QDate(2027, 1, 5) << "2027/01/05";
        QTest::newRow("Hungarian") << "hu_HU" << QDate(2027, 1, 5) << "2027.01.05";
        QTest::newRow("Dutch") << "nl_NL" << QDate(2999, 12, 31) << "31-12-2999";
        // Western digits and plain slashes are expected, although the locale's own short date has
        // Arabic digits and direction marks.
        QTest::newRow("Egyptian Arabic") << "ar_EG" << QDate(2027, 1, 5) << "05/01/2027";
        // The year is padded to 0100, so that it has four digits and reads back as the year 100
        // instead of being placed in a century like a short year.
        QTest::newRow("early year") << "en_GB" << QDate(100, 2, 3) << "03/02/0100";
    }

    void numericDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        const QLocale loc(locale);
        const QString written = text::numericDate(date, loc);
        QCOMPARE(written, expected);
        // The written form must lead back to the same day. Since it carries a full year, the
        // reference day passed as the last argument must not influence the result.
        QCOMPARE(text::dateFromText(written, loc, QDate(2026, 12, 20)), std::optional<QDate>(date));
    }

    // A short date cut to two year digits would bring 2999 back as 1999, so the year must keep its
    // four digits even where the locale's usual short form has two.
    void shortDateKeepsFourDigitYears()
    {
        QCOMPARE(text::shortDate(QDate(2999, 12, 31), QLocale(QStringLiteral("en_US"))),
                 QStringLiteral("12/31/2999"));
        QCOMPARE(text::shortDate(QDate(2026, 1, 5), QLocale(QStringLiteral("de_DE"))),
                 QStringLiteral("05.01.2026"));
        const QDate today(2026, 12, 20);
        // The list mixes the three orders of day, month and year, and includes locales with digits
        // of their own, so that what shortDate writes is also something dateFromText accepts.
        for (const char* name : {"en_US", "en_GB", "de_DE", "ja_JP", "fr_FR", "ar_EG", "fa_IR", "bn_BD"}) {
            const QLocale locale{QLatin1String(name)};
            QCOMPARE(text::dateFromText(text::shortDate(QDate(2999, 12, 31), locale), locale, today),
                     QDate(2999, 12, 31));
        }
    }

    // Numbers are taken in the locale's order, except that a four-digit number in front is the
    // year. A text that is not a date as a whole gives nothing: there is no reading of just its
    // beginning, as there is for numbers.
    void dateFromText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QDate>("expected"); // null: does not read as a date
        QTest::newRow("US numbers") << "en_US"
                                    << "12/25/2026" << QDate(2026, 12, 25);
        QTest::newRow("dashes, two-digit year") << "en_US"
                                                << "12-25-26" << QDate(2026, 12, 25);
        QTest::newRow("nineteen ninety-eight") << "en_US"
                                               << "4/30/98" << QDate(1998, 4, 30);
        // With the reference day in 2026, two-digit years cover 1946 to 2045. This row and the
        // next hold the two edges: 46 becomes 1946 and 45 becomes 2045.
        QTest::newRow("window start") << "en_US"
                                      << "1/1/46" << QDate(1946, 1, 1);
        QTest::newRow("window end") << "en_US"
                                    << "1/1/45" << QDate(2045, 1, 1);
        QTest::newRow("far future") << "en_US"
                                    << "12/31/2999" << QDate(2999, 12, 31);
        // A day that does not exist is refused, not carried over into March.
        QTest::newRow("February 30") << "en_US"
                                     << "2/30/98" << QDate();
        QTest::newRow("month 13") << "en_US"
                                  << "13/13/98" << QDate();
        QTest::newRow("ISO") << "en_US"
                             << "2026-12-25" << QDate(2026, 12, 25);
        // A missing year is filled in from the reference day, here 2026.
        QTest::newRow("month and day") << "en_US"
                                       << "12/25" << QDate(2026, 12, 25);
        QTest::newRow("short month name") << "en_US"
                                          << "Dec 25, 2026" << QDate(2026, 12, 25);
        QTest::newRow("long name, lower case") << "en_US"
                                               << "december 25 2026" << QDate(2026, 12, 25);
        QTest::newRow("day first, capitals") << "en_US"
                                             << "25 DECEMBER 2026" << QDate(2026, 12, 25);
        QTest::newRow("year first with name") << "en_US"
                                              << "2026 Dec 25" << QDate(2026, 12, 25);
        QTest::newRow("name and day") << "en_US"
                                      << "Dec 25" << QDate(2026, 12, 25);
        // Beside a month name, a number too large for a day is taken as the year, and the day
        // becomes the first of the month. "Dec 25" above has the same shape but gives a day in
        // 2026.
        QTest::newRow("name and year") << "en_US"
                                       << "December 2026" << QDate(2026, 12, 1);
        QTest::newRow("surrounding blanks") << "en_US"
                                            << "  6/12/98 " << QDate(1998, 6, 12);
        QTest::newRow("word") << "en_US"
                              << "soon" << QDate();
        QTest::newRow("empty") << "en_US"
                               << "" << QDate();
        QTest::newRow("plain number") << "en_US"
                                      << "5" << QDate();
        QTest::newRow("four numbers") << "en_US"
                                      << "1/2/3/4" << QDate();
        QTest::newRow("trailing word") << "en_US"
                                       << "12/25/2026 extra" << QDate();
        QTest::newRow("currency") << "en_US"
                                  << "$12/25/2026" << QDate();
        QTest::newRow("British order") << "en_GB"
                                       << "25/12/2026" << QDate(2026, 12, 25);
        // When the locale's order gives month 25, the other order is not tried. Falling back
        // silently would make 12/25 and 12/11 follow different rules in the same locale.
        QTest::newRow("British refuses US order") << "en_GB"
                                                  << "12/25/2026" << QDate();
        QTest::newRow("German numbers") << "de_DE"
                                        << "25.12.2026" << QDate(2026, 12, 25);
        QTest::newRow("German name") << "de_DE"
                                     << "25. Dezember 2026" << QDate(2026, 12, 25);
        QTest::newRow("German short year") << "de_DE"
                                           << "31.12.99" << QDate(1999, 12, 31);
        // English month names are understood beside the locale's own, in any locale's text shown
        // here.
        QTest::newRow("German, English name") << "de_DE"
                                              << "Dec 25 2026" << QDate(2026, 12, 25);
        // The short date of Arabic locales: its own digits, and direction marks beside the slashes.
        QTest::newRow("Arabic short date")
            << "ar_EG" << QStringLiteral("\u0665\u200F/\u0661\u200F/\u0662\u0660\u0662\u0667")
            << QDate(2027, 1, 5);
        // Persian digits are different characters from the Arabic ones in the row above, and the
        // year comes first, so both the digits and the order must be recognised.
        QTest::newRow("Persian digits")
            << "fa_IR" << QStringLiteral("\u06F2\u06F0\u06F2\u06F7/\u06F1/\u06F5") << QDate(2027, 1, 5);
        QTest::newRow("Japanese full-width digits")
            << "ja_JP" << QStringLiteral("\uFF12\uFF10\uFF12\uFF17/\uFF11/\uFF15") << QDate(2027, 1, 5);
    }

    void dateFromText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(QDate, expected);
        const auto date = text::dateFromText(input, QLocale(locale), QDate(2026, 12, 20));
        // A refused text is turned into a null date, which matches the QDate() in the table.
        QCOMPARE(date.value_or(QDate()), expected);
    }

    // dayMonthReadings takes no locale and gives both readings of a numeric date side by side. In
    // "03.04.27" the first is 3 April and the second 4 March; a reading that names no real day is
    // left empty.
    void dayMonthReadings_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("numbersOnly"); // a date of numbers that does not begin with a year
        QTest::addColumn<QDate>("dayFirst");
        QTest::addColumn<QDate>("monthFirst");
        QTest::newRow("day first only") << "31/01/2027" << true << QDate(2027, 1, 31) << QDate();
        QTest::newRow("month first only") << "01/31/2027" << true << QDate() << QDate(2027, 1, 31);
        QTest::newRow("either way") << "03.04.27" << true << QDate(2027, 4, 3) << QDate(2027, 3, 4);
        QTest::newRow("the same either way") << "5-5-2027" << true << QDate(2027, 5, 5) << QDate(2027, 5, 5);
        // The form is right, so there is a result, yet both readings are empty: there is no 30
        // February and no month 30. Having a result therefore does not mean having a date.
        QTest::newRow("neither way") << "30/02/2027" << true << QDate() << QDate();
        QTest::newRow("no year") << "12/24" << true << QDate() << QDate(2026, 12, 24);
        QTest::newRow("a two-digit year past the window")
            << "1/31/46" << true << QDate() << QDate(1946, 1, 31);
        QTest::newRow("Arabic digits")
            << QStringLiteral("٣١/٠١/٢٠٢٧") << true << QDate(2027, 1, 31) << QDate();
        // A year in front settles the order, so there is nothing to choose between and no result
        // at all.
        QTest::newRow("a four-digit year first") << "2027/01/31" << false << QDate() << QDate();
        QTest::newRow("a month name") << "Jan 31 2027" << false << QDate() << QDate();
        QTest::newRow("four numbers") << "1/2/3/4" << false << QDate() << QDate();
        QTest::newRow("one number") << "31" << false << QDate() << QDate();
    }

    // In every locale alike, ja_JP's year first included.
    void dayMonthReadings()
    {
        QFETCH(QString, input);
        QFETCH(bool, numbersOnly);
        QFETCH(QDate, dayFirst);
        QFETCH(QDate, monthFirst);
        const auto readings = text::dayMonthReadings(input, QDate(2026, 12, 20));
        QCOMPARE(readings.has_value(), numbersOnly);
        // Without a result there are no readings to look at, and dereferencing an empty optional
        // would be undefined.
        if (readings) {
            QCOMPARE(readings->dayFirst.value_or(QDate()), dayFirst);
            QCOMPARE(readings->monthFirst.value_or(QDate()), monthFirst);
        }
        // ja_JP counts as month before day although its dates begin with the year; only the
        // relative order of the two matters.
        QVERIFY(text::dayBeforeMonth(QLocale(QStringLiteral("de_DE"))));
        QVERIFY(text::dayBeforeMonth(QLocale(QStringLiteral("en_GB"))));
        QVERIFY(!text::dayBeforeMonth(QLocale(QStringLiteral("en_US"))));
        QVERIFY(!text::dayBeforeMonth(QLocale(QStringLiteral("ja_JP"))));
    }

    void numberFromLocaleText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        // -1 can serve as the mark because no row here expects a negative number.
        QTest::addColumn<double>("expected"); // -1: not a number
        QTest::newRow("grouped") << "en_US"
                                 << "1,200.00" << 1200.0;
        // A currency sign makes the whole text unreadable, so what formatNumber writes with a $
        // pattern cannot be passed back to this reader as it is.
        QTest::newRow("currency sign") << "en_US"
                                       << "$0.55" << -1.0;
        QTest::newRow("blanks") << "en_US"
                                << " 3 " << 3.0;
        QTest::newRow("German") << "de_DE"
                                << "1.200,50" << 1200.5;
        QTest::newRow("Polish millions") << "pl_PL" << QStringLiteral("1\u00A0234\u00A0567,89") << 1234567.89;
        // The group after the first separator has two digits instead of three, so the text is
        // refused, not read as 123.5.
        QTest::newRow("Polish, badly grouped") << "pl_PL" << QStringLiteral("1\u00A023,5") << -1.0;
        QTest::newRow("letters") << "en_US"
                                 << "abc" << -1.0;
        QTest::newRow("empty") << "en_US"
                               << "" << -1.0;
    }

    void numberFromLocaleText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(double, expected);
        QCOMPARE(text::numberFromLocaleText(input, QLocale(locale)).value_or(-1.0), expected);
    }

    // The help document's examples, each in the form the program shows or reads; a placeholder
    // that does not read stays as it stands, and the rest of the page is left alone.
    void helpExamplesInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        // The kinds of date differ in padding and year: date gives 01/31/2027, short-date
        // 1/31/2027 and typed-date 1/31/27. 30 February does not exist and tint is not a known
        // kind, so both placeholders stay, braces included.
        QTest::newRow("en_US")
            << "en_US"
            << "<p>01/31/2027, 1/31/2027, 1/31/27, 12/22/26, 1,200.00 {date:2027-02-30} {tint:red}</p>";
        QTest::newRow("en_GB")
            << "en_GB"
            << "<p>31/01/2027, 31/01/2027, 31/1/27, 22/12/26, 1,200.00 {date:2027-02-30} {tint:red}</p>";
        QTest::newRow("de_DE")
            << "de_DE"
            << "<p>31.01.2027, 31.01.2027, 31.1.27, 22.12.26, 1.200,00 {date:2027-02-30} {tint:red}</p>";
        QTest::newRow("ja_JP")
            << "ja_JP"
            << "<p>2027/01/31, 2027/01/31, 27/1/31, 26/12/22, 1,200.00 {date:2027-02-30} {tint:red}</p>";
    }

    void helpExamplesInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        // The same source text goes through every row, so differences between the expected pages
        // come from the locale alone.
        QCOMPARE(helpInLocale(QStringLiteral("<p>{date:2027-01-31}, {short-date:2027-01-31}, "
                                             "{typed-date:2027-01-31}, {list-date:2026-12-22}, "
                                             "{amount:1200} {date:2027-02-30} {tint:red}</p>"),
                              QLocale(locale)),
                 shown);
    }
    // Zero takes the plural in both languages, and the number is written without group separators,
    // as the row with a million shows.
    void countedText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("none") << qint64(0) << "0 coupons"
                              << "0 Gutscheine";
        QTest::newRow("one") << qint64(1) << "1 coupon"
                             << "1 Gutschein";
        QTest::newRow("two") << qint64(2) << "2 coupons"
                             << "2 Gutscheine";
        QTest::newRow("many") << qint64(1000000) << "1000000 coupons"
                              << "1000000 Gutscheine";
        // Past what Qt's plural forms count, the English forms stand.
        QTest::newRow("past int") << qint64(5000000000) << "5000000000 coupons"
                                  << "5000000000 coupons";
    }

    // The English forms without a translation, since Qt gives back the source text with one form;
    // a translation installed takes over with its own forms.
    void countedText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // Checked before any application object exists, so the English forms must come out without
        // one.
        QCOMPARE(::countedText(count, "%n coupon", "%n coupons"), english);
        // QCoreApplication takes argc by reference and keeps using argv, so both are declared
        // before it and outlive it.
        char name[] = "tst_text_helpers";
        char* argv[] = {name, nullptr};
        int argc = 1;
        // installTranslator needs an application object, and the main function of this test
        // creates none. Being local, it is destroyed at the end of each row, so the next row can
        // create its own; two at once are not allowed.
        QCoreApplication application(argc, argv);
        CouponsInGerman translation;
        QVERIFY(QCoreApplication::installTranslator(&translation));
        QCOMPARE(::countedText(count, "%n coupon", "%n coupons"), german);
        // The translator has no entry for this text, so English must come out with the right form
        // for the count, even while a translation is installed.
        QCOMPARE(::countedText(count, "%n record is", "%n records are"),
                 count == 1 ? QStringLiteral("1 record is") : QStringLiteral("%1 records are").arg(count));
        QVERIFY(QCoreApplication::removeTranslator(&translation));
        // After removal the English forms must return, which shows that no translated text is kept
        // from the earlier call.
        QCOMPARE(::countedText(count, "%n coupon", "%n coupons"), english);
    }
};

// Starts the tests without creating an application object; the usual QTEST_MAIN would create one
// and clash with the one made in countedText.
QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
