/*
 * Turns a filter string into pairs of description and blank-separated patterns.
 */
#include "platform/dialogs.h"

#include <QStringList>

Dialogs::~Dialogs() = default;

Dialogs::Progress::~Progress() = default;

QList<FileFilter> parseFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FileFilter> filters;
    // Steps by pairs and ignores an unpaired last part: "A|*.a;*.b|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append({parts[i].trimmed(), patterns.trimmed()});
    }
    return filters;
}
