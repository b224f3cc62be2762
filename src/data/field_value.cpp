/*
 * Converts values in both directions between what callers handle and what the file stores. On the
 * way in, storedValue() picks a conversion by field type, its helpers throw on a value that does
 * not fit, and storableValue() adds the checks on null and empty. On the way out, fieldValue()
 * undoes the storage form: amounts are whole ten-thousandths, dates are text, and Yes/No values
 * are 0 or 1. No state is kept between calls.
 */
#include "data/field_value.h"

#include "data/engine_error.h"
#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/number_text.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr double currencyScale = 10000.0;
constexpr double currencyLimit = 922337203685477.0;
// The limit comes to 9,223,372,036,854,770,000, just under the largest qlonglong
// (9,223,372,036,854,775,807), so an amount below it still fits once scaled. The product is taken
// in integers because a double cannot hold every whole number of that size.
constexpr qlonglong tenThousandthsLimit =
    static_cast<qlonglong>(currencyLimit) * static_cast<qlonglong>(currencyScale);
const QString storedDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// What a field of the type holds, as the end of an error description.
QString typeName(FieldType type)
{
    // The ranges in these texts are written out by hand; storedValue() and currencyLimit enforce
    // them, so a change there needs one here.
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("a Yes/No value");
    case FieldType::Integer:
        return QStringLiteral("a whole number from -32,768 to 32,767");
    case FieldType::Long:
        return QStringLiteral("a whole number");
    case FieldType::Currency:
        return QStringLiteral("an amount between -922,337,203,685,477 and 922,337,203,685,477");
    case FieldType::DateTime:
        return QStringLiteral("a date");
    case FieldType::Text:
        break;
    }
    return QStringLiteral("text");
}

[[noreturn]] void conversionFailed(const FieldDef& field, const QVariant& value)
{
    throw conversionError(field, value);
}

// A text as the field stores it: sizes count characters, so a character outside the Basic
// Multilingual Plane counts once, and half of a surrogate pair has no character to store. A null
// character would be stored, but every reader of text stops at it.
QString storedText(const FieldDef& field, const QString& s)
{
    if (!s.isValidUtf16())
        throw EngineError(
            EngineError::ConversionFailed,
            QStringLiteral("The text for the field '%1' holds an incomplete character and cannot be stored.")
                .arg(field.name));
    if (s.contains(QChar::Null))
        throw EngineError(
            EngineError::ConversionFailed,
            QStringLiteral("The text for the field '%1' holds a null character and cannot be stored.")
                .arg(field.name));
    // The count of UTF-16 units is never below the count of characters, so the costly conversion
    // runs only for a text that might be too long. With size 3, "ab" and an emoji make 4 units but
    // 3 characters, and fit. Size 0 sets no limit.
    if (field.size > 0 && s.size() > field.size && s.toUcs4().size() > field.size)
        throw EngineError(
            EngineError::TextTooLong,
            QStringLiteral("The text is too long for the field '%1', which holds at most %2 characters.")
                .arg(field.name)
                .arg(field.size));
    return s;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

double numberOf(const FieldDef& field, const QVariant& value)
{
    if (isText(value)) {
        // An amount may be written with the currency sign, as the grid shows it.
        QString amount = value.toString();
        for (const QString& symbol : {QLocale().currencySymbol(), QStringLiteral("$")}) {
            if (!symbol.isEmpty())
                amount.remove(symbol);
        }
        const auto number = text::numberFromLocaleText(amount);
        if (!number)
            conversionFailed(field, value);
        return *number;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // NaN and infinity convert with ok set, yet there is no whole number to round them to.
    if (!ok || !std::isfinite(number))
        conversionFailed(field, value);
    return number;
}

qlonglong wholeNumber(const FieldDef& field, const QVariant& value, qlonglong low, qlonglong high)
{
    // Rounding comes before the range check: in an Integer field 32767.4 becomes 32767 and is
    // stored, while 32767.5 becomes 32768 and is refused. The check compares doubles, because
    // casting one beyond qlonglong's range is undefined.
    const double rounded = std::nearbyint(numberOf(field, value)); // halves go to the even neighbour
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        conversionFailed(field, value);
    return static_cast<qlonglong>(rounded);
}

// The date and the time of day a value stands for. A date alone stays midnight without a look at
// the time zone, which costs a system call and in some zones has no midnight on some days.
std::pair<QDate, QTime> dateAndTimeOf(const FieldDef& field, const QVariant& value)
{
    // Only a QDateTime brings a time of day; text is read as a date at midnight. Numbers, other
    // types and text that is no date end in the error below.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return {dateTime.date(), dateTime.time()};
    }
    case QMetaType::QDate:
        return {value.toDate(), QTime(0, 0)};
    case QMetaType::QString:
        if (const auto date = text::dateFromText(value.toString(), QLocale(), appClock().today()))
            return {*date, QTime(0, 0)};
        break;
    default:
        break;
    }
    conversionFailed(field, value);
}

