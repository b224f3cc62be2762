# The Debian package that `cpack -G DEB` makes in the build folder (scripts/package.sh builds it
# from a Release build): the files of `cmake --install`, under /usr. Its Depends come from the
# libraries the program links, plus Qt's platform plugins, without which no window opens. The
# caches of the desktop (MIME database, menu, icons, manual pages) are brought up to date by the
# triggers the packages owning them have on these folders, so the package has no scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snipkeeper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip-like-debian.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "organizer for store coupons and shopping trips")
set(CPACK_PACKAGE_DESCRIPTION
    "Snipkeeper keeps store coupons: brand, product, category, value, expiry,
quantity and location, with a shopping list. Before a trip it picks the
coupons for every item on the list, marks them taken and totals the savings
under the store's doubling and tripling limits. It purges expired coupons,
prints the coupons and the list, and exports and imports CSV files. The data
is kept in SQLite files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Snipkeeper maintainers <maintainers@users.noreply.c-seed-e8f43460.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
