#include "platform/counted_text.h"

#include <QCoreApplication>
#include <limits>

namespace {

QString withCount(const char* text, qint64 count)
{
    return QString::fromUtf8(text).replace(QStringLiteral("%n"), QString::number(count));
}

} // namespace

QString countedText(qint64 count, const char* one, const char* many)
{
    const QString english = withCount(count == 1 ? one : many, count);
    if (count > std::numeric_limits<int>::max())
        return english;
    // Without a translation Qt gives back the source text, which has one form only.
    const QString translated =
        QCoreApplication::translate("countedText", many, nullptr, static_cast<int>(count));
    return translated == withCount(many, count) ? english : translated;
}
