#pragma once

#include "data/schema.h"

#include <QVariant>

class EngineError;

// Conversions between the values callers hand to fields and what the file stores. Text handed to
// a currency, date, integer or boolean field is converted the way the user's locale reads it.

// What the file stores for `value` in `field`. Throws EngineError 3421 when the value does not
// convert to the field's type and 3163 when a text is longer than the field.
QVariant storedValue(const FieldDef& field, const QVariant& value);

// The error 3421 of a value that does not convert to the field's type.
EngineError conversionError(const FieldDef& field, const QVariant& value);

// storedValue(), checked also against the rules the file applies when a record is stored: EngineError
// 3314 for a required field left null and 3315 for an empty text where the field allows none.
QVariant storableValue(const FieldDef& field, const QVariant& value);

// An amount of ten-thousandths as a decimal text with every digit: "-12.3456".
QString exactAmountText(qlonglong tenThousandths);

// What the file stores for an amount given in ten-thousandths, as a Jet file holds one: the same
// number. Throws the EngineError 3421 of storedValue() for an amount past the field's range, the
// amount shown with every digit.
qlonglong storedAmount(const FieldDef& field, qlonglong tenThousandths);

// The value callers see for what the file stores: QString, int, qlonglong, double (currency),
// QDate (QDateTime when a time of day is stored) or bool; null stays null.
QVariant fieldValue(const FieldDef& field, const QVariant& stored);

// A date as the file stores it ("2027-06-30 14:30:00") or as ISO writes it ("2027-06-30",
// "2027-06-30T14:30:00"), read by hand: a grid and an import read many, and the general parser is
// slow. A QDate when the time of day is midnight or missing (a date needs no time zone), a
// QDateTime otherwise; null when the text is none of these.
QVariant isoDateValue(QStringView text);
// The same reading of UTF-8 text, as SQLite hands it over.
QVariant isoDateValue(QByteArrayView utf8);

// A column default as SQLite reports it (an SQL literal), as a value.
QVariant defaultFromSql(const QString& literal);
