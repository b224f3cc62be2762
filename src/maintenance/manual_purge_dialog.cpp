/*
 * Puts the purge's question about one coupon to the user: fills the form's boxes, runs it modally
 * and turns what the boxes then hold into an answer. One form serves all questions of the object.
 */
#include "maintenance/manual_purge_dialog.h"

#include "maintenance/frm_purge.h"
#include "platform/date_text.h"
#include "platform/number_text.h"
#include "reports/coupon_columns.h"

#include <QLineEdit>

ManualPurgeDialog::ManualPurgeDialog(Dialogs& dialogs, QWidget* parent) : m_dialogs(dialogs), m_parent(parent)
{
}

ManualPurgeDialog::~ManualPurgeDialog() = default;

ManualPurgeAnswer ManualPurgeDialog::ask(const PurgeCoupon& coupon)
{
    if (!m_form)
        m_form = std::make_unique<frmPurge>(m_dialogs, m_parent);
    fill(coupon);
    m_form->exec();
    ManualPurgeAnswer answer;
    // After a confirmed Cancel this is 0, because the form sets the box to 0 first.
    answer.amount = wholeNumberOf(m_form->Text6->text());
    // The form has replaced the quantity in text7 with the button's code by now: for a quantity of
    // 3, Ok turns 3 into 0, the default case.
    switch (wholeNumberOf(m_form->text7->text())) {
    case 1:
        answer.choice = ManualPurgeAnswer::Choice::Cancel;
        break;
    case 2:
        answer.choice = ManualPurgeAnswer::Choice::Single;
        break;
    case 3:
        answer.choice = ManualPurgeAnswer::Choice::All;
        break;
    default:
        answer.choice = ManualPurgeAnswer::Choice::Ok;
        break;
    }
    m_form->hide();
    return answer;
}

void ManualPurgeDialog::fill(const PurgeCoupon& coupon)
{
    m_form->Text2->setText(coupon.brand);
    m_form->Text3->setText(coupon.product);
    m_form->Text4->setText(QString::number(coupon.quantity));
    m_form->Text5->setText(text::shortDate(coupon.expiration));
    m_form->Text8->setText(text::formatNumber(coupon.value, u"$##0.00"));
    m_form->Text9->setText(locationText(locationOf(coupon.location)));
    m_form->Text6->setText(QStringLiteral("1"));
    m_form->Text6->selectAll();
    // Needed for each coupon, since the last answer overwrote it. The form caps the amount with
    // it: at quantity 4, a typed 9 becomes 4 when Text6 loses focus.
    m_form->text7->setText(QString::number(coupon.quantity));
}
