/*
 * Drives the two coupon limit boxes and their No Doubling and No Tripling switches in the real
 * main window, and pins what happens when a box is entered or left or a switch changes. Each test
 * builds a LimitsWindow, queues the messages it expects, acts through editAndLeave() or direct
 * clicks, lets events settle and then compares texts and focus. The table behind rules() holds one
 * scenario per row, while the remaining tests cover tab changes, locale separators and repeated
 * leaving. Expected messages have to be queued before the action that raises them.
 */
#include "app/frm_main.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The zero messages go with a correction of the box itself or of its neighbour's value by a cent;
// the rows below show that a zero or empty double limit brings this message alone, without the
// comparison message as well.
const QString zeroDouble = QStringLiteral("Double Coupon Limit must be greater than zero!");
const QString zeroTriple = QStringLiteral("Triple Coupon Limit must be greater than zero!");
// The line break inside this text and the next is a bare \r, so keep it when editing either one.
const QString notAboveTriple =
    QStringLiteral("Double Coupon Limit must be\rgreater than Triple Coupon Limit!");
const QString notBelowDouble = QStringLiteral("Triple Coupon Limit must be\rless than Double Coupon Limit!");

// Runs settle() three times, so that a focus change, the check it sets off and the focus being put
// back can all finish before a test compares anything.
void settleFocus()
{
    for (int i = 0; i < 3; ++i)
        settle();
}

// The limits' four controls on the Options tab of the real main window; the focus starts on the
// control after them in the tab order (the first purge item option).
struct LimitsWindow
{
    // The triple limit comes first, the double limit second. Both are strings, so swapped
    // arguments compile and quietly test the opposite relation.
    LimitsWindow(const QString& tripleText, const QString& doubleText)
    {
        f.start();
        txtDoubleLimit = f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"));
        txtTripleLimit = f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"));
        chkNoDouble = f.widget<QCheckBox>(QStringLiteral("chkNoDouble"));
        chkNoTriple = f.widget<QCheckBox>(QStringLiteral("chkNoTriple"));
        other = f.widget<QWidget>(QStringLiteral("optPurgeItem0"));
        // The Options tab has to be the current page before the focus is set, because a widget on
        // a hidden page cannot take the focus at once.
        f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        txtDoubleLimit->setText(doubleText);
        txtTripleLimit->setText(tripleText);
        // Starting outside both boxes means that a later setFocus() on a box is a real entry, and
        // that the texts above were set without the user's typing.
        other->setFocus();
        settleFocus();
    }

    // Declared first because the reference below binds to its member. The raw pointers after it
    // are filled in by the constructor once start() has run, and are only borrowed from the
    // window.
    MainWindowFixture f;
    ScriptedDialogs& dialogs = f.dialogs;
    QLineEdit* txtDoubleLimit;
    QLineEdit* txtTripleLimit;
    QCheckBox* chkNoDouble;
    QCheckBox* chkNoTriple;
    QWidget* other;
};

// Enters the box as the user does, types `typed` over its text unless it is null, and leaves it
// with the key (none for Qt::Key_unknown).
void editAndLeave(QLineEdit* box, const QString& typed, Qt::Key key)
{
    // With the tab focus reason a QLineEdit selects its text, just as when the user tabs into it.
    box->setFocus(Qt::TabFocusReason);
    settleFocus();
    // Null and empty differ here: a null text leaves the box as it is, while an empty one clears
    // it and types nothing, which is how the "empty" rows get a blank box.
    if (!typed.isNull()) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
    }
    // The box keeps the focus and its unchecked text, so the caller can leave it in some other
    // way, such as a mouse click or a change of tab.
    if (key == Qt::Key_unknown)
        return;
    QTest::keyClick(box, key);
    settleFocus();
}

