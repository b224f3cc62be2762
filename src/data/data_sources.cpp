/*
 * Reaches the open data files through the recordsets of three data sources, skipping a source that
 * has none.
 */
#include "data/data_sources.h"

#include "data/backup.h"
#include "data/database.h"

bool DataSources::holdsFile(const QString& fileName) const
{
    // datBrand stands for all five pick lists, whose tables share the field list file.
    for (const DataSource* source : {&datcoupons, &datShopping, &datBrand}) {
        if (source->recordset() &&
            namesDataFileOrSideFile(fileName, source->recordset()->database()->fileName()))
            return true;
    }
    return false;
}

void DataSources::trimCaches()
{
    for (DataSource* source : {&datcoupons, &datShopping, &datBrand}) {
        if (source->recordset())
            source->recordset()->database()->trimCache();
    }
}
