/*
 * Shortens a list of refusals to fit a message and shows it as a warning or as a question.
 */
#include "state/refused_records.h"

#include "platform/dialogs.h"

namespace {

constexpr qsizetype refusalsInText = 10;

// The refusals the message holds, each on a line of its own.
QString listed(const QStringList& refusals)
{
    QString text;
    for (qsizetype i = 0; i < qMin(refusals.size(), refusalsInText); ++i)
        text += QLatin1Char('\r') + refusals[i];
    // Twelve refusals give ten lines, then "... and 2 more."
    if (refusals.size() > refusalsInText)
        text += QStringLiteral("\r... and %1 more.").arg(refusals.size() - refusalsInText);
    return text;
}

} // namespace

void showAllRefused(Dialogs& dialogs, const QString& text, const QString& title, const QStringList& refusals)
{
    dialogs.message(text + listed(refusals), title, Dialogs::Icon::Warning);
}

bool askToGoOnWithout(Dialogs& dialogs, const QString& text, const QString& title, const QString& proceed,
                      const QStringList& refusals)
{
    // The details stay empty while the text already lists every refusal. `proceed` is the one
    // choice passed, so its index is 0.
    const QString details = refusals.size() > refusalsInText ? refusals.join(QLatin1Char('\n')) : QString();
    return dialogs.askChoiceWithDetails(text + listed(refusals), title, {proceed}, details) == 0;
}
