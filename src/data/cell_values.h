#pragma once

#include "data/schema.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

class RawRows;

// Turns stored values read into RawRows into the values callers see (as fieldValue does),
// converting each distinct stored date once: a file holds few distinct dates, and a conversion
// costs about a microsecond, much of a walk that reads one per record.
class CellValues
{
public:
    QVariant value(const FieldDef& field, const RawRows& rows, qsizetype row, int column);

private:
    QHash<QByteArray, QVariant> m_dates; // by stored text
};
