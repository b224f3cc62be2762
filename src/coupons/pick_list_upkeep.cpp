/*
 * Tries the insert and, on a duplicate key, cancels the pending record so that the next value can
 * begin with a new AddNew.
 */
#include "coupons/pick_list_upkeep.h"

#include "data/data_source.h"
#include "data/engine_error.h"

void addPickListValue(DataSource& source, const QString& field, const QString& value)
{
    Recordset& rs = source.records();
    try {
        rs.AddNew();
        rs.setValue(field, value);
        rs.Update();
    } catch (const EngineError& error) {
        if (error.number() != EngineError::DuplicateKey)
            throw;
        rs.CancelUpdate();
    }
}
