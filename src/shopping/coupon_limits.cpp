#include "shopping/coupon_limits.h"

#include "platform/dialogs.h"
#include "platform/number_text.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

const QString notAboveTriple =
    QStringLiteral("Double Coupon Limit must be\rgreater than Triple Coupon Limit!");
constexpr char16_t focusedFormat[] = u"#,##0.00";
constexpr char16_t leftFormat[] = u"##0.00";

// A limit plus or minus a cent, written as a plain decimal number: no group separators, the
// locale's decimal point, at most 15 significant digits (0.35 plus 0.01 is 0.36).
QString plainNumber(double value, const QLocale& locale)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), locale.decimalPoint());
}

Qt::FocusReason focusReason(const QEvent* event)
{
    return static_cast<const QFocusEvent*>(event)->reason();
}

// A menu, opened with the mouse or from the keyboard, a message box or another window holds the
// focus only for a while: the box is neither left nor entered.
bool isFocusLent(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

// The box is left when the user moves the focus to another control beside it. The code moving the
// focus, or a tab selected in place of the box's own (which hides the box), is no leaving: a menu
// command reads the limits as they stand, and the check runs when the user leaves the box after
// coming back to it.
bool isLeftByUser(const QLineEdit* box, Qt::FocusReason reason)
{
    const bool userMove = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    return userMove && box->isVisible();
}

} // namespace

CouponLimits::CouponLimits(QLineEdit* txtDoubleLimit, QLineEdit* txtTripleLimit, QCheckBox* chkNoDouble,
                           QCheckBox* chkNoTriple, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_double(txtDoubleLimit), m_triple(txtTripleLimit), m_noDouble(chkNoDouble),
      m_noTriple(chkNoTriple), m_dialogs(dialogs)
{
    m_double->installEventFilter(this);
    m_triple->installEventFilter(this);
    connect(m_noDouble, &QCheckBox::toggled, this, &CouponLimits::chkNoDouble_Click);
    connect(m_noTriple, &QCheckBox::toggled, this, &CouponLimits::chkNoTriple_Click);
}

bool CouponLimits::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || isFocusLent(focusReason(event)))
        return QObject::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    if (type == QEvent::FocusIn) {
        // The box takes the focus first, so the selection made here is the one that stays.
        box->event(event);
        enterBox(box);
        return true;
    }
    if (!isLeftByUser(box, focusReason(event)))
        return QObject::eventFilter(watched, event);
    // The check runs once the focus has arrived where it goes, as it may show a message and
    // bring the focus back.
    QMetaObject::invokeMethod(
        this, [this, box] { box == m_double ? txtDoubleLimit_LostFocus() : txtTripleLimit_LostFocus(); },
        Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

double CouponLimits::limit(const QLineEdit* box) const
{
    return text::numberFromText(box->text(), QLocale());
}

// Formats the number the text reads as in the locale; a text that is no number stays as it is.
void CouponLimits::rewrite(QLineEdit* box, QStringView format)
{
    const QLocale locale;
    if (const auto number = text::numberFromLocaleText(box->text(), locale))
        box->setText(text::formatNumber(*number, format, locale));
}

void CouponLimits::enterBox(QLineEdit* box)
{
    rewrite(box, focusedFormat);
    box->setSelection(0, static_cast<int>(box->text().size()));
}

void CouponLimits::focusCorrected(QLineEdit* box)
{
    rewrite(box, focusedFormat);
    box->setSelection(0, static_cast<int>(box->text().size()));
    box->setFocus();
}

void CouponLimits::correctDoubleLimit()
{
    m_double->setText(plainNumber(limit(m_triple) + 0.01, QLocale()));
    focusCorrected(m_double);
}

void CouponLimits::txtDoubleLimit_LostFocus()
{
    rewrite(m_double, leftFormat);
    const double doubleLimit = limit(m_double);
    if (doubleLimit <= 0) {
        m_dialogs.message(QStringLiteral("Double Coupon Limit must be greater than zero!"));
    } else if (limit(m_triple) >= doubleLimit && !m_noTriple->isChecked()) {
        m_dialogs.message(notAboveTriple);
    } else {
        return;
    }
    correctDoubleLimit();
}

void CouponLimits::txtTripleLimit_LostFocus()
{
    rewrite(m_triple, leftFormat);
    const QLocale locale;
    const double tripleLimit = limit(m_triple);
    if (tripleLimit <= 0) {
        m_dialogs.message(QStringLiteral("Triple Coupon Limit must be greater than zero!"));
        m_triple->setText(plainNumber(tripleLimit + 0.01, locale));
    } else {
        const double doubleLimit = limit(m_double);
        if (tripleLimit < doubleLimit)
            return;
        m_dialogs.message(QStringLiteral("Triple Coupon Limit must be\rless than Double Coupon Limit!"));
        if (tripleLimit - 0.01 <= 0)
            m_double->setText(plainNumber(tripleLimit + 0.01, locale));
        else
            m_triple->setText(plainNumber(doubleLimit - 0.01, locale));
    }
    focusCorrected(m_triple);
}

void CouponLimits::chkNoDouble_Click()
{
    m_double->setEnabled(!m_noDouble->isChecked());
    chkNoTriple_Click();
}

void CouponLimits::chkNoTriple_Click()
{
    m_triple->setEnabled(!m_noDouble->isChecked() && !m_noTriple->isChecked());
    if (m_triple->isEnabled())
        triplingCheck();
}

void CouponLimits::triplingCheck()
{
    if (limit(m_triple) < limit(m_double))
        return;
    m_dialogs.message(notAboveTriple);
    correctDoubleLimit();
}
