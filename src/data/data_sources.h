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
};
