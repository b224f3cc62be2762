#pragma once

#include <QString>
#include <QVariant>

// Stored values as text: as the boxes and grids show them, and whether a text is plain ASCII.
namespace text {

// How a stored value shows in a text box or a grid cell: amounts in the locale without grouping,
// dates in the short date form, booleans as True and False; Null shows as nothing.
QString boundText(const QVariant& value);

// True when every character is ASCII, the letters SQLite's NOCASE collation folds.
bool isAscii(QStringView text);

} // namespace text
