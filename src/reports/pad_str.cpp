/*
 * Cuts a text to a number of characters and fills the rest of its column with dots. PadStr
 * shortens the caller's string and lets appendPadStr build the padded copy, while appendPadStr
 * leaves its source as it is. UTF-16 text is measured by endOfCharacters; other text is copied
 * byte by byte when it is all ASCII and converted to UTF-16 when not.
 */
#include "reports/pad_str.h"

#include <algorithm>
#include <type_traits>

namespace {

// Where the first `count` characters of `s` end, a character outside the Basic Multilingual
// Plane counting once, so a cut never splits one.
qsizetype endOfCharacters(QStringView s, int count, int& taken)
{
    qsizetype end = 0;
    taken = 0;
    while (end < s.size() && taken < count) {
        // A surrogate without its partner counts as one character of one unit.
        const bool pair = s[end].isHighSurrogate() && end + 1 < s.size() && s[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
        ++taken;
    }
    return end;
}

} // namespace

QString PadStr(QString& astr, int spclen)
{
    int characters = 0;
    astr.truncate(endOfCharacters(astr, std::max(spclen, 0), characters));
    QString padded;
    appendPadStr(padded, astr, spclen);
    return padded;
}

void appendPadStr(QString& line, QAnyStringView text, int spclen, bool upper)
{
    spclen = std::max(spclen, 0);
    text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            if (upper) {
                // Upper case comes before the cut because it can lengthen a text: "ß" becomes
                // "SS".
                appendPadStr(line, view.toString().toUpper(), spclen);
                return;
            }
            int characters = 0;
            const qsizetype end = endOfCharacters(view, spclen, characters);
            line.append(view.first(end));
            // At a width of 5, "abc" gets 3 dots, "abcdef" is cut to "abcde" with 1, and an empty
            // text gets 5.
            line.resize(line.size() + (end == 0 ? spclen : spclen - characters + 1), QLatin1Char('.'));
        } else {
            // A text of ASCII characters, a byte each, is cut and copied as it stands.
            const QByteArrayView bytes(view.data(), view.size());
            // Bytes from 0x80 up are negative as signed char and mark a text that is not ASCII.
            if (!std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<signed char>(c) >= 0; })) {
                appendPadStr(line, view.toString(), spclen, upper);
                return;
            }
            const qsizetype end = std::min<qsizetype>(bytes.size(), spclen);
            // Kept as an offset, since the append may move the buffer.
            const qsizetype start = line.size();
            line.append(QLatin1StringView(bytes.first(end)));
            if (upper) {
                for (QChar* c = line.data() + start; c != line.data() + line.size(); ++c) {
                    if (c->unicode() >= u'a' && c->unicode() <= u'z')
                        *c = QChar(c->unicode() - u'a' + u'A');
                }
            }
            line.resize(line.size() + (end == 0 ? spclen : spclen - end + 1), QLatin1Char('.'));
        }
    });
}
