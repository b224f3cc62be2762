/*
 * Converts stored cells to the values callers see, looking date texts up in a cache first.
 */
#include "data/cell_values.h"

#include "data/field_value.h"
#include "data/sqlite_handles.h"

QVariant CellValues::value(const FieldDef& field, const RawRows& rows, qsizetype row, int column)
{
    const auto stored = field.type == FieldType::DateTime ? rows.text(row, column) : std::nullopt;
    if (!stored)
        return fieldValue(field, rows.value(row, column));
    // This key only borrows the row's bytes for the lookup; insert() below gets a deep copy, since
    // the cache may outlive the rows.
    const QByteArray text = QByteArray::fromRawData(stored->data(), stored->size());
    auto found = m_dates.constFind(text);
    if (found == m_dates.constEnd())
        found = m_dates.insert(QByteArray(text.constData(), text.size()),
                               fieldValue(field, rows.value(row, column)));
    return *found;
}
