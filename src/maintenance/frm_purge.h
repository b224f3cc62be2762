#pragma once

#include <QDialog>

class Dialogs;
class QButtonGroup;
class QGroupBox;
class QKeyEvent;
class QLineEdit;

// The whole number a box holds, as the purge and the amount's bound read it: the number at the
// start of its text rounded to the nearest whole number; an empty box holds 0.
qint32 wholeNumberOf(const QString& text);

// The manual purge dialog: shows one qualifying coupon and lets the user choose how many of its
// coupons go (Text6), cancel the purge, or switch the rest of the purge to one of the automatic
// modes. A button sets the answer code in the hidden box text7 (0 Ok, 1 Cancel, 2 Single, 3 All)
// and hides the dialog; the purge fills the boxes before and reads them after. Escape on a button
// and closing the window through its frame count as Cancel, with its question. The amount's whole
// text is selected whenever it takes the focus. A read-only box too narrow for its text in the
// font at hand widens into the room on its right, and a text that still does not fit shows from
// its start.
class frmPurge : public QDialog
{
    Q_OBJECT
public:
    explicit frmPurge(Dialogs& dialogs, QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLineEdit* Text2; // brand
    QLineEdit* Text3; // product
    QLineEdit* Text4; // quantity
    QLineEdit* Text5; // expiration date
    QLineEdit* Text8; // value
    QLineEdit* Text9; // location
    QLineEdit* Text6; // the deletion amount
    QLineEdit* text7; // hidden: the quantity in, the answer code out
    QGroupBox* Frame2;
    QButtonGroup* Command1; // Ok, Cancel, Single, All by index

    void Command1_Click(int index);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildControls();
    // Refuses every key that produces a character other than a digit, with a beep.
    bool Text6_KeyPress(QKeyEvent* key);
    void Text6_GotFocus();
    void Text6_LostFocus();
    void answer(int code);
    void showWhole(QLineEdit* box, int givenWidth);

    Dialogs& m_dialogs;
    bool m_placed = false;
};