bool booleanOf(const FieldDef& field, const QVariant& value)
{
    if (!isText(value))
        return value.toBool();
    const QString s = value.toString().trimmed();
    for (const char* yes : {"true", "yes", "on"}) {
        if (s.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* no : {"false", "no", "off"}) {
        if (s.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Text other than the words above must be a number, and any number but 0 means true.
    return numberOf(field, value) != 0;
}

// A stored date that isoDateValue() does not read, by the general parser.
QVariant storedDate(const QString& s)
{
    if (QVariant date = isoDateValue(s); !date.isNull())
        return date;
    const QDateTime dateTime = QDateTime::fromString(s, storedDateFormat);
    if (!dateTime.isValid())
        return {};
    return dateTime.time() == QTime(0, 0) ? QVariant(dateTime.date()) : QVariant(dateTime);
}

} // namespace

EngineError conversionError(const FieldDef& field, const QVariant& value)
{
    return EngineError(EngineError::ConversionFailed,
                       QStringLiteral("The value \"%1\" cannot be stored in the field '%2', which holds %3.")
                           .arg(value.toString(), field.name, typeName(field.type)));
}

namespace {

char16_t codeOf(QChar c)
{
    return c.unicode();
}

char16_t codeOf(char c)
{
    // Plain char may be signed; without the cast a byte above 127 would be sign-extended into an
    // unrelated code.
    return static_cast<unsigned char>(c);
}

// The form is ASCII throughout, so a UTF-8 text of it has a byte for each character.
template <typename Text> QVariant isoDateOf(Text s)
{
    // The length test has to come first, since the fixed positions read afterwards exist only in a
    // text of 10 or 19 characters.
    if ((s.size() != 10 && s.size() != 19) || codeOf(s[4]) != u'-' || codeOf(s[7]) != u'-')
        return {};
    if (s.size() == 19 &&
        ((codeOf(s[10]) != u' ' && codeOf(s[10]) != u'T') || codeOf(s[13]) != u':' || codeOf(s[16]) != u':'))
        return {};
    // -1 for anything but digits, which no date or time accepts.
    auto number = [&s](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = codeOf(s[i]);
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time = s.size() == 10 ? QTime(0, 0) : QTime(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return time == QTime(0, 0) ? QVariant(date) : QVariant(QDateTime(date, time));
}

} // namespace

QVariant isoDateValue(QStringView s)
{
    return isoDateOf(s);
}

QVariant isoDateValue(QByteArrayView utf8)
{
    return isoDateOf(utf8);
}

QVariant storedValue(const FieldDef& field, const QVariant& value)
{
    // Null passes for every type; whether the field may be null is for storableValue() to decide.
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return storedText(field, value.toString());
    case FieldType::Integer:
        return wholeNumber(field, value, -32768, 32767);
    case FieldType::Long:
        return wholeNumber(field, value, -2147483648LL, 2147483647LL);
    case FieldType::Currency: {
        const double amount = numberOf(field, value);
        // Checked before scaling, because llround() has no defined result past the integer range.
        // 12.3456 is stored as 123456; further digits are rounded with halves away from zero,
        // unlike in the whole number fields.
        if (std::fabs(amount) >= currencyLimit)
            conversionFailed(field, value);
        return static_cast<qlonglong>(std::llround(amount * currencyScale));
    }
    case FieldType::DateTime: {
        const auto [date, time] = dateAndTimeOf(field, value);
        // The year limits keep the year at four digits (year 100 is written 0100), so each stored
        // date has 19 characters and sorting the texts sorts the dates. A fraction of a second is
        // dropped.
        if (!date.isValid() || !time.isValid() || date.year() < 100 || date.year() > 9999)
            conversionFailed(field, value);
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                                 time.hour(), time.minute(), time.second());
    }
    case FieldType::Boolean:
        return booleanOf(field, value) ? 1 : 0;
    }
    return {};
}

QString exactAmountText(qlonglong tenThousandths)
{
    const QString sign = tenThousandths < 0 ? QStringLiteral("-") : QString();
    // Negating after the cast to unsigned also works for the smallest qlonglong, whose positive
    // counterpart the signed type cannot hold. The sign is kept apart because a whole part of 0
    // would lose it: -5 gives "-0.0005".
    const quint64 magnitude =
        tenThousandths < 0 ? 0 - static_cast<quint64>(tenThousandths) : static_cast<quint64>(tenThousandths);
    const auto scale = static_cast<quint64>(currencyScale);
    return sign +
           QStringLiteral("%1.%2").arg(magnitude / scale).arg(magnitude % scale, 4, 10, QLatin1Char('0'));
}

qlonglong storedAmount(const FieldDef& field, qlonglong tenThousandths)
{
    // The limit itself is refused on both sides, as in storedValue(). The amount never passes
    // through a double, which would round the last digits of a large one.
    if (tenThousandths >= tenThousandthsLimit || tenThousandths <= -tenThousandthsLimit)
        conversionFailed(field, exactAmountText(tenThousandths));
    return tenThousandths;
}

QVariant storableValue(const FieldDef& field, const QVariant& value)
{
    QVariant stored = storedValue(field, value);
    // A required auto-increment field may still arrive null. Null is settled here, so the check
    // for empty text lets it through, and an optional field that allows no empty text can be null.
    if (stored.isNull() && field.required && !field.autoIncrement)
        throw EngineError::requiredFieldEmpty(field.name);
    if (field.type == FieldType::Text && !field.allowZeroLength && stored.toString().isEmpty() &&
        !stored.isNull())
        throw EngineError::zeroLengthNotAllowed(field.name);
    return stored;
}

QVariant fieldValue(const FieldDef& field, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    case FieldType::Integer:
        return stored.toInt();
    case FieldType::Long:
        return stored.toLongLong();
    case FieldType::Currency:
        // Dividing by a double keeps the fraction: 123456 gives 12.3456. An amount with more
        // digits than a double carries comes back rounded; exactAmountText() shows it whole.
        return stored.toLongLong() / currencyScale;
    case FieldType::DateTime: {
        // Text that cannot be read as a date is handed back as it stands, not as null.
        const QVariant date = storedDate(stored.toString());
        return date.isNull() ? stored : date;
    }
    case FieldType::Boolean:
        return stored.toLongLong() != 0;
    }
    return stored;
}

QVariant defaultFromSql(const QString& literal)
{
    const QString s = literal.trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // 'O''Brien' becomes O'Brien, and a quoted '12' stays text.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
        return s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    // Whole numbers are tried before decimals, since a double would lose digits of a large one.
    // What is neither comes back as its own text.
    const qlonglong whole = s.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = s.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(s);
}