QString focusName()
{
    // With no focus widget this gives an empty name, so a comparison fails with a readable message
    // instead of dereferencing null.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

// No window is shared between tests or rows: each builds its own, so a corrected limit or a set
// switch cannot carry over into the next.
class TestLimits : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // Rows read as starting texts, preset, action, typed text, messages and then the state
    // afterwards. A refused limit is replaced by the nearest one a cent inside the rule, and the
    // focus ends in the box concerned with its text selected.
    void rules_data()
    {
        QTest::addColumn<QString>("triple");
        QTest::addColumn<QString>("doubled");
        QTest::addColumn<QString>("preset"); // switches set before the action
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        // The results list the double limit before the triple one, the reverse of the starting
        // texts in the first two columns.
        QTest::addColumn<QString>("doubleAfter");
        QTest::addColumn<QString>("tripleAfter");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("doubleEnabled");
        QTest::addColumn<bool>("tripleEnabled");
        const QString none; // a null text: nothing typed
        // Nothing is typed, yet 0.5 reads 0.50 afterwards: entering is enough to bring the text to
        // two decimals.
        QTest::newRow("entering the double box") << "0.35"
                                                 << "0.5"
                                                 << ""
                                                 << "enter double" << none << QStringList() << "0.50"
                                                 << "0.35"
                                                 << "txtDoubleLimit" << true << true;
        QTest::newRow("double left as it is") << "0.35"
                                              << "0.5"
                                              << ""
                                              << "leave double" << none << QStringList() << "0.50"
                                              << "0.35"
                                              << "txtTripleLimit" << true << true;
        // The correction starts from the triple limit and not from zero: 0.35 + 0.01 = 0.36.
        QTest::newRow("double 0") << "0.35"
                                  << "0.50"
                                  << ""
                                  << "leave double"
                                  << "0" << QStringList{zeroDouble} << "0.36"
                                  << "0.35"
                                  << "txtDoubleLimit" << true << true;
        // An empty box counts as zero and gets the same message and the same 0.36.
        QTest::newRow("double empty") << "0.35"
                                      << "0.50"
                                      << ""
                                      << "leave double"
                                      << "" << QStringList{zeroDouble} << "0.36"
                                      << "0.35"
                                      << "txtDoubleLimit" << true << true;
        QTest::newRow("double below triple") << "0.35"
                                             << "0.50"
                                             << ""
                                             << "leave double"
                                             << "0.30" << QStringList{notAboveTriple} << "0.36"
                                             << "0.35"
                                             << "txtDoubleLimit" << true << true;
        // Equal limits are refused too, as the double limit must be strictly greater.
        QTest::newRow("double equal to triple") << "0.35"
                                                << "0.50"
                                                << ""
                                                << "leave double"
                                                << "0.35" << QStringList{notAboveTriple} << "0.36"
                                                << "0.35"
                                                << "txtDoubleLimit" << true << true;
        // Enter runs the same check as Tab and ends with the same text and focus.
        QTest::newRow("double left with Enter") << "0.35"
                                                << "0.50"
                                                << ""
                                                << "enter key double"
                                                << "0.30" << QStringList{notAboveTriple} << "0.36"
                                                << "0.35"
                                                << "txtDoubleLimit" << true << true;
        // With tripling off the double limit is not compared with the triple one, so 0.30 stays
        // although 0.35 is in the other box. Tab passes over the disabled triple box to
        // chkNoDouble.
        QTest::newRow("double below triple, no tripling") << "0.35"
                                                          << "0.50"
                                                          << "noTriple"
                                                          << "leave double"
                                                          << "0.30" << QStringList() << "0.30"
                                                          << "0.35"
                                                          << "chkNoDouble" << true << false;
        // The triple limit is corrected downwards from the double limit: 0.50 - 0.01 = 0.49.
        QTest::newRow("triple above double") << "0.35"
                                             << "0.50"
                                             << ""
                                             << "leave triple"
                                             << "0.60" << QStringList{notBelowDouble} << "0.50"
                                             << "0.49"
                                             << "txtTripleLimit" << true << true;
        // The click lands in the double box, but the refused triple box has the focus again at the
        // end.
        QTest::newRow("triple left with a click") << "0.35"
                                                  << "0.50"
                                                  << ""
                                                  << "click from triple"
                                                  << "0.60" << QStringList{notBelowDouble} << "0.50"
                                                  << "0.49"
                                                  << "txtTripleLimit" << true << true;
        // A cent below the double limit would make the triple limit 0.00, so here the double limit
        // rises to 0.02 and the triple limit stays at 0.01.
        QTest::newRow("both a cent") << "0.01"
                                     << "0.01"
                                     << ""
                                     << "leave triple" << none << QStringList{notBelowDouble} << "0.02"
                                     << "0.01"
                                     << "txtTripleLimit" << true << true;
        // The zero correction of the triple box adds a cent to its own value, so empty becomes
        // 0.00 + 0.01 = 0.01.
        QTest::newRow("triple empty") << "0.35"
                                      << "0.50"
                                      << ""
                                      << "leave triple"
                                      << "" << QStringList{zeroTriple} << "0.50"
                                      << "0.01"
                                      << "txtTripleLimit" << true << true;
        // The same cent is added to a negative value: -1 + 0.01 = -0.99, which is still below
        // zero.
        QTest::newRow("triple negative") << "0.35"
                                         << "0.50"
                                         << ""
                                         << "leave triple"
                                         << "-1" << QStringList{zeroTriple} << "0.50"
                                         << "-0.99"
                                         << "txtTripleLimit" << true << true;
        // No Doubling disables both boxes, whereas No Tripling further down disables only the
        // triple one. The texts stay as they were in both cases.
        QTest::newRow("No Doubling set") << "0.35"
                                         << "0.50"
                                         << ""
                                         << "set noDouble" << none << QStringList() << "0.50"
                                         << "0.35"
                                         << "optPurgeItem0" << false << false;
        // While No Doubling is set the pair 0.60 and 0.50 stands without a message. Clearing it
        // runs the check of the double box, which gives 0.60 + 0.01 = 0.61 and takes the focus
        // there.
        QTest::newRow("No Doubling cleared")
            << "0.60"
            << "0.50"
            << "noDouble"
            << "clear noDouble" << none << QStringList{notAboveTriple} << "0.61"
            << "0.60"
            << "txtDoubleLimit" << true << true;
        QTest::newRow("No Tripling set") << "0.35"
                                         << "0.50"
                                         << ""
                                         << "set noTriple" << none << QStringList() << "0.50"
                                         << "0.35"
                                         << "optPurgeItem0" << true << false;
        QTest::newRow("No Tripling cleared")
            << "0.35"
            << "0.30"
            << "noTriple"
            << "clear noTriple" << none << QStringList{notAboveTriple} << "0.36"
            << "0.35"
            << "txtDoubleLimit" << true << true;
        // Repeats the row above with a real click, which can move the focus to the checkbox first,
        // and must still end in the double box.
        QTest::newRow("No Tripling clicked off")
            << "0.35"
            << "0.30"
            << "noTriple"
            << "click noTriple" << none << QStringList{notAboveTriple} << "0.36"
            << "0.35"
            << "txtDoubleLimit" << true << true;
    }

    void rules()
    {
        QFETCH(QString, triple);
        QFETCH(QString, doubled);
        QFETCH(QString, preset);
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, doubleAfter);
        QFETCH(QString, tripleAfter);
        QFETCH(QString, focus);
        QFETCH(bool, doubleEnabled);
        QFETCH(bool, tripleEnabled);

        LimitsWindow w(triple, doubled);
        if (preset == QLatin1String("noDouble"))
            w.chkNoDouble->setChecked(true);
        if (preset == QLatin1String("noTriple"))
            w.chkNoTriple->setChecked(true);
        // Queued after the presets, since the messages belong to the action and setting a switch
        // beforehand is expected to bring none.
        for (const QString& message : messages)
            w.dialogs.expectMessage(message);

        // This must be tested before the next branch, because "enter double" also ends with
        // "double". The "noDouble" actions do not match there, as the comparison is case
        // sensitive.
        if (action == QLatin1String("enter double")) {
            w.txtDoubleLimit->setFocus(Qt::TabFocusReason);
            settleFocus();
        } else if (action.endsWith(QLatin1String("double"))) {
            editAndLeave(w.txtDoubleLimit, typed,
                         action.startsWith(QLatin1String("enter key")) ? Qt::Key_Return : Qt::Key_Tab);
        } else if (action == QLatin1String("leave triple")) {
            editAndLeave(w.txtTripleLimit, typed, Qt::Key_Tab);
        } else if (action == QLatin1String("click from triple")) {
            // No key is sent, so the mouse click on the other box is what leaves this one.
            editAndLeave(w.txtTripleLimit, typed, Qt::Key_unknown);
            QTest::mouseClick(w.txtDoubleLimit, Qt::LeftButton);
            settleFocus();
        } else if (action == QLatin1String("click noTriple")) {
            // Asks the style where the indicator is and clicks its centre. The default position is
            // the middle of the widget, which may lie beyond the part of a wide checkbox that
            // reacts to clicks.
            QStyleOptionButton option;
            option.initFrom(w.chkNoTriple);
            const QRect indicator =
                w.chkNoTriple->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, w.chkNoTriple);
            QTest::mouseClick(w.chkNoTriple, Qt::LeftButton, {}, indicator.center());
            settleFocus();
        } else {
            // Takes the set and clear actions, and any action not matched above. setChecked() does
            // not move the focus, which is why the "set" rows still expect optPurgeItem0.
            QCheckBox* box = action.endsWith(QLatin1String("noDouble")) ? w.chkNoDouble : w.chkNoTriple;
            box->setChecked(action.startsWith(QLatin1String("set")));
            settleFocus();
        }

        QCOMPARE(w.txtDoubleLimit->text(), doubleAfter);
        QCOMPARE(w.txtTripleLimit->text(), tripleAfter);
        QCOMPARE(focusName(), focus);
        QCOMPARE(w.txtDoubleLimit->isEnabled(), doubleEnabled);
        QCOMPARE(w.txtTripleLimit->isEnabled(), tripleEnabled);
        // Whenever a limit box ends up with the focus its whole text must be selected, so that
        // typing replaces it. Rows that end on another control skip this.
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QCOMPARE(box->selectedText(), box->text());
    }

    // Choosing another tab hides the box without leaving it; back on the Options tab the box has
    // the focus again, and leaving it then runs the check.
    void anotherTabLeavesTheCheckForLater()
    {
        LimitsWindow w("0.35", "0.50");
        // Leaves 0.60 in the triple box, above the double limit of 0.50, with the check still to
        // come.
        editAndLeave(w.txtTripleLimit, "0.60", Qt::Key_unknown);
        auto* tabs = w.f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        settleFocus();
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(w.txtTripleLimit->text(), "0.60");

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        settleFocus();
        QCOMPARE(focusName(), "txtTripleLimit");
        // Queued only now, as neither of the two tab changes above should have raised it.
        w.dialogs.expectMessage(notBelowDouble);
        QTest::keyClick(w.txtTripleLimit, Qt::Key_Tab);
        settleFocus();
        QCOMPARE(w.txtTripleLimit->text(), "0.49");
        QCOMPARE(focusName(), "txtTripleLimit");
    }

    // A limit box reads a period or a comma by the same rule as the value box.
    void limitsReadSeparatorsInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");
        // In German the period separates groups of thousands, but 0.125 is no valid grouping, so
        // it is read as a decimal point. The half cent rounds up to 0,13.
        QTest::newRow("German, a period that groups nothing") << "de_DE"
                                                              << "txtTripleLimit"
                                                              << "0.125" << QStringList() << "0,13";
        // Here the period does group thousands, so the value is 2675, shown with a decimal comma
        // and no group separator.
        QTest::newRow("German, a period that groups") << "de_DE"
                                                      << "txtDoubleLimit"
                                                      << "2.675" << QStringList() << "2675,00";
        QTest::newRow("French, a period") << "fr_FR"
                                          << "txtTripleLimit"
                                          << "0.125" << QStringList() << "0,13";
        // The comma is not taken as a decimal separator here: the value counts as zero, which
        // brings the message and the correction to 0.01.
        QTest::newRow("US, a comma that groups nothing") << "en_US"
                                                         << "txtTripleLimit"
                                                         << "0,125" << QStringList{zeroTriple} << "0.01";
        QTest::newRow("British, a comma that groups nothing") << "en_GB"
                                                              << "txtTripleLimit"
                                                              << "0,125" << QStringList{zeroTriple} << "0.01";
        QTest::newRow("Japanese, a comma that groups") << "ja_JP"
                                                       << "txtDoubleLimit"
                                                       << "2,675" << QStringList() << "2675.00";
    }

    void limitsReadSeparatorsInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, shown);
        // Set before the window is built and, being declared first, destroyed after it, so the
        // window spends its whole life in this locale.
        const LocaleScope inLocale(locale);
        LimitsWindow w(QStringLiteral(".35"), QStringLiteral(".50"));
        for (const QString& message : messages)
            w.dialogs.expectMessage(message);
        editAndLeave(w.f.widget<QLineEdit>(box), typed, Qt::Key_Tab);
        QCOMPARE(w.f.widget<QLineEdit>(box)->text(), shown);
    }

    // Each leaving of a box that still reads 0 or less adds a cent after the message.
    void negativeTripleRepeats()
    {
        LimitsWindow w("0.35", "0.50");
        w.dialogs.expectMessage(zeroTriple);
        w.dialogs.expectMessage(zeroTriple);
        editAndLeave(w.txtTripleLimit, "-1", Qt::Key_Tab);
        // The null text leaves the corrected value alone, so the box is just left once more: -1
        // becomes -0.99 the first time and -0.98 now, with one message each.
        editAndLeave(w.txtTripleLimit, QString(), Qt::Key_Tab);
        QCOMPARE(w.txtTripleLimit->text(), "-0.98");
    }
};

// The test class is defined in this source file, so the generated moc code has to be included
// after it.
QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
