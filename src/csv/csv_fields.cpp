/*
 * Converts typed field values into CSV cell text, and cell text back into values for storage.
 * Writing depends on the field type and the value alone, while reading goes through a CellReader
 * that fixes its decimal mark, locales, current day and date order when it is built. Those forms
 * can be gathered first, cell by cell, with decimalMarkOf() and withDateCell(), and given to a
 * second CellReader that reads the values. There storedValue() picks the parser by field type and
 * passes what it gets on to storableValue().
 */
#include "csv/csv_fields.h"

#include "data/engine_error.h"
#include "data/field_value.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace csv {

namespace {

// Rounds to four decimals, then drops trailing zeros while more than two decimals remain: 2.5 goes
// from 2.5000 to 2.50, and 0.125 from 0.1250 to 0.125. QString::number() ignores the locale, so
// the mark searched for is a period everywhere.
QString amountCellText(double amount)
{
    QString s = QString::number(amount, 'f', 4);
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return s;
}

} // namespace

QString fieldText(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Currency:
        return amountCellText(value.toDouble());
    case FieldType::DateTime:
        // The type held in the variant, not the field, decides whether a time is written; a
        // QDateTime at midnight still gets its 00:00:00.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Text:
        break;
    }
    return value.toString();
}

char decimalMarkOf(QStringView cell)
{
    // Signs, spaces and currency symbols are left out, so the positions below count digits and
    // marks alone.
    QString digitsAndMarks;
    for (const QChar c : cell) {
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'))
            digitsAndMarks += c;
    }
    const qsizetype commas = digitsAndMarks.count(QLatin1Char(','));
    const qsizetype points = digitsAndMarks.count(QLatin1Char('.'));
    const qsizetype last =
        std::max(digitsAndMarks.lastIndexOf(QLatin1Char(',')), digitsAndMarks.lastIndexOf(QLatin1Char('.')));
    // A mark with no digit before it or none after it, as in ",25" or "5,", tells nothing, nor
    // does a cell without a mark.
    if (last <= 0 || last == digitsAndMarks.size() - 1)
        return '\0';
    const char mark = digitsAndMarks[last] == QLatin1Char(',') ? ',' : '.';
    // A mark that repeats groups digits: 1.234.567 has two periods and gives no answer.
    if ((mark == ',' ? commas : points) != 1)
        return '\0';
    if (commas > 0 && points > 0)
        return mark;
    const qsizetype before = last;
    const qsizetype after = digitsAndMarks.size() - last - 1;
    // One mark could group thousands only with three digits after it, one to three before it and
    // no leading zero. So 1,250 stays open, while 0,250 and 1234,567 can only hold a decimal
    // comma.
    const bool mayGroup = after == 3 && before <= 3 && digitsAndMarks[0] != QLatin1Char('0');
    return mayGroup ? '\0' : mark;
}

namespace {

// The order of the tests is the order of trust: a semicolon settles the mark whatever the cells
// showed, then comes the mark they agreed on, and the user's locale is asked only for tabs.
char fileDecimalMark(char separator, char shown, const QLocale& user)
{
    if (separator == ';')
        return ',';
    if (shown != '\0')
        return shown;
    if (separator == '\t')
        return user.decimalPoint() == QLatin1Char(',') ? ',' : '.';
    return '.';
}

} // namespace

// The initializer of m_decimalPoint reads m_user, so m_user must stay declared before it in the
// class.
CellReader::CellReader(char separator, const FileForms& forms)
    : m_decimalPoint(fileDecimalMark(separator, forms.decimalMark, m_user)), m_today(appClock().today()),
      m_order(forms.dates)
{
    // The user's own locale serves for the file when its decimal mark matches, which keeps its
    // other number forms too; otherwise a stock locale with the right mark stands in.
    if (m_user.decimalPoint() == QLatin1Char(m_decimalPoint))
        m_file = m_user;
    else
        m_file = m_decimalPoint == ',' ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
    for (const QString& sign : {m_user.currencySymbol(), m_file.currencySymbol(), QStringLiteral("$")}) {
        if (!sign.isEmpty() && !m_currencySigns.contains(sign))
            m_currencySigns.append(sign);
    }
}

// Digits with the file's decimal point and an optional minus, the form most cells hold.
std::optional<double> CellReader::plainNumber(QStringView cell) const
{
    // The limit is the size of the buffer below, which is filled without further bounds checks.
    // Longer cells are left to the locale parsers in number().
    if (cell.size() > 40)
        return std::nullopt;
    char ascii[40];
    qsizetype digitCount = 0;
    bool point = false;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii[i] = static_cast<char>(c);
            ++digitCount;
        } else if (c == static_cast<char16_t>(m_decimalPoint) && !point && digitCount > 0) {
            // The buffer takes a period whatever the file's mark is, because std::from_chars reads
            // no other.
            ascii[i] = '.';
            point = true;
        } else if (c == u'-' && i == 0) {
            ascii[i] = '-';
        } else {
            return std::nullopt;
        }
    }
    // The digit count is tested first: it is zero for an empty cell, whose last character must not
    // be looked up.
    if (digitCount == 0 || ascii[cell.size() - 1] == '.')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + cell.size(), value);
    if (error != std::errc() || end != ascii + cell.size())
        return std::nullopt;
    return value;
}

