/*
 * Works out which commands are enabled from the open-file flags and the counts of the state,
 * changing nothing itself.
 */
#include "state/command_availability.h"

CommandAvailability commandAvailability(const AppState& state)
{
    // An open but empty file does not count as present: with GotCFile true and numcoupons 0, Add
    // and Refresh are enabled while Purge and Print are not.
    const bool couponsPresent = state.GotCFile && state.numcoupons > 0;
    const bool itemsPresent = state.GotSFile && state.numshopping > 0;
    CommandAvailability a;
    a.mnuFilePrintCoupons = couponsPresent;
    a.mnuFileExpCheck = couponsPresent;
    a.mnuFilePurge = couponsPresent;
    a.mnuOptionsClearUsed = couponsPresent;
    a.mnuFilePrintShopping = itemsPresent;
    a.mnuFilePrintQuery = state.GotQuery;
    a.mnuFileGoShopping = couponsPresent && itemsPresent;
    a.mnuOptionsRefresh = state.GotCFile || state.GotSFile || state.GotFields;
    a.cmdShoppingAdd = state.GotSFile;
    a.cmdShoppingDelete = itemsPresent;
    a.cmdCAdd = state.GotCFile;
    a.cmdCDelete = couponsPresent && state.numshown > 0; // it takes the current coupon, a shown one
    a.mnuFileSaveCopy = state.GotCFile || state.GotSFile || state.GotFields;
    return a;
}
