#include "app/frm_main.h"
#include "app/settings_keys.h"
#include "shopping_files.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The worked example's files open in the real main window.
struct Trip
{
    Trip()
    {
        files.addWorkedExample();
        w = &f.start();
        open(QStringLiteral("coupons.cpn"), QStringLiteral("Coupon Database opened"));
        open(QStringLiteral("list.shl"), QStringLiteral("Shopping List Database opened"));
    }

    void open(const QString& name, const QString& message)
    {
        f.dialogs.expectOpenFile(files.dir.filePath(name));
        f.dialogs.expectMessage(message);
        f.trigger(QStringLiteral("mnuFileOpen"));
    }

    void goShopping()
    {
        f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                Dialogs::Icon::Information);
        f.trigger(QStringLiteral("mnuFileGoShopping"));
    }

    QStringList lines() { return f.queryLines(); }

    ShoppingFiles files;
    MainWindowFixture f;
    frmMain* w = nullptr;
};

// The key of the letter underlined in a menu item's caption.
Qt::Key mnemonicKey(const QAction* item)
{
    const QString caption = item->text();
    return static_cast<Qt::Key>(caption.at(caption.indexOf(QLatin1Char('&')) + 1).toUpper().unicode());
}

// Opens the File menu with Alt+F or a click on the menu bar, and chooses `item` in it by its
// underlined letter or a click, as the user does.
void chooseFromFileMenu(frmMain& w, QAction* item, bool fromKeyboard)
{
    QMenuBar* bar = w.menuBar();
    auto* file = w.findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (fromKeyboard)
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    QCOMPARE(QApplication::activePopupWidget(), file);
    if (fromKeyboard)
        QTest::keyClick(file, mnemonicKey(item));
    else
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
    settle();
    settle();
}

} // namespace