std::optional<double> CellReader::number(QStringView cell) const
{
    if (const auto plain = plainNumber(cell))
        return plain;
    QString number = cell.toString();
    for (const QString& sign : m_currencySigns)
        number.remove(sign);
    // The file's forms go before the user's, since text such as 1,250 can be a valid number in
    // both with different values.
    if (const auto value = text::numberFromLocaleText(number, m_file))
        return value;
    return text::numberFromLocaleText(number, m_user);
}

namespace {

// Whether a date gives two different days, one with its day first and one with its month first.
bool readsBothWays(const text::DayMonthReadings& readings)
{
    return readings.dayFirst && readings.monthFirst && *readings.dayFirst != *readings.monthFirst;
}

} // namespace

// A date of numbers alone whose day and month could stand either way round.
std::optional<text::DayMonthReadings> CellReader::twoWayDate(QStringView cell) const
{
    return text::dayMonthReadings(cell, m_today);
}

QVariant CellReader::date(QStringView cell) const
{
    const QStringView s = cell.trimmed();
    if (QVariant iso = isoDateValue(s); !iso.isNull())
        return iso;
    if (const auto readings = twoWayDate(s)) {
        const auto& [dayFirst, monthFirst] = *readings;
        // Either one reading exists or both name the same day, as with 05/05/2027, so the file's
        // order does not matter. Past this point both readings are present and can be
        // dereferenced.
        if (!readsBothWays(*readings))
            return dayFirst ? QVariant(*dayFirst) : monthFirst ? QVariant(*monthFirst) : QVariant();
        switch (m_order) {
        case DayMonthOrder::DayFirst:
            return *dayFirst;
        case DayMonthOrder::MonthFirst:
            return *monthFirst;
        case DayMonthOrder::Undecided:
            return text::dayBeforeMonth(m_user) ? *dayFirst : *monthFirst;
        // Neither order can be preferred, so the result is null; dateRefusal() gives the reason
        // for the same case.
        case DayMonthOrder::Both:
            break;
        }
        return {};
    }
    // Reached only by text that dayMonthReadings() does not take as a date of numbers.
    for (const QLocale& locale : {m_user, m_file}) {
        if (const auto date = text::dateFromText(s, locale, m_today))
            return *date;
    }
    return {};
}

DayMonthOrder CellReader::withDateCell(DayMonthOrder shown, QStringView cell) const
{
    const auto readings = twoWayDate(cell);
    // Both readings or neither: the cell is no evidence, and what earlier cells showed stands.
    if (!readings || readings->dayFirst.has_value() == readings->monthFirst.has_value())
        return shown;
    const DayMonthOrder order = readings->dayFirst ? DayMonthOrder::DayFirst : DayMonthOrder::MonthFirst;
    // Both is final, as it equals neither order. After 31/01/2027 has shown DayFirst, 01/31/2027
    // turns the result into Both, and no later cell changes it back.
    return shown == DayMonthOrder::Undecided || shown == order ? order : DayMonthOrder::Both;
}

std::optional<QString> CellReader::dateRefusal(QStringView cell) const
{
    if (m_order != DayMonthOrder::Both)
        return std::nullopt;
    const auto readings = twoWayDate(cell);
    if (!readings || !readsBothWays(*readings))
        return std::nullopt;
    return QStringLiteral("The date \"%1\" may have its day or its month first, and the file holds dates "
                          "of both orders.")
        .arg(cell.trimmed());
}

QVariant CellReader::storedValue(const FieldDef& field, const QString& cell) const
{
    // The cell's text stays the value wherever no parser below reads it, so storableValue() gets
    // the text itself to convert or refuse.
    QVariant value = cell;
    if (field.type != FieldType::Text && cell.trimmed().isEmpty()) {
        value = field.defaultValue;
    } else if (field.type == FieldType::Currency) {
        if (const auto n = number(cell))
            value = *n;
    } else if (field.type == FieldType::Integer || field.type == FieldType::Long) {
        if (const auto n = number(cell)) {
            // A fraction is refused here rather than rounded: 3.00 passes as 3, 2.5 throws.
            if (*n != std::trunc(*n))
                throw conversionError(field, cell);
            value = *n;
        }
    } else if (field.type == FieldType::Boolean) {
        // True was -1 where coupons were kept before.
        if (const auto n = number(cell)) {
            if (*n != 0 && *n != 1 && *n != -1)
                throw conversionError(field, cell);
            value = *n != 0;
        }
    } else if (field.type == FieldType::DateTime) {
        if (QVariant d = date(cell); !d.isNull())
            value = std::move(d);
    }
    return storableValue(field, value);
}

} // namespace csv
