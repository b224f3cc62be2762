#pragma once

#include "data/data_source.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// Text box bound to a field.
class LineEditBinding final : public BoundControl
{
public:
    LineEditBinding(QLineEdit* edit, QString field) : m_edit(edit), m_field(std::move(field)) {}
    QString boundField() const override { return m_field; }
    void showValue(const QVariant& value) override;
    QVariant enteredValue() const override;
    bool isModified() const override;

private:
    QLineEdit* m_edit;
    QString m_field;
    QString m_shown;
};

// Editable drop-down list whose text is bound to a field; its list comes from another model.
class ComboBinding final : public BoundControl
{
public:
    ComboBinding(QComboBox* combo, QString field) : m_combo(combo), m_field(std::move(field)) {}
    QString boundField() const override { return m_field; }
    void showValue(const QVariant& value) override;
    QVariant enteredValue() const override;
    bool isModified() const override;

private:
    QComboBox* m_combo;
    QString m_field;
    QString m_shown;
};

// Check box bound to a Yes/No field.
class CheckBinding final : public BoundControl
{
public:
    CheckBinding(QCheckBox* check, QString field) : m_check(check), m_field(std::move(field)) {}
    QString boundField() const override { return m_field; }
    void showValue(const QVariant& value) override;
    QVariant enteredValue() const override;
    bool isModified() const override;

private:
    QCheckBox* m_check;
    QString m_field;
    bool m_shown = false;
};

// Keeps an editable drop-down list's text when the model behind its list is reset (QComboBox
// clears it otherwise).
void keepTextAcrossModelResets(QComboBox* combo);
