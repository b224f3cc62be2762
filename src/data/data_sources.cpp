/*
 * Compares absolute paths, so a relative name also matches an open file; a source without a
 * recordset is passed over.
 */
#include "data/data_sources.h"

#include "data/database.h"

#include <QFileInfo>

bool DataSources::holdsFile(const QString& fileName) const
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    for (const DataSource* source : {&datcoupons, &datShopping, &datBrand}) {
        if (source->recordset() &&
            QFileInfo(source->recordset()->database()->fileName()).absoluteFilePath() == path)
            return true;
    }
    return false;
}
