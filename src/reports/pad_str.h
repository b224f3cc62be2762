#pragma once

#include <QAnyStringView>
#include <QString>

// Lays a text out in a column followed by a dot leader. Cuts `astr` itself to at most `spclen`
// characters, then returns it followed by spclen - length + 1 dots, so a non-empty text always
// gives spclen + 1 characters ending in at least one dot. An empty text gives spclen dots.
QString PadStr(QString& astr, int spclen);

// Appends what PadStr(text, spclen) returns to `line`, or PadStr(text.toUpper(), spclen) with
// `upper`, without the strings between: the lists and reports lay out every line of a large file
// this way, straight from the stored UTF-8 text.
void appendPadStr(QString& line, QAnyStringView text, int spclen, bool upper = false);
