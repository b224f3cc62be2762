#include "reports/pad_str.h"

#include <algorithm>

namespace {

// Where the first `count` characters of `s` end, a character outside the Basic Multilingual
// Plane counting once, so a cut never splits one.
qsizetype endOfCharacters(const QString& s, int count, int& taken)
{
    qsizetype end = 0;
    taken = 0;
    while (end < s.size() && taken < count) {
        const bool pair = s[end].isHighSurrogate() && end + 1 < s.size() && s[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
        ++taken;
    }
    return end;
}

} // namespace

QString PadStr(QString& astr, int spclen)
{
    spclen = std::max(spclen, 0);
    int characters = 0;
    astr.truncate(endOfCharacters(astr, spclen, characters));
    if (astr.isEmpty())
        return QString(spclen, QLatin1Char('.'));
    return astr + QString(spclen - characters + 1, QLatin1Char('.'));
}
