#pragma once

#include "data/data_source.h"

#include <array>

// The seven data sources of the main window.
struct DataSources
{
    DataSource datcoupons{QStringLiteral("datcoupons")};
    DataSource datShopping{QStringLiteral("datShopping")};
    DataSource datBrand{QStringLiteral("datBrand")};
    DataSource datProduct{QStringLiteral("datProduct")};
    DataSource datCategory{QStringLiteral("datCategory")};
    DataSource datSubCategory{QStringLiteral("datSubCategory")};
    DataSource datLocation{QStringLiteral("datLocation")};

    // The pick-list data sources in the order of the field list file's tables.
    std::array<DataSource*, 5> pickLists()
    {
        return {&datBrand, &datProduct, &datCategory, &datSubCategory, &datLocation};
    }

    // Whether `fileName` names a data file that one of the data sources has open, or a file SQLite
    // keeps beside it, under any spelling or link. Such a file is read and written by the engine
    // alone: another writer would destroy it, and a reader in this process would drop the
    // engine's locks on it when it closes the file.
    bool holdsFile(const QString& fileName) const;
    // Database::trimCache() for each open file.
    void trimCaches();
};
