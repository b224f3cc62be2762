#pragma once

#include <QtGlobal>
#include <qnamespace.h>
#include <vector>

class Statement;

// Row keys in the order the user's language sorts a text field, as a reader looks words up:
// letters first, accents and letter case only between texts otherwise alike ("ärla" among the
// a's, "élan" beside "Elan"), with the locale's own rules (Swedish "å" after "z"); empty values
// first, texts equal to the letter in key order.
//
// `select` delivers (key, text) rows with equal texts next to each other and their keys rising
// (ORDER BY the text COLLATE NOCASE, the text, then the key). Each distinct text is compared as a
// whole, never once per row, and SQLite's order is nearly the language's already (it is for texts
// of ASCII letters, digits and blanks): the texts are sorted by merging the runs that stand in
// order, so a click costs a few comparisons per distinct text. `Qt::DescendingOrder` gives the
// exact reverse.
std::vector<qint64> keysInCollatedOrder(Statement& select, Qt::SortOrder order);
