/*
 * Carries field values into widgets and back: showValue fills the widget and keeps the same value
 * in m_shown, enteredValue reads the widget, and isModified compares the two. Because states are
 * compared and edits are not counted, a change typed and then undone by hand leaves the control
 * unmodified. showValue sets the baseline, so it comes before isModified can tell anything.
 */
#include "app/bound_controls.h"

#include "platform/value_text.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

void LineEditBinding::showValue(const QVariant& value)
{
    m_shown = text::boundText(value);
    m_edit->setText(m_shown);
}

QVariant LineEditBinding::enteredValue() const
{
    return m_edit->text();
}

bool LineEditBinding::isModified() const
{
    return m_edit->text() != m_shown;
}

void ComboBinding::showValue(const QVariant& value)
{
    m_shown = text::boundText(value);
    m_combo->setEditText(m_shown);
}

QVariant ComboBinding::enteredValue() const
{
    return m_combo->currentText();
}

bool ComboBinding::isModified() const
{
    return m_combo->currentText() != m_shown;
}

void CheckBinding::showValue(const QVariant& value)
{
    m_shown = value.toBool();
    m_check->setChecked(m_shown);
}

QVariant CheckBinding::enteredValue() const
{
    return m_check->isChecked();
}

bool CheckBinding::isModified() const
{
    return m_check->isChecked() != m_shown;
}

void keepTextAcrossModelResets(QComboBox* combo)
{
    // Both lambdas own this string, so it lives as long as their connections.
    auto kept = std::make_shared<QString>();
    QAbstractItemModel* model = combo->model();
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, combo,
                     [combo, kept] { *kept = combo->currentText(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, [combo, kept] {
        // Setting index -1 clears the edit text, so the kept text goes in afterwards.
        combo->setCurrentIndex(-1);
        combo->setEditText(*kept);
    });
}
