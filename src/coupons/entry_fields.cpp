/*
 * Watches registered controls through one event filter and acts on their key and focus events.
 * Each registering method adds a bit to the control's entry in m_roles, and eventFilter looks
 * those bits up to choose what to do. Only an Enter turned into a Tab is consumed; other events go
 * on to the control.
 */
#include "coupons/entry_fields.h"

#include "platform/clock.h"
#include "platform/date_text.h"
#include "platform/number_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Each role is a bit of its own, so roles combine: a box with all three holds 1 + 2 + 4 = 7.
enum Role
{
    EnterAsTab = 1,
    SelectAll = 2,
    FormatOnLeaving = 4
};

} // namespace

EntryFields::EntryFields(QObject* parent) : QObject(parent) {}

void EntryFields::enterActsAsTab(QWidget* control)
{
    // A control not seen before starts at 0, so the registering calls may come in any order.
    m_roles[control] |= EnterAsTab;
    control->installEventFilter(this);
}

void EntryFields::selectAllOnFocus(QLineEdit* box)
{
    m_roles[box] |= SelectAll;
    box->installEventFilter(this);
}

void EntryFields::formatOnLeaving(QLineEdit* box, Format format)
{
    m_roles[box] |= FormatOnLeaving;
    m_formats[box] = format;
    box->installEventFilter(this);
}

QString EntryFields::formatted(const QString& text, Format format)
{
    const QLocale locale;
    if (format == Format::Amount) {
        // In en_US 1234.5 becomes 1,234.50; a text that does not read as a number is returned as
        // typed.
        const auto amount = text::numberFromLocaleText(text, locale);
        return amount ? text::formatNumber(*amount, u"#,##0.00", locale) : text;
    }
    const auto date = text::dateFromText(text, locale, appClock().today());
    return date ? text::numericDate(*date, locale) : text;
}

bool EntryFields::eventFilter(QObject* watched, QEvent* event)
{
    const int roles = m_roles.value(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift does not prevent the move, and the Tab is posted without modifiers, so Shift+Enter
        // also goes forward.
        if ((roles & EnterAsTab) && enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The control never sees the Enter; a Tab goes to the focus widget once this returns.
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(watched);
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // The cast holds because selectAllOnFocus, which accepts only a QLineEdit, is the one
        // place that sets this bit.
        if (roles & SelectAll)
            static_cast<QLineEdit*>(watched)->selectAll();
        break;
    case QEvent::FocusOut:
        if (roles & FormatOnLeaving) {
            auto* box = static_cast<QLineEdit*>(watched);
            const QString text = formatted(box->text(), m_formats.value(box));
            // Setting an equal text would still reset the cursor and the undo history.
            if (text != box->text())
                box->setText(text);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
