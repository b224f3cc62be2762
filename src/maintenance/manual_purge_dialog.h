#pragma once

#include "maintenance/purge.h"

#include <memory>

class Dialogs;
class QWidget;
class frmPurge;

// The manual purge through frmPurge: the dialog is loaded at the first question of a purge, stays
// loaded, hidden between coupons, and is unloaded with this object at the end of the purge.
class ManualPurgeDialog final : public ManualPurge
{
public:
    ManualPurgeDialog(Dialogs& dialogs, QWidget* parent);
    ~ManualPurgeDialog() override;

    // Fills the boxes, shows the dialog modally until a button hides it, and reads the amount and
    // the answer code back; a code other than 1, 2 or 3 counts as Ok.
    ManualPurgeAnswer ask(const PurgeCoupon& coupon) override;

private:
    void fill(const PurgeCoupon& coupon);

    Dialogs& m_dialogs;
    QWidget* m_parent;
    std::unique_ptr<frmPurge> m_form;
};
