#pragma once

#include "state/app_state.h"

// Which of the state-dependent commands are enabled, decided from the state alone: the twelve of
// the original program, then those added since.
struct CommandAvailability
{
    bool mnuFilePrintCoupons = false;
    bool mnuFileExpCheck = false;
    bool mnuFilePurge = false;
    bool mnuOptionsClearUsed = false;
    bool mnuFilePrintShopping = false;
    bool mnuFilePrintQuery = false;
    bool mnuFileGoShopping = false;
    bool mnuOptionsRefresh = false;
    bool cmdShoppingAdd = false;
    bool cmdShoppingDelete = false;
    bool cmdCAdd = false;
    bool cmdCDelete = false;
    bool mnuFileSaveCopy = false;

    bool operator==(const CommandAvailability&) const = default;
};

CommandAvailability commandAvailability(const AppState& state);
