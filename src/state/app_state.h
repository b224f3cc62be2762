#pragma once

#include <QtGlobal>

// The state of one run, owned by the main window. GotCFile, GotSFile, GotFields and GotInit only
// ever go from false to true. Counts are 32-bit so tables beyond 32,767 records work.
struct AppState
{
    bool GotCFile = false;  // a coupon file is bound to datcoupons
    bool GotSFile = false;  // a shopping list file is bound to datShopping
    bool GotQuery = false;  // lstQuery holds a printable result
    bool GotFields = false; // a field list file is bound to the five pick-list data sources
    bool GotInit = false;   // the main window's first activation has been handled
    qint32 numcoupons = 0;  // records of the coupon file, as last counted
    qint32 numshopping = 0; // records of the shopping list file, as last counted
    qint32 numshown = 0;    // coupons the coupon grid shows: all, or those the Find text picks out
    qint16 fileindex = 0;   // kind of the name last chosen in New or Open; 0 before the first choice
    qint16 purgeitem = 0;   // 0 expired, 1 used, 2 expired and used coupons
    qint16 purgemode = 0;   // 0 manual, 1 automatic remove one, 2 automatic remove all
};
