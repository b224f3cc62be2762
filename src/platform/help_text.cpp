/*
 * Copies the help HTML in one pass, keeping the text between placeholders and putting in each
 * placeholder's place the value that example() formats for the locale, or the placeholder itself
 * when it gives none.
 */
#include "platform/help_text.h"

#include "platform/date_text.h"
#include "platform/number_text.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace {

std::optional<QString> example(const QString& form, const QString& value, const QLocale& locale)
{
    if (form == QLatin1String("amount")) {
        bool ok = false;
        const double amount = value.toDouble(&ok); // written with a decimal point in the document
        return ok ? std::optional(text::formatNumber(amount, u"#,##0.00", locale)) : std::nullopt;
    }
    // Every form but the amount takes an ISO date, so the date is read before the form is looked
    // at; an unknown form ends at the last return.
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    if (form == QLatin1String("date"))
        return text::numericDate(date, locale);
    if (form == QLatin1String("short-date"))
        return text::shortDate(date, locale);
    if (form == QLatin1String("typed-date"))
        return text::formatDate(date, u"m/d/yy", locale);
    if (form == QLatin1String("list-date"))
        return text::formatDate(date, u"mm/dd/yy", locale);
    return std::nullopt;
}

} // namespace

QString helpInLocale(const QString& html, const QLocale& locale)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{([a-z-]+):([^{}\s]+)\})"));
    QString shown;
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<QString> filled = example(match.captured(1), match.captured(2), locale);
        shown += QStringView(html).mid(copied, match.capturedStart() - copied);
        // Formatted text is escaped because it goes into HTML, while an unfilled match such as
        // {amount:abc} goes back as it stood, braces included.
        shown += filled ? filled->toHtmlEscaped() : match.captured();
        copied = match.capturedEnd();
    }
    shown += QStringView(html).mid(copied);
    return shown;
}
