#pragma once

// The three procedures that tie the commands together; the main window implements them.
class Shell
{
public:
    virtual ~Shell();
    // Enables or disables the state-dependent commands from the state alone.
    virtual void SetMenus() = 0;
    // Recounts the open coupon and shopping list files, shows the counts, then calls SetMenus.
    virtual void UpdateCounts() = 0;
    // Re-reads every data source whose file is open. Engine errors reach the caller.
    virtual void RefreshData() = 0;
    // Paints the main window at once, so a tab selected by a command shows before its work.
    virtual void repaintNow() = 0;
};
