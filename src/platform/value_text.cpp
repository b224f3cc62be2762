/*
 * Turns a variant into display text according to its stored type, and tests text for characters
 * outside ASCII.
 */
#include "platform/value_text.h"

#include "platform/date_text.h"

#include <QLocale>
#include <algorithm>

namespace text {

bool isAscii(QStringView text)
{
    // An empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

QString boundText(const QVariant& value)
{
    // Tested before the type, because a null Double would otherwise show as 0 and a null Bool as
    // False.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3; from 1e15 up
        // the text takes an exponent.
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

} // namespace text
