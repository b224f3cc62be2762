#pragma once

#include <QLocale>
#include <QString>

// The help document as it is shown: its examples of dates and amounts written as the user's
// locale writes them, by the same formatting the program's boxes and lists use. The document
// gives each example as a placeholder that names the form and the value:
//   {date:2027-01-31}       as the Expiration box shows a date (01/31/2027, 31.01.2027)
//   {short-date:2027-01-31} as a stored date shows, in the short date form (1/31/2027, 31.01.2027)
//   {typed-date:2027-01-31} a short form that may be typed (1/31/27, 31.1.27)
//   {list-date:2026-12-22}  as the expiration check lists a date (12/22/26, 22.12.26)
//   {amount:1200}           as the Value box shows an amount (1,200.00, 1.200,00)
// A placeholder whose value does not read stays as it is.
QString helpInLocale(const QString& html, const QLocale& locale = QLocale());