class TestGoShopping : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // A trip as a user makes it: the search lists and marks the coupons, a second search finds
    // nothing new, and once the marks are cleared the coupons are found again.
    void searchClearAndSearchAgain()
    {
        Trip trip;
        auto* tabs = trip.f.widget<QTabWidget>(QStringLiteral("SSTabMain"));
        tabs->setCurrentIndex(0);
        QVERIFY(!trip.f.action(QStringLiteral("mnuFilePrintQuery"))->isEnabled());

        trip.goShopping();
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(trip.lines(), workedExampleLines);
        QVERIFY(trip.w->state().GotQuery);
        QVERIFY(trip.f.action(QStringLiteral("mnuFilePrintQuery"))->isEnabled());
        QCOMPARE(trip.files.committedMarks(), (QList<bool>{true, true, false, true, true}));
        auto* progress = trip.f.widget<QProgressBar>(QStringLiteral("ProgressBar1"));
        QCOMPARE(progress->maximum(), 3); // the two items after the search's start
        QCOMPARE(progress->value(), 3);

        trip.goShopping();
        QCOMPARE(trip.lines(), (QStringList{workedExampleLines[0], "", "[ ]CEREAL", "[ ]DAIRY", "",
                                            "Total coupons located: 0", "Total Savings: $0.00"}));

        trip.f.trigger(QStringLiteral("mnuOptionsClearUsed")); // no message of its own
        QCOMPARE(trip.files.committedMarks(), (QList<bool>{false, false, false, false, false}));
        QVERIFY(trip.lines().contains(QStringLiteral("Meadow  Butter  Fridge door")));

        trip.goShopping();
        QVERIFY(trip.lines().contains(QStringLiteral("Total coupons located: 4"))); // the butter too
    }

    // The limits as the boxes and switches on the Options tab hold them when the search starts.
    void searchReadsTheLimitsOfTheOptionsTab_data()
    {
        QTest::addColumn<QString>("doubleLimit");
        QTest::addColumn<QString>("tripleLimit");
        QTest::addColumn<bool>("noDoubling");
        QTest::addColumn<bool>("noTripling");
        QTest::addColumn<QString>("savings");
        QTest::addColumn<QString>("locale");
        const QString us = QStringLiteral("en_US");
        const QString german = QStringLiteral("de_DE");
        QTest::newRow("as stored") << ".50"
                                   << ".35" << false << false << "Total Savings: $2.40" << us;
        QTest::newRow("no tripling") << ".50"
                                     << ".35" << false << true << "Total Savings: $2.05" << us;
        QTest::newRow("no doubling") << ".50"
                                     << ".35" << true << false << "Total Savings: $1.30" << us;
        QTest::newRow("higher limits") << "1.00"
                                       << ".60" << false << false << "Total Savings: $3.90" << us;
        QTest::newRow("German, the defaults") << ".50"
                                              << ".35" << false << false << "Total Savings: $2,40" << german;
        QTest::newRow("German, typed") << "1,00"
                                       << "0,60" << false << false << "Total Savings: $3,90" << german;
    }

    void searchReadsTheLimitsOfTheOptionsTab()
    {
        QFETCH(QString, doubleLimit);
        QFETCH(QString, tripleLimit);
        QFETCH(bool, noDoubling);
        QFETCH(bool, noTripling);
        QFETCH(QString, savings);
        QFETCH(QString, locale);
        const LocaleScope inLocale(locale);
        Trip trip;
        trip.f.widget<QLineEdit>(QStringLiteral("txtDoubleLimit"))->setText(doubleLimit);
        trip.f.widget<QLineEdit>(QStringLiteral("txtTripleLimit"))->setText(tripleLimit);
        trip.f.widget<QCheckBox>(QStringLiteral("chkNoTriple"))->setChecked(noTripling);
        trip.f.widget<QCheckBox>(QStringLiteral("chkNoDouble"))->setChecked(noDoubling);
        trip.goShopping();
        QCOMPARE(trip.lines().last(), savings);
    }

    // A limit being typed is no limit left: a command chosen from the menu, opened from the
    // keyboard or with the mouse, finds the text as typed, and neither opening the menu nor the
    // search's own switch to the Query Output tab runs the box's leaving check.
    void aMenuCommandFindsTheLimitAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("fromKeyboard");
        // Tripling up to 0.60 with doubling up to 0.50: the oat rings and the milk count three times.
        const QString triple = QStringLiteral("txtTripleLimit");
        const QString doubled = QStringLiteral("txtDoubleLimit");
        const QString search = QStringLiteral("mnuFileGoShopping");
        const QString exit = QStringLiteral("mnuFileExit");
        QTest::newRow("Go Shopping from the keyboard") << triple << "0.6" << search << true;
        QTest::newRow("Go Shopping with the mouse") << triple << "0.6" << search << false;
        QTest::newRow("Exit from the keyboard") << doubled << ".77" << exit << true;
        QTest::newRow("Exit with the mouse") << doubled << ".77" << exit << false;
    }

    void aMenuCommandFindsTheLimitAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, item);
        QFETCH(bool, fromKeyboard);
        Trip trip;
        trip.f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->setCurrentIndex(3);
        auto* limitBox = trip.f.widget<QLineEdit>(box);
        limitBox->setFocus(Qt::TabFocusReason); // entering selects the whole text
        settle();
        QTest::keyClicks(limitBox, typed);
        QCOMPARE(limitBox->text(), typed);

        if (item == QLatin1String("mnuFileGoShopping")) {
            trip.f.dialogs.expectMessage(QStringLiteral("Coupon search completed"), QStringLiteral("Search"),
                                         Dialogs::Icon::Information);
        } else {
            trip.f.dialogs.expectQuestion(QStringLiteral("Close all data files and exit?"),
                                          QStringLiteral("Exit Snipkeeper?"), true);
        }
        chooseFromFileMenu(*trip.w, trip.f.action(item), fromKeyboard);
        trip.f.dialogs.verifyAllUsed();

        QCOMPARE(limitBox->text(), typed);
        if (item == QLatin1String("mnuFileGoShopping")) {
            QCOMPARE(trip.f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
            QCOMPARE(trip.lines().last(), QStringLiteral("Total Savings: $3.90"));
        } else {
            QVERIFY(!trip.w->isVisible());
            QCOMPARE(trip.f.settings.read(settings::appName, settings::DCLim.section, settings::DCLim.key,
                                          QString()),
                     typed);
        }
    }
};

QTEST_MAIN(TestGoShopping)
#include "tst_go_shopping.moc"
