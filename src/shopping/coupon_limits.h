#pragma once

#include <QObject>
#include <QStringView>

class Dialogs;
class QCheckBox;
class QLineEdit;

// Keeps the double and triple limits valid and consistent with each other and with the No
// Doubling and No Tripling switches while the user edits them: the formats on entering and
// leaving a box, the checks on leaving one, and the enabled states and the tripling check when a
// switch changes, whether the user or the code changes it.
class CouponLimits : public QObject
{
    Q_OBJECT
public:
    CouponLimits(QLineEdit* txtDoubleLimit, QLineEdit* txtTripleLimit, QCheckBox* chkNoDouble,
                 QCheckBox* chkNoTriple, Dialogs& dialogs, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterBox(QLineEdit* box);
    void txtDoubleLimit_LostFocus();
    void txtTripleLimit_LostFocus();
    void chkNoDouble_Click();
    void chkNoTriple_Click();
    void triplingCheck();
    void correctDoubleLimit();
    void focusCorrected(QLineEdit* box);
    double limit(const QLineEdit* box) const;
    void rewrite(QLineEdit* box, QStringView format);

    QLineEdit* m_double;
    QLineEdit* m_triple;
    QCheckBox* m_noDouble;
    QCheckBox* m_noTriple;
    Dialogs& m_dialogs;
};
