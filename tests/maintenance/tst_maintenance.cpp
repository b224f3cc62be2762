/*
 * Drives the coupon window end to end through its expiry check, the marks in its grid, and its
 * automatic and manual purge. A test typically writes a coupon file, opens it in a real main
 * window, queues the messages and questions it expects, triggers a menu action, and then compares
 * the query list, the window state and the file itself. The file is read back over a separate
 * SQLite connection, so the comparison sees committed data and not what the window holds in
 * memory. Manual purges block in a modal dialog, so a driver with its steps has to exist before
 * the action is triggered. Dates count from a fixed test day held in a shared environment, and a
 * test that moves that day must put it back.
 */
#include "data/engine_error.h"
#include "data/engine_fixture.h"
#include "maintenance/frm_purge.h"
#include "platform/qt/twips.h"
#include "state/error_report.h"
#include "support/main_window_fixture.h"
#include "support/test_environment.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <sqlite3.h>

namespace {

// Today is 12/20/2026 (the test clock).
const QDate today{2026, 12, 20};
// Built from `today`, so it has to stand below it: objects in one source file are initialized from
// top to bottom. The table of expiry cases further down leans on both in the same way.
const QDate yesterday = today.addDays(-1);
// 376 days after the test day, far outside the seven days that count as soon, so a coupon with
// this date is neither marked nor purged as expired.
const QDate nextYear{2027, 12, 31};

// Builds a row whose product follows from its brand: "Acme" gives "Acme product", which is the
// text the expected list lines spell out. The location has three distinct cases: the default
// "Drawer", an empty QString that prints as dots, and a null QVariant that prints as "n/a".
CouponRow coupon(const QString& brand, QDate expiration, int quantity, bool inUse = false,
                 const QVariant& location = QStringLiteral("Drawer"))
{
    CouponRow row{brand, brand + QStringLiteral(" product"), QStringLiteral("Dairy")};
    row.expiration = expiration;
    row.quantity = quantity;
    row.inUse = inUse;
    row.location = location;
    return row;
}

// Rows go in by list order, and the tests depend on it: storedCoupons reads them back by rowid,
// and setExpirationText with ID 2 is meant to hit the second row of the list.
void writeCoupons(const QString& path, const QList<CouponRow>& rows)
{
    auto rs = createDataFile(path, DataFileKind::Coupon)->openRecordset(QStringLiteral("Coupons"));
    for (const CouponRow& row : rows)
        addCoupon(*rs, row);
}

// The coupons as another program reads them: brand, quantity and in-use mark.
QStringList storedCoupons(const QString& path)
{
    // A read-only connection of its own sees what has been committed and nothing that the window
    // still holds in an open transaction. That is what lets a test check, in the middle of a
    // purge, that earlier coupons are already written.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT Brand, Quantity, \"In Use\" FROM Coupons ORDER BY rowid", -1, &select,
                       nullptr);
    // One string for each row, so that a whole table compares as a list: brand A with quantity 2
    // and no in-use mark gives "A 2 0", and a deleted coupon is simply absent.
    QStringList rows;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.append(QStringLiteral("%1 %2 %3")
                        .arg(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)))
                        .arg(sqlite3_column_int(select, 1))
                        .arg(sqlite3_column_int(select, 2)));
    // The statement goes before the connection, because sqlite3_close refuses to close a
    // connection that still has a statement open.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// Stores raw text in the date column through plain SQL, past the recordset that addCoupon fills
// with a QDate. This is how a test gets an expiration into the file that a QDate could not
// express, such as "soon" or the 30th of February.
void setExpirationText(const QString& path, int id, const char* text)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Coupons SET Expiration = ?1 WHERE ID = ?2", -1, &update, nullptr);
    // Length -1 lets SQLite read up to the terminating zero, and SQLITE_TRANSIENT makes it take
    // its own copy, so the caller's buffer need not outlive the call.
    sqlite3_bind_text(update, 1, text, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(update, 2, id);
    sqlite3_step(update);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// Runs a statement on a connection of its own, as another program would.
void executeElsewhere(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The result is kept and compared after the close, because a failing QCOMPARE returns from the
    // function at once and would leave the connection open.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// The lines of the query list from top to bottom; both the expiry check and the purge write their
// reports there.
QStringList listLines(MainWindowFixture& f)
{
    return f.queryLines();
}

// Expirations stored by another program that are no dates; the last two sort after any day a check
// or a purge looks for.
void addExpirationsThatAreNoDates()
{
    // Two tests, one for the check and one for the purge, share these rows. Each fetches the
    // column by the name `stored` and as QByteArray, so a change of either here has to be made in
    // both.
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("a word") << QByteArray("soon");
    QTest::newRow("no such month") << QByteArray("2027-13-01 00:00:00");
    QTest::newRow("no such day") << QByteArray("2999-02-30 00:00:00");
}

// Four columns of 16 characters and then the status. "BRAND" with 11 dots makes 16, and a coupon
// line pads its texts the same way, so the two line up in a fixed-width font.
const QString header =
    QStringLiteral("BRAND...........PRODUCT.........LOCATION........EXP-DATE........STATUS");

// Answers the manual purge dialog: each step runs once the dialog shows, inside its modal wait,
// and must end with a button that hides it. A dialog shown with no step left fails the test and
// is cancelled.
class PurgeDialogDriver : public QObject
{
public:
    using Step = std::function<void(frmPurge&)>;
    // Polling starts here, before the dialog exists. The driver has to be constructed before the
    // purge is triggered, since that call does not return until the dialog work is over.
    explicit PurgeDialogDriver(std::deque<Step> steps) : m_steps(std::move(steps)) { poll(); }
    // Steps left over mean that the purge asked about fewer coupons than the test planned, which
    // would otherwise go unnoticed.
    ~PurgeDialogDriver() override
    {
        if (!m_steps.empty())
            QTest::qFail("A step of the purge dialog was never run", __FILE__, __LINE__);
    }
    // The brand in the dialog at the start of each step, in order. Tests compare it to see which
    // coupons were asked about and which were handled without a dialog.
    QStringList brandsShown;

private:
    // Looks for a visible purge dialog, runs at most one step, and then arms a zero timer for the
    // next look. The timer is served by whichever event loop is running, including the nested one
    // of the modal dialog, so steps run while the triggering call is still blocked. Because the
    // timer is armed after the step returns, a step that processes events itself, as typeAmount
    // does while it waits, cannot start the next one.
    void poll()
    {
        auto* dialog = qobject_cast<frmPurge*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            if (m_steps.empty()) {
                // qFail records the failure but does not leave the function, so the dialog still
                // has to be hidden here; otherwise the modal wait would go on and the test would
                // hang instead of failing.
                QTest::qFail("The purge dialog showed once more than expected", __FILE__, __LINE__);
                dialog->text7->setText(QStringLiteral("1"));
                dialog->hide();
            } else {
                // The step leaves the queue before it runs, so the queue already stands at the
                // next one whatever the step does. The brand is noted first as well, because a
                // step ends by hiding the dialog.
                const Step step = std::move(m_steps.front());
                m_steps.pop_front();
                brandsShown.append(dialog->Text2->text());
                step(*dialog);
            }
        }
        // `this` as the context object drops a pending call when the driver is destroyed, so no
        // poll runs on a dead object after the test.
        QTimer::singleShot(0, this, [this] { poll(); });
    }

    std::deque<Step> m_steps;
};

// Index 0 is Ok, 1 Cancel, 2 Single and 3 All, as dialogWindow checks by their captions. An index
// the group does not hold gives null.
QPushButton* button(frmPurge& d, int index)
{
    return qobject_cast<QPushButton*>(d.Command1->button(index));
}

// Accepts the amount as it stands. Where a test clicks without typing first, the dialog's starting
// amount of 1 applies: a coupon of quantity 3 ends at 2.
void clickOk(frmPurge& d)
{
    QTest::mouseClick(button(d, 0), Qt::LeftButton);
}

// Waits for the focus because the amount box selects its whole text on receiving it, and that
// selection is what makes the typed digits replace the old amount instead of joining it. If the
// wait fails, the macro returns from this helper alone and the calling step carries on.
void typeAmount(frmPurge& d, const QString& amount)
{
    QTRY_VERIFY(d.Text6->hasFocus());
    QTest::keyClicks(d.Text6, amount);
}

// The width a line edit's text may take unscrolled: its contents as the style lays them out, less
// the blank Qt leaves at either side and the cursor after the text.
int textRoom(const QLineEdit* box)
{
    // initFrom fills in the general widget state but nothing specific to a line edit, so the frame
    // width and the sunken state are added by hand, as QLineEdit does for itself. Without them the
    // style could report a contents rectangle that differs from the one in use.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    option.state |= QStyle::State_Sunken;
    const QRect contents = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
    // Two pixels at the left, two at the right and one for the cursor: contents 60 pixels wide
    // leave 55 for the text.
    return contents.width() - 2 * 2 - 1;
}

// The coupon grid's marks: none, expired, or expiring today or within the week.
enum class Mark
{
    None,
    Expired,
    Soon
};

// One expiration date with what the grid must show for it on the test day.
struct ExpiryCase
{
    QDate expiration;
    QString tip; // the tooltip with the day count; empty for none
    Mark mark;
};

// Covers both sides of each limit: a day before the test day is expired while the day itself is
// soon, and 7 days ahead is marked while 8 is not. The singular "1 day" and the grouped "10,420"
// check the wording. The position in the list matters too, since gridMarksExpiry writes case i at
// offset i of each block.
const QList<ExpiryCase> expiryCases{
    {QDate(1998, 6, 10), QStringLiteral("Expired 10,420 days ago"), Mark::Expired},
    {today.addDays(-3), QStringLiteral("Expired 3 days ago"), Mark::Expired},
    {yesterday, QStringLiteral("Expired 1 day ago"), Mark::Expired},
    {today, QStringLiteral("Expires today"), Mark::Soon},
    {today.addDays(1), QStringLiteral("Expires in 1 day"), Mark::Soon},
    {today.addDays(5), QStringLiteral("Expires in 5 days"), Mark::Soon},
    {today.addDays(7), QStringLiteral("Expires in 7 days"), Mark::Soon},
    {today.addDays(8), QString(), Mark::None},
    {QDate(2999, 12, 31), QString(), Mark::None},
};

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c)
{
    // Undoes the screen's gamma for one channel from 0 to 1, with a straight line near black and a
    // power curve above it. The three weights add up to 1, so white comes out as 1 and black as 0.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Sorts the two luminances first, so the order of the arguments does not matter. The 0.05 keeps
// the divisor above zero: white with black gives 1.05 / 0.05 = 21, and two equal colours give 1.
double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The largest difference of one colour channel, 0 to 255.
int channelDistance(const QColor& a, const QColor& b)
{
    // Takes the largest difference and not the sum: (30, 30, 30) against (25, 35, 60) differs by
    // 5, 5 and 30, which gives 30.
    return std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
}

// Expired coupons are marked red and those of the coming week amber, over any palette: the hue of
// each mark (0 to 359) lies in its own band, so the two never change places.
bool isRed(const QColor& c)
{
    // Red lies across the point where the hue circle wraps, so both ends count: 350 and 10 are
    // red, 25 is not. Qt reports -1 for a colour without hue, such as grey, and the test for 0 or
    // above keeps that out of the low end.
    const int hue = c.hsvHue();
    return c.hsvSaturation() >= 32 && (hue >= 335 || (hue >= 0 && hue <= 20));
}

bool isAmber(const QColor& c)
{
    // Hues from 21 to 29 belong to neither band, so a colour that drifts between red and amber
    // fails both tests instead of passing as the wrong one.
    const int hue = c.hsvHue();
    return c.hsvSaturation() >= 32 && hue >= 30 && hue <= 55;
}

QTableView* couponGrid(MainWindowFixture& f)
{
    return f.widget<QTableView>(QStringLiteral("dbgCoupons"));
}

// The colour the grid paints behind a cell's text: at its right end, clear of the text and the
// grid line.
QColor paintedColour(MainWindowFixture& f, int row, int column)
{
    // visualRect and the grabbed picture both count from the viewport's corner, so the cell's
    // coordinates can be used in the image as they are. The cell has to be scrolled into view for
    // its pixel to be in the picture.
    QTableView* grid = couponGrid(f);
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    const QImage painted = grid->viewport()->grab().toImage();
    return painted.pixelColor(cell.right() - 3, cell.center().y());
}

// Asks the model directly, without painting. An invalid variant means that the model has nothing
// to say for the role, and the tests read that as "not marked".
QVariant cellRole(MainWindowFixture& f, int row, int column, int role)
{
    QAbstractItemModel* model = couponGrid(f)->model();
    return model->data(model->index(row, column), role);
}

// The clock's tick, as the timer gives it each second.
void tickClock(MainWindowFixture& f)
{
    // QTimer's timeout is a private signal that outside code cannot emit directly, so it is
    // invoked by name. The slots connected to it run without a second of waiting, which makes the
    // number of ticks exact.
    auto* clock = f.widget<QTimer>(QStringLiteral("tmrClock"));
    QVERIFY(clock && clock->isActive());
    QVERIFY(QMetaObject::invokeMethod(clock, "timeout"));
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// "_data" where there is one. Tests of the whole purge or check build their own MainWindowFixture,
// while those of the dialog alone create frmPurge with a ScriptedDialogs. The environment is the
// state they share.
class TestMaintenance : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

    // A main window with a coupon file of `rows` open.
    void openCoupons(MainWindowFixture& f, const QList<CouponRow>& rows)
    {
        // The fixture is started first, then the file is written, and the window opens it last, so
        // it loads the rows as it would any stored file. Changes made afterwards by
        // setExpirationText or executeElsewhere reach a file that is already open.
        f.start();
        writeCoupons(f.filePath(QStringLiteral("c.cpn")), rows);
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
    }

    // Sets the two option groups by clicking. Item 0 takes expired coupons, 1 used ones and 2
    // both; mode 0 asks about each coupon, 1 removes one from each and 2 removes them entirely.
    void choosePurge(MainWindowFixture& f, int item, int mode)
    {
        f.click(QStringLiteral("optPurgeItem%1").arg(item));
        f.click(QStringLiteral("optPurgeMode%1").arg(mode));
    }

    QString path(MainWindowFixture& f) { return f.filePath(QStringLiteral("c.cpn")); }

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the environment and its clock are in place
    // before any window is built.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    void expirationCheck_data()
    {
        QTest::addColumn<QDate>("expiration");
        QTest::addColumn<QString>("line");
        // The date has 8 characters and is followed by 8 dots, so it fills a column of 16 like the
        // three texts before it.
        auto line = [](const QString& date, const QString& status) {
            return QStringLiteral("Acme............Acme product....Drawer..........%1........%2")
                .arg(date, status);
        };
        QTest::newRow("yesterday") << yesterday << line("12/19/26", "EXPIRED!");
        QTest::newRow("years ago") << QDate(1998, 6, 10) << line("06/10/98", "EXPIRED!");
        QTest::newRow("today") << today << line("12/20/26", "Expires today!!!");
        QTest::newRow("in 7 days") << today.addDays(7) << line("12/27/26", "Expires this week!");
        QTest::newRow("in 8 days") << today.addDays(8) << "NO EXPIRED COUPONS";
        QTest::newRow("never expires") << QDate(2999, 12, 31) << "NO EXPIRED COUPONS";
    }

    void expirationCheck()
    {
        QFETCH(QDate, expiration);
        QFETCH(QString, line);
        MainWindowFixture f;
        openCoupons(f, {coupon(QStringLiteral("Acme"), expiration, 1)});
        // A line left from earlier output. The comparison below is of the whole list, so it also
        // proves that the check clears the list before writing.
        f.showQueryLine(QStringLiteral("earlier output"));
        f.dialogs.expectMessage(QStringLiteral("Expiration Date check complete."));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        QCOMPARE(listLines(f), (QStringList{"EXPIRATION DATE CHECK", " ", header, " ", line}));
        // Derived from the expected line: with no coupon to report, the list holds the "none"
        // text, and neither the query flag nor the print action may claim a result.
        const bool listed = line != QLatin1String("NO EXPIRED COUPONS");
        QCOMPARE(f.window().state().GotQuery, listed);
        QCOMPARE(f.action(QStringLiteral("mnuFilePrintQuery"))->isEnabled(), listed);
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
        QCOMPARE(storedCoupons(path(f)), QStringList{"Acme 1 0"}); // nothing changes
    }

    // Texts are cut to 15 characters; an empty text is 15 dots, a location not set "n/a".
    void expirationColumns()
    {
        MainWindowFixture f;
        // Cut to 15 characters the brand is "Extra Strength " with its trailing blank, and the one
        // dot that follows completes the 16. The empty location given here is a different case
        // from the null one used for Acme below.
        CouponRow longBrand =
            coupon(QStringLiteral("Extra Strength Pain Reliever"), yesterday, 1, false, QString());
        longBrand.product = QStringLiteral("Caplets");
        CouponRow noLocation = coupon(QStringLiteral("Acme"), today.addDays(2), 1, false, QVariant());
        noLocation.product = QStringLiteral("Dish Soap");
        openCoupons(f, {longBrand, coupon(QStringLiteral("Later"), nextYear, 1), noLocation});
        f.dialogs.expectMessage(QStringLiteral("Expiration Date check complete."));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        // Skips the title, the blank line, the header and the second blank. "Later" stands between
        // the two listed coupons in the file and must leave no trace, so a line for it would shift
        // the comparison.
        QCOMPARE(listLines(f).mid(4),
                 (QStringList{
                     "Extra Strength .Caplets........." + QString(15, '.') + "12/19/26........EXPIRED!",
                     "Acme............Dish Soap.......n/a.............12/22/26........Expires this week!"}));
        QVERIFY(f.window().state().GotQuery);
    }

    // A line wider than the list reads to its end, wherever it stands: the list scrolls sideways
    // as far as its widest line needs.
    void wideLinesScrollToTheirEnd()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon(QStringLiteral("Acme"), today.addDays(3), 1),
                        coupon(QStringLiteral("Brite"), yesterday, 1)});
        f.dialogs.expectMessage(QStringLiteral("Expiration Date check complete."));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        settle();
        auto* list = f.widget<QListView>(QStringLiteral("lstQuery"));
        // The last line but one is the wide one, "Expires this week!"; the last is the shorter
        // "EXPIRED!". With this order a scroll range taken from the last line alone would come out
        // too small, and the checks below would notice.
        const QModelIndex wide = list->model()->index(list->model()->rowCount() - 2, 0);
        QVERIFY(wide.data().toString().endsWith(QLatin1String("Expires this week!")));
        QVERIFY(f.queryLines().last().endsWith(QLatin1String("EXPIRED!")));
        const int textWidth = list->fontMetrics().horizontalAdvance(wide.data().toString());
        // A precondition of the test: if the line fitted without scrolling, the checks that follow
        // would pass without proving anything.
        QVERIFY2(textWidth > list->viewport()->width(), "the line must be wider than the list");
        QScrollBar* bar = list->horizontalScrollBar();
        QVERIFY(bar->isVisible());
        bar->setValue(bar->maximum());
        // Taken after scrolling to the far right, so its left edge is usually negative. Left edge
        // plus text width is where the text ends in the viewport, and that has to lie within its
        // width.
        const QRect shown = list->visualRect(wide);
        QVERIFY2(shown.width() >= textWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(shown.width()).arg(textWidth)));
        QVERIFY2(shown.left() + textWidth <= list->viewport()->width(),
                 qPrintable(QStringLiteral("the end at %1, the list %2 wide")
                                .arg(shown.left() + textWidth)
                                .arg(list->viewport()->width())));
    }

    void expirationCheckError_data() { addExpirationsThatAreNoDates(); }

    void expirationCheckError()
    {
        QFETCH(QByteArray, stored);
        MainWindowFixture f;
        openCoupons(
            f, {coupon(QStringLiteral("Acme"), yesterday, 1), coupon(QStringLiteral("Brite"), today, 1)});
        // ID 2 is Brite, the second coupon, so the check gets through Acme before it meets the bad
        // text.
        setExpirationText(path(f), 2, stored.constData());
        f.dialogs.expectMessage(errorReportText(
            QStringLiteral("Error Processing Coupon File:"),
            EngineError(EngineError::ConversionFailed,
                        QStringLiteral("The expiration \"%1\" of a coupon is not a date.").arg(stored))));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        // Title, blank, header, blank and the line for Acme make 5. Although a coupon is listed,
        // the query flag stays off, because the check did not run to its end.
        QCOMPARE(listLines(f).size(), 5); // the first coupon's line stays
        QVERIFY(!f.window().state().GotQuery);
    }

    void expirationCheckWithoutCouponFile()
    {
        MainWindowFixture f;
        f.start();
        // A disabled QAction does not react to a trigger, so it is enabled by hand to reach the
        // check's own answer to a missing file.
        f.action(QStringLiteral("mnuFileExpCheck"))->setEnabled(true); // as if enabled
        f.dialogs.expectMessage(QStringLiteral("Unable to check expiration dates.\rNo Valid Coupon file"));
        f.trigger(QStringLiteral("mnuFileExpCheck"));
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
        QCOMPARE(listLines(f), QStringList{});
    }

    // The coupon grid marks every coupon that has expired and every one that expires within the
    // week, in each cell of its row, with the day count in a tooltip; one dated 12/31/2999 never.
    // The grid reads its rows in blocks: the cases stand at the start of each of three scan
    // blocks, between coupons that are not marked.
    void gridMarksExpiry()
    {
        constexpr int block = 4096;
        const int cases = static_cast<int>(expiryCases.size());
        QString dates;
        // Builds the branches of the SQL CASE below, beginning with " WHEN 0 THEN '1998-06-10
        // 00:00:00'". The time part is needed because the column stores dates as text in that
        // form.
        for (int i = 0; i < cases; ++i)
            dates += QStringLiteral(" WHEN %1 THEN '%2 00:00:00'")
                         .arg(i)
                         .arg(expiryCases[i].expiration.toString(Qt::ISODate));
        MainWindowFixture f;
        f.start();
        // One recursive statement numbers the rows from 0 to 2 * 4096 + 9 - 1 = 8200, which makes
        // 8201 coupons. The remainder i % 4096 picks the date, so the nine cases land on rows 0 to
        // 8, 4096 to 4104 and 8192 to 8200, and the other rows get the end of next year.
        createDataFile(path(f), DataFileKind::Coupon)
            ->execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO Coupons (Brand, Product, Category, Value, Expiration, Quantity) "
                               "SELECT 'B' || i, 'P', 'Dairy', 5000, CASE i % %2 %3 "
                               "ELSE '2027-12-31 00:00:00' END, 1 FROM n")
                    .arg(QString::number(2 * block + cases - 1), QString::number(block), dates));
        f.openFile(QStringLiteral("c.cpn"), QStringLiteral("Coupon Database opened"));
        QCOMPARE(couponGrid(f)->model()->rowCount(), 2 * block + cases);

        const QColor base = couponGrid(f)->palette().color(QPalette::Base);
        // Collects the distinct colours seen for each mark over the three blocks. A set that ends
        // with one entry proves that the colour depends neither on the column nor on the block.
        QHash<Mark, QSet<QRgb>> colours;
        for (int first : {0, block, 2 * block}) {
            // Goes one row beyond the cases to check that the marks stop there. In the third block
            // that row would be 8201, one past the last, and the test inside the loop skips it.
            for (int i = 0; i <= cases; ++i) {
                const int row = first + i;
                if (row >= 2 * block + cases)
                    continue;
                const ExpiryCase expected = i < cases ? expiryCases[i] : ExpiryCase{{}, {}, Mark::None};
                for (int column = 0; column < 11; ++column) {
                    const QString where = QStringLiteral("row %1, column %2").arg(row).arg(column);
                    QCOMPARE(cellRole(f, row, column, Qt::ToolTipRole).toString(), expected.tip);
                    const QVariant background = cellRole(f, row, column, Qt::BackgroundRole);
                    QVERIFY2(background.isValid() == (expected.mark != Mark::None), qPrintable(where));
                    if (background.isValid())
                        colours[expected.mark].insert(background.value<QBrush>().color().rgb());
                }
            }
            // The row before a block's first case is not marked either.
            if (first > 0)
                QVERIFY(!cellRole(f, first - 1, 1, Qt::BackgroundRole).isValid());
        }
        // One colour for each mark, each unlike the grid's own background and the other.
        QCOMPARE(colours[Mark::Expired].size(), 1);
        QCOMPARE(colours[Mark::Soon].size(), 1);
        const QColor expired(*colours[Mark::Expired].begin());
        const QColor soon(*colours[Mark::Soon].begin());
        QVERIFY(channelDistance(expired, base) >= 32);
        QVERIFY(channelDistance(soon, base) >= 32);
        QVERIFY(channelDistance(expired, soon) >= 32);
        QVERIFY2(isRed(expired), qPrintable(expired.name()));
        QVERIFY2(isAmber(soon), qPrintable(soon.name()));
    }

    // The marks stand apart from the grid's own background and from each other by a contrast of
    // 3:1 at least, in a light and in a dark palette alike, and the text drawn on them reads at
    // 4.5:1 at least: red for the expired coupon, amber for the one expiring today, and the
    // palette's own background for the one that expires next year, as the grid paints them.
    void expiryMarksReadInLightAndDarkPalettes_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light grey") << QColor(240, 240, 240) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230);
        QTest::newRow("dark blue") << QColor(25, 35, 60) << QColor(Qt::white);
    }

    void expiryMarksReadInLightAndDarkPalettes()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        MainWindowFixture f;
        // The last, current coupon shows selected.
        openCoupons(f, {coupon(QStringLiteral("Old"), yesterday, 1), coupon(QStringLiteral("Soon"), today, 1),
                        coupon(QStringLiteral("Later"), nextYear, 1),
                        coupon(QStringLiteral("Last"), nextYear, 1)});
        // The palette is changed on a grid that already shows its rows, and the marks are read
        // afterwards, so the colours have to follow the palette in force and not the one the
        // window opened with.
        QPalette palette = couponGrid(f)->palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        couponGrid(f)->setPalette(palette);
        // Checked before the values are taken, because value<QBrush>() on an empty variant quietly
        // returns a default brush, and the contrast checks would then judge a colour that nobody
        // set.
        QVERIFY(cellRole(f, 0, 1, Qt::BackgroundRole).canConvert<QBrush>());
        QVERIFY(cellRole(f, 1, 1, Qt::BackgroundRole).canConvert<QBrush>());
        const QColor expired = cellRole(f, 0, 1, Qt::BackgroundRole).value<QBrush>().color();
        const QColor soon = cellRole(f, 1, 1, Qt::BackgroundRole).value<QBrush>().color();
        QVERIFY(!cellRole(f, 2, 1, Qt::BackgroundRole).isValid());
        QVERIFY(!cellRole(f, 2, 1, Qt::ForegroundRole).isValid());
        // A failing QVERIFY2 inside the lambda returns from the lambda and not from the test. The
        // failure is recorded, the remaining pairs are still measured, and the message carries
        // both colours and their ratio.
        const auto atLeast = [](const QColor& a, const QColor& b, double ratio) {
            QVERIFY2(
                contrast(a, b) >= ratio,
                qPrintable(QStringLiteral("%1 against %2: %3").arg(a.name(), b.name()).arg(contrast(a, b))));
        };
        for (int row : {0, 1}) {
            const QColor mark = cellRole(f, row, 1, Qt::BackgroundRole).value<QBrush>().color();
            atLeast(mark, base, 3.0);
            // The same colours in every cell of the row.
            for (int column = 1; column < 10; ++column) {
                QCOMPARE(cellRole(f, row, column, Qt::BackgroundRole).value<QBrush>().color(), mark);
                QVERIFY(cellRole(f, row, column, Qt::ForegroundRole).canConvert<QBrush>());
                atLeast(cellRole(f, row, column, Qt::ForegroundRole).value<QBrush>().color(), mark, 4.5);
            }
        }
        atLeast(expired, soon, 3.0);
        QVERIFY2(isRed(expired), qPrintable(expired.name()));
        QVERIFY2(isAmber(soon), qPrintable(soon.name()));
        // Compares the picture on the screen with the model's answer, so a grid that ignored the
        // background role would fail. name() gives the colour as #rrggbb without its alpha.
        QCOMPARE(paintedColour(f, 0, 1).name(), expired.name());
        QCOMPARE(paintedColour(f, 1, 1).name(), soon.name());
        QCOMPARE(paintedColour(f, 2, 1).name(), base.name());
    }

    // Without colour, the grid still tells a coupon's expiry: a screen reader gives the day count as
    // the description of each cell of the row and of its row header, and the row header holds a
    // mark whose shape differs between an expired coupon and one that expires soon; the mark
    // shows on the selected row too. A row without a mark has neither.
    void expiryToldWithoutColour()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon(QStringLiteral("Old"), today.addDays(-5), 1),
                        coupon(QStringLiteral("Soon"), today, 1),
                        coupon(QStringLiteral("Week"), today.addDays(6), 1),
                        coupon(QStringLiteral("Later"), nextYear, 1)});
        QTableView* grid = couponGrid(f);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table && table->tableInterface());
        // Runs parallel to the four coupons opened above; the empty text at the end stands for a
        // row without a mark, for which tooltip, description and icon all have to be missing.
        const QStringList told{QStringLiteral("Expired 5 days ago"), QStringLiteral("Expires today"),
                               QStringLiteral("Expires in 6 days"), QString()};
        QAbstractItemModel* model = grid->model();
        for (int row = 0; row < told.size(); ++row) {
            for (int column = 1; column < 10; ++column) {
                QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->text(QAccessible::Description), told[row]);
                QCOMPARE(cellRole(f, row, column, Qt::ToolTipRole).toString(), told[row]);
            }
            QCOMPARE(model->headerData(row, Qt::Vertical, Qt::AccessibleDescriptionRole).toString(),
                     told[row]);
            QCOMPARE(model->headerData(row, Qt::Vertical, Qt::ToolTipRole).toString(), told[row]);
            const QIcon mark = model->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>();
            QCOMPARE(mark.isNull(), told[row].isEmpty());
        }
        // The shapes differ, not only their colours: compare where each mark is opaque.
        const auto shape = [model](int row) {
            // The alpha mask keeps which pixels are opaque and drops their colour, so two icons of
            // one shape in different colours would count as equal.
            return model->headerData(row, Qt::Vertical, Qt::DecorationRole)
                .value<QIcon>()
                .pixmap(16, 16)
                .toImage()
                .createAlphaMask();
        };
        QVERIFY(shape(0) != shape(1));
        // Expiring today and in six days are both "soon" and share a shape; the day count in the
        // description is what tells them apart.
        QCOMPARE(shape(1), shape(2));

        // Selected, the expired row's header still shows its mark: the header's picture of that row
        // holds the mark's colour, which the same header of an unmarked selected row does not.
        const QColor markColour = cellRole(f, 0, 1, Qt::BackgroundRole).value<QBrush>().color();
        // Selects the row, renders the whole vertical header into a white picture and searches the
        // strip of that row, pixel by pixel, for the mark's colour. The margin of 24 in a channel
        // allows for a slightly altered shade, as at the edges of a drawn shape.
        const auto holdsMark = [grid, &markColour](int row) {
            grid->selectRow(row);
            settle();
            QHeaderView* header = grid->verticalHeader();
            QImage picture(header->size(), QImage::Format_ARGB32);
            picture.fill(Qt::white);
            header->render(&picture);
            const int top = header->sectionViewportPosition(row);
            for (int y = top; y < top + header->sectionSize(row); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor seen = picture.pixelColor(x, y);
                    if (channelDistance(seen, markColour) < 24)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(holdsMark(0));
        QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
        // The counterpart to row 0: this row is selected as well but has no mark, so the colour
        // found there cannot have come from the selection highlight or the row number.
        QVERIFY(!holdsMark(3));
    }

    // The marks follow the clock: the first tick after midnight marks the coupon that expired
    // overnight, and tells the grid to show every row again, as the status bar shows the new
    // date; a tick within the day changes nothing.
    void expiryMarksFollowTheClockPastMidnight()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon(QStringLiteral("Today"), today, 1),
                        coupon(QStringLiteral("Week"), today.addDays(8), 1),
                        coupon(QStringLiteral("Later"), nextYear, 1)});
        // Connected after the file is open, so signals sent while loading are not counted and the
        // first tick starts from 0.
        QSignalSpy repaints(couponGrid(f)->model(), &QAbstractItemModel::dataChanged);
        tickClock(f);
        QCOMPARE(repaints.size(), 0);
        QCOMPARE(cellRole(f, 0, 6, Qt::ToolTipRole).toString(), QStringLiteral("Expires today"));

        // The clock belongs to the environment that later tests share. The guard puts the day back
        // even when a failing comparison leaves the test early.
        const auto restoreDay = qScopeGuard([this] { m_env->clock.day = today; });
        // Moving the clock alone changes nothing in the grid: the marks use the day noted at the
        // last tick. Otherwise cells read at different moments around midnight could disagree,
        // with no signal to repaint them.
        m_env->clock.day = today.addDays(1);
        QCOMPARE(cellRole(f, 0, 6, Qt::ToolTipRole).toString(),
                 QStringLiteral("Expires today")); // until the tick
        tickClock(f);
        QCOMPARE(repaints.size(), 1);
        // The signal's arguments are the first index, the last index and the roles changed. Rows 0
        // to 2 are the whole grid, reported in one signal and not one for each row.
        const QModelIndex topLeft = repaints[0][0].toModelIndex();
        const QModelIndex bottomRight = repaints[0][1].toModelIndex();
        QCOMPARE(topLeft.row(), 0);
        QCOMPARE(bottomRight.row(), 2);
        QVERIFY(repaints[0][2].value<QList<int>>().contains(Qt::BackgroundRole));
        QCOMPARE(cellRole(f, 0, 6, Qt::ToolTipRole).toString(), QStringLiteral("Expired 1 day ago"));
        QCOMPARE(cellRole(f, 0, 6, Qt::BackgroundRole), cellRole(f, 0, 1, Qt::BackgroundRole));
        // Eight days away before midnight and unmarked, this coupon is seven days away now, so the
        // same tick that turns one mark to expired also brings a new one.
        QCOMPARE(cellRole(f, 1, 6, Qt::ToolTipRole).toString(), QStringLiteral("Expires in 7 days"));
        QVERIFY(!cellRole(f, 2, 6, Qt::ToolTipRole).isValid());
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel3"))->text(),
                 QStringLiteral("12/21/2026"));
        // Another tick on the same new day: the count stays at 1, so the repaint belongs to the
        // change of date and not to the tick.
        tickClock(f);
        QCOMPARE(repaints.size(), 1);
    }

    // Each save marks its coupon at once: a new coupon, and a stored one whose date is changed and
    // stored by moving on; the dates typed as the locale writes them, the day count in its digits.
    void expiryMarksFollowEverySave_data()
    {
        // The words of the tooltip stay English in the four rows; what changes is the grouping of
        // digits, with a point in German and a comma in the others.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("longAgo"); // the tooltip of a coupon expired on 06/10/1998
        QTest::newRow("en_US") << "en_US"
                               << "Expired 10,420 days ago";
        QTest::newRow("en_GB") << "en_GB"
                               << "Expired 10,420 days ago";
        QTest::newRow("de_DE") << "de_DE"
                               << "Expired 10.420 days ago";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "Expired 10,420 days ago";
    }

    void expiryMarksFollowEverySave()
    {
        QFETCH(QString, locale);
        QFETCH(QString, longAgo);
        // Has to come before the dates are formatted and the window is built, because QLocale()
        // without arguments takes the default locale of the moment.
        const LocaleScope scope(locale);
        const auto typed = [](const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); };
        MainWindowFixture f;
        openCoupons(
            f, {coupon(QStringLiteral("Acme"), nextYear, 1), coupon(QStringLiteral("Brite"), nextYear, 1)});
        QVERIFY(!cellRole(f, 0, 1, Qt::ToolTipRole).isValid());

        f.click(QStringLiteral("cmdCAdd"));
        // Fills the new coupon by keyboard, as a user would. The focus arrives with the reason of
        // the Tab key, on which a line edit selects its contents, so the typed text replaces
        // whatever the field held.
        for (const auto& [name, text] : std::initializer_list<std::pair<const char*, QString>>{
                 {"dbcBrand", "Cleo"},
                 {"dbcProduct", "Tea"},
                 {"dbcCategory", "Dairy"},
                 {"txtValue", ".50"},
                 {"txtExpiration", typed(today.addDays(3))},
                 {"txtQuantity", "1"}}) {
            auto* control = f.widget<QWidget>(QLatin1String(name));
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(control, text);
        }
        f.click(QStringLiteral("cmdCSave"));
        QCOMPARE(couponGrid(f)->model()->rowCount(), 3);
        QCOMPARE(cellRole(f, 2, 1, Qt::ToolTipRole).toString(), QStringLiteral("Expires in 3 days"));

        // Back to Acme, stored with a date next year. The date is overtyped and then "next" is
        // clicked: there is no click on Save, so the mark can appear only if moving on stores the
        // record.
        f.click(QStringLiteral("datcouponsFirst"));
        auto* expiration = f.widget<QLineEdit>(QStringLiteral("txtExpiration"));
        expiration->setFocus(Qt::TabFocusReason);
        expiration->selectAll();
        QTest::keyClicks(expiration, typed(QDate(1998, 6, 10)));
        f.click(QStringLiteral("datcouponsNext"));
        QCOMPARE(cellRole(f, 0, 1, Qt::ToolTipRole).toString(), longAgo);
        QVERIFY(cellRole(f, 0, 1, Qt::BackgroundRole).isValid());
        // Brite, now the current record, keeps its own date and stays unmarked, so the new mark
        // went to the row that was stored and not to the one moved to.
        QVERIFY(!cellRole(f, 1, 1, Qt::BackgroundRole).isValid());
    }

    // A: expired; B: expires today, in use; C: expired and in use, no location; D: neither;
    // E: in use.
    void automaticPurge_data()
    {
        // "01" in a line is the number removed, "ALL" a coupon removed whatever its quantity.
        // Removing one from a quantity of 1 deletes the coupon, which is why C is gone even in the
        // mildest mode. A used coupon that survives loses its mark: E goes from "2 1" to "1 0". C
        // is both expired and used, and when both are purged it is reported as expired.
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("stored");
        const QString a = QStringLiteral("A  A product  Drawer  ");
        const QString b = QStringLiteral("B  B product  Drawer  ");
        const QString c = QStringLiteral("C  C product  n/a  ");
        const QString e = QStringLiteral("E  E product  Drawer  ");
        QTest::newRow("expired, remove one")
            << 0 << 1 << QStringList{"Coupon File Purge:  Expired ", " ", a + "01 EXPIRED", c + "01 EXPIRED"}
            << QStringList{"A 2 0", "B 1 1", "D 2 0", "E 2 1"};
        QTest::newRow("expired, remove all")
            << 0 << 2
            << QStringList{"Coupon File Purge:  Expired ", " ", a + "ALL EXPIRED", c + "ALL EXPIRED"}
            << QStringList{"B 1 1", "D 2 0", "E 2 1"};
        QTest::newRow("used, remove one")
            << 1 << 1
            << QStringList{"Coupon File Purge:  Used ", " ", b + "01 USED", c + "01 USED", e + "01 USED"}
            << QStringList{"A 3 0", "D 2 0", "E 1 0"};
        QTest::newRow("used, remove all")
            << 1 << 2
            << QStringList{"Coupon File Purge:  Used ", " ", b + "ALL USED", c + "ALL USED", e + "ALL USED"}
            << QStringList{"A 3 0", "D 2 0"};
        QTest::newRow("both, remove one") << 2 << 1
                                          << QStringList{"Coupon File Purge:  Used and Expired ",
                                                         " ",
                                                         a + "01 EXPIRED",
                                                         b + "01 USED",
                                                         c + "01 EXPIRED",
                                                         e + "01 USED"}
                                          << QStringList{"A 2 0", "D 2 0", "E 1 0"};
        QTest::newRow("both, remove all") << 2 << 2
                                          << QStringList{"Coupon File Purge:  Used and Expired ",
                                                         " ",
                                                         a + "ALL EXPIRED",
                                                         b + "ALL USED",
                                                         c + "ALL EXPIRED",
                                                         e + "ALL USED"}
                                          << QStringList{"D 2 0"};
    }

    void automaticPurge()
    {
        QFETCH(int, item);
        QFETCH(int, mode);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, stored);
        MainWindowFixture f;
        // B expires on the test day and is not yet expired, so a purge of expired coupons passes
        // it by. File order matters as well, because the report lists the coupons in that order.
        openCoupons(f, {coupon("A", yesterday, 3), coupon("B", today, 1, true),
                        coupon("C", yesterday, 1, true, QVariant()), coupon("D", nextYear, 2),
                        coupon("E", nextYear, 2, true)});
        choosePurge(f, item, mode);
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(listLines(f), lines);
        QCOMPARE(storedCoupons(path(f)), stored);
        // The status bar and the window's own recordset both have to show what is left after the
        // deletions, so the purge has to refresh them and not just change the file.
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: %1").arg(stored.size()));
        QCOMPARE(f.window().data().datcoupons.records().RecordCount(), stored.size());
        QCOMPARE(f.widget<QTabWidget>(QStringLiteral("SSTabMain"))->currentIndex(), 2);
        auto* bar = f.widget<QProgressBar>(QStringLiteral("ProgressBar1"));
        QCOMPARE(bar->maximum(), 5);
        QCOMPARE(bar->value(), 5); // a step for every coupon walked, qualifying or not
    }

    // The purge follows the option buttons as they stand, however they were set: by a screen
    // reader's toggle action, or by a program that sets them (neither clicks them).
    void purgeFollowsTheOptionsAsTheyStand_data()
    {
        QTest::addColumn<bool>("byScreenReader");
        QTest::newRow("screen reader's toggle") << true;
        QTest::newRow("set without a click") << false;
    }

    void purgeFollowsTheOptionsAsTheyStand()
    {
        QFETCH(bool, byScreenReader);
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("D", nextYear, 2), coupon("E", nextYear, 2, true)});
        // The clicks leave a choice that differs from the final one in both groups. Code that
        // remembered the last click would purge A as expired, and the comparison at the end would
        // show it.
        choosePurge(f, 0, 1);                                         // expired, remove one: clicked
        for (const char* name : {"optPurgeItem1", "optPurgeMode2"}) { // used, remove all
            auto* option = f.widget<QRadioButton>(QLatin1String(name));
            if (byScreenReader) {
                // Goes through the accessibility interface, as assistive software does. The action
                // is first looked up in the list offered, so a button without it fails here and
                // not later by having no effect.
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(option);
                QVERIFY(spoken && spoken->actionInterface());
                QVERIFY(spoken->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::toggleAction()));
                spoken->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                option->setChecked(true);
            }
            QVERIFY(option->isChecked());
        }
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        // A has expired but is kept with its 3, because the choice as it stands is "used"; E, the
        // used one, is deleted outright and not lowered by one.
        QCOMPARE(storedCoupons(path(f)), (QStringList{"A 3 0", "D 2 0"}));
        QCOMPARE(listLines(f),
                 (QStringList{"Coupon File Purge:  Used ", " ", "E  E product  Drawer  ALL USED"}));
    }

    // A second purge lowers a kept coupon again only if it still qualifies: a used one has lost
    // its mark.
    void keptCouponsLoseTheirMark()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("E", nextYear, 3, true)});
        choosePurge(f, 2, 1);
        // A is still expired after the first run and goes 3, 2, 1. E goes from 3 to 2 and loses
        // its in-use mark with that, so the second run passes it by.
        for (int run = 0; run < 2; ++run) {
            f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
            f.trigger(QStringLiteral("mnuFilePurge"));
        }
        QCOMPARE(storedCoupons(path(f)), (QStringList{"A 1 0", "E 2 0"}));
    }

    void nothingQualifies()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("D", nextYear, 2)});
        choosePurge(f, 2, 2);
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        // The title and the blank line are written even when no coupon follows, and the completion
        // message still comes.
        QCOMPARE(listLines(f), (QStringList{"Coupon File Purge:  Used and Expired ", " "}));
        QCOMPARE(storedCoupons(path(f)), QStringList{"D 2 0"});
    }

    void purgeErrorKeepsWhatWasWritten_data() { addExpirationsThatAreNoDates(); }

    // An expiration that is no date stops the purge; what was purged before it stays purged.
    void purgeErrorKeepsWhatWasWritten()
    {
        QFETCH(QByteArray, stored);
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 1), coupon("B", yesterday, 1), coupon("C", yesterday, 1)});
        // B, the second of three, gets the unreadable date. A is deleted before the purge reaches
        // it, and C, though expired, stays because the purge stops at B.
        setExpirationText(path(f), 2, stored.constData());
        choosePurge(f, 0, 2);
        f.dialogs.expectMessage(errorReportText(
            QStringLiteral("Error processing coupon file:"),
            EngineError(EngineError::ConversionFailed,
                        QStringLiteral("The expiration \"%1\" of a coupon is not a date.").arg(stored))));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(listLines(f),
                 (QStringList{"Coupon File Purge:  Expired ", " ", "A  A product  Drawer  ALL EXPIRED"}));
        QCOMPARE(storedCoupons(path(f)), (QStringList{"B 1 0", "C 1 0"}));
        QCOMPARE(f.window().data().datcoupons.records().RecordCount(), 2); // refreshed after the report
    }

    void purgeMeetsACouponAnotherProgramDeleted_data()
    {
        QTest::addColumn<QString>("amount");
        // Both ways the purge writes to a coupon of quantity 3: amount 1 would update it to 2, and
        // amount 3 would delete it. Either write has to notice that the record is gone.
        QTest::newRow("to be lowered") << "1";
        QTest::newRow("to be deleted") << "3";
    }

    // While the dialog asks about a coupon, another program deletes it: the purge stops there with
    // the error report, and what it purged before stays purged.
    void purgeMeetsACouponAnotherProgramDeleted()
    {
        QFETCH(QString, amount);
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("B", yesterday, 3), coupon("C", yesterday, 3)});
        choosePurge(f, 0, 0);
        const QString file = path(f);
        // The first step takes one from A. The second deletes B over another connection while the
        // dialog is already asking about it, and then answers as if nothing had happened. That
        // foreign delete has to succeed, so the purge may not hold a write transaction open while
        // it waits.
        PurgeDialogDriver driver({clickOk, [file, amount](frmPurge& d) {
                                      executeElsewhere(file, "DELETE FROM Coupons WHERE Brand = 'B'");
                                      typeAmount(d, amount);
                                      clickOk(d);
                                  }});
        f.dialogs.expectMessage(errorReportText(QStringLiteral("Error processing coupon file:"),
                                                EngineError::recordDeletedByOthers()));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(listLines(f),
                 (QStringList{"Coupon File Purge:  Expired ", " ", "A  A product  Drawer  01 EXPIRED"}));
        QCOMPARE(storedCoupons(file), (QStringList{"A 2 0", "C 3 0"}));
        // The dialog is unloaded after an error too, and not just when the purge runs to its end.
        QVERIFY(!f.window().findChild<frmPurge*>());
    }

    // The dialog shows each qualifying coupon, focus in the amount box; an amount above the
    // quantity is clamped when Enter moves on to Ok.
    void manualAmountTypedAndClamped()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 4, false, QVariant()), coupon("D", nextYear, 2),
                        coupon("B", yesterday, 3)});
        choosePurge(f, 0, 0);
        // A has 4 coupons, so the typed 9 is brought down to 4 when the focus moves to Ok, and
        // taking 4 from 4 deletes the coupon. D is next in the file but has not expired, so the
        // second step is for B.
        PurgeDialogDriver driver({[](frmPurge& d) {
                                      QCOMPARE(d.windowTitle(), QStringLiteral("Manual Purge"));
                                      QCOMPARE(d.Text3->text(), QStringLiteral("A product"));
                                      QCOMPARE(d.Text4->text(), QStringLiteral("4"));
                                      QCOMPARE(d.Text5->text(), QStringLiteral("12/19/2026"));
                                      QCOMPARE(d.Text8->text(), QStringLiteral("$0.50"));
                                      QCOMPARE(d.Text9->text(), QStringLiteral("n/a"));
                                      typeAmount(d, QStringLiteral("9"));
                                      QTest::keyClick(d.Text6, Qt::Key_Return);
                                      QVERIFY(button(d, 0)->hasFocus());
                                      QCOMPARE(d.Text6->text(), QStringLiteral("4"));
                                      clickOk(d);
                                  },
                                  [](frmPurge& d) {
                                      typeAmount(d, QStringLiteral("0"));
                                      clickOk(d);
                                  }});
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(driver.brandsShown, (QStringList{"A", "B"}));
        // An amount of 0 is a valid answer: B is still listed, with "00", and keeps its 3 in the
        // file.
        QCOMPARE(listLines(f).mid(2),
                 (QStringList{"A  A product  n/a  04 EXPIRED", "B  B product  Drawer  00 EXPIRED"}));
        QCOMPARE(storedCoupons(path(f)), (QStringList{"D 2 0", "B 3 0"}));
        QVERIFY(!f.window().findChild<frmPurge*>()); // unloaded at the end
    }

    // Single on the third record: that one loses the amount shown, every later one a coupon
    // without a dialog; the purge mode stays Manual.
    void manualSingleOnTheThird()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("B", yesterday, 3), coupon("C", yesterday, 3),
                        coupon("D", yesterday, 3), coupon("E", yesterday, 1)});
        choosePurge(f, 0, 0);
        // The last argument is the answer given: true confirms the question, false declines it. It
        // is queued before the purge starts, since the question comes up inside the triggering
        // call.
        f.dialogs.expectQuestion(QStringLiteral("Switch Purge Mode to Auto - Single?"),
                                 QStringLiteral("Auto Single?"), true);
        // There are steps for three coupons although five qualify. If the switch to Single did not
        // take hold, the driver would meet a fourth dialog and fail the test.
        PurgeDialogDriver driver({clickOk, clickOk, [](frmPurge& d) {
                                      typeAmount(d, QStringLiteral("2"));
                                      QTest::mouseClick(button(d, 2), Qt::LeftButton);
                                  }});
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(driver.brandsShown, (QStringList{"A", "B", "C"}));
        QCOMPARE(storedCoupons(path(f)), (QStringList{"A 2 0", "B 2 0", "C 1 0", "D 2 0"}));
        QStringList amounts;
        // Takes the second field from the end, split at blanks: "C  C product  Drawer  02 EXPIRED"
        // gives "02". Counting from the end keeps the blanks inside product names out of it.
        for (const QString& line : listLines(f).mid(2))
            amounts.append(line.section(QLatin1Char(' '), -2, -2));
        QCOMPARE(amounts, (QStringList{"01", "01", "02", "01", "01"}));
        // The switch applies to this one purge. The state and the option button both still say
        // Manual, so the next purge asks again.
        QCOMPARE(f.window().state().purgemode, 0);
        QVERIFY(f.widget<QRadioButton>(QStringLiteral("optPurgeMode0"))->isChecked());
    }

    // Cancel on the third record: the first two stay purged, the third untouched, no completion
    // message; the count follows the deletion.
    void manualCancelOnTheThird()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 1), coupon("B", yesterday, 2), coupon("C", yesterday, 2),
                        coupon("D", yesterday, 2)});
        choosePurge(f, 0, 0);
        f.dialogs.expectQuestion(QStringLiteral("Exit purge routine?"), QStringLiteral("Exit Purge?"), true);
        const QString file = path(f);
        // What was purged before a question is committed while the dialog waits.
        PurgeDialogDriver driver({clickOk,
                                  [file](frmPurge& d) {
                                      // A had one coupon and is already gone for another
                                      // connection while the dialog shows B. A purge that wrote
                                      // everything at its end would still show four rows here.
                                      QCOMPARE(storedCoupons(file), (QStringList{"B 2 0", "C 2 0", "D 2 0"}));
                                      clickOk(d);
                                  },
                                  [](frmPurge& d) { QTest::mouseClick(button(d, 1), Qt::LeftButton); }});
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(listLines(f).mid(2), (QStringList{"A  A product  Drawer  01 EXPIRED",
                                                   "B  B product  Drawer  01 EXPIRED", "PURGE CANCELLED!"}));
        // B went from 2 to 1, while C, in the dialog when Cancel was clicked, and D behind it keep
        // their 2. Of the four coupons A alone was deleted, which gives the total of 3 below.
        QCOMPARE(storedCoupons(path(f)), (QStringList{"B 1 0", "C 2 0", "D 2 0"}));
        QCOMPARE(f.widget<QLabel>(QStringLiteral("StatusBarMainPanel1"))->text(),
                 QStringLiteral("Total Coupons: 3"));
        QVERIFY(!f.window().findChild<frmPurge*>());
    }

    // No to each question leaves the dialog open with the amount as clamped; All confirmed
    // handles this coupon with that amount and deletes every later one.
    void manualNoLeavesTheDialogOpen()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("B", yesterday, 3), coupon("C", yesterday, 3)});
        choosePurge(f, 0, 0);
        // The answers are used up in the order of the clicks below: Cancel, Single and All
        // declined, then All once more and confirmed.
        f.dialogs.expectQuestion(QStringLiteral("Exit purge routine?"), QStringLiteral("Exit Purge?"), false);
        f.dialogs.expectQuestion(QStringLiteral("Switch Purge Mode to Auto - Single?"),
                                 QStringLiteral("Auto Single?"), false);
        f.dialogs.expectQuestion(QStringLiteral("Switch Purge Mode to Auto - All?"),
                                 QStringLiteral("Auto All?"), false);
        f.dialogs.expectQuestion(QStringLiteral("Switch Purge Mode to Auto - All?"),
                                 QStringLiteral("Auto All?"), true);
        PurgeDialogDriver driver({[](frmPurge& d) {
            typeAmount(d, QStringLiteral("7"));
            // The first click already takes the focus from the amount box, so 7 becomes the
            // quantity 3 before the first question, and that amount has to survive the three
            // refusals.
            for (int index : {1, 2, 3}) {
                QTest::mouseClick(button(d, index), Qt::LeftButton);
                QVERIFY(d.isVisible());
                QCOMPARE(d.Text6->text(), QStringLiteral("3"));
            }
            QTest::mouseClick(button(d, 3), Qt::LeftButton);
        }});
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        // The first line shows the amount "03" and the later ones "ALL": the coupon in the dialog
        // is handled with its typed amount, and the automatic mode begins with the one after it.
        QCOMPARE(listLines(f).mid(2),
                 (QStringList{"A  A product  Drawer  03 EXPIRED", "B  B product  Drawer  ALL EXPIRED",
                              "C  C product  Drawer  ALL EXPIRED"}));
        QCOMPARE(storedCoupons(path(f)), QStringList{});
    }

    // Closing the dialog through its window frame is Cancel, with its question.
    void manualWindowFrameClose()
    {
        MainWindowFixture f;
        openCoupons(f, {coupon("A", yesterday, 3), coupon("B", yesterday, 3)});
        choosePurge(f, 0, 0);
        f.dialogs.expectQuestion(QStringLiteral("Exit purge routine?"), QStringLiteral("Exit Purge?"), false);
        f.dialogs.expectQuestion(QStringLiteral("Exit purge routine?"), QStringLiteral("Exit Purge?"), true);
        // The first close meets the answer No and has to leave the dialog showing; the second
        // meets Yes and ends the purge with both coupons untouched.
        PurgeDialogDriver driver({[](frmPurge& d) {
            d.close();
            QVERIFY(d.isVisible());
            d.close();
        }});
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(listLines(f).mid(2), QStringList{"PURGE CANCELLED!"});
        QCOMPARE(storedCoupons(path(f)), (QStringList{"A 3 0", "B 3 0"}));
    }

    // The amount box takes digits only; leaving it keeps the amount between 0 and the quantity (4).
    void amountKeysAndClamp_data()
    {
        // A row gives the starting text, the keys to send, the text and number of beeps expected
        // right after them, and the text once the focus has left. Typing is not limited by the
        // quantity: "12" stands while it is typed and turns into "4" on leaving.
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("left");
        QTest::newRow("digit replaces") << "1"
                                        << "3" << 0 << false << "3" << 0 << "3";
        QTest::newRow("zero") << "1"
                              << "0" << 0 << false << "0" << 0 << "0";
        QTest::newRow("above the quantity") << "1"
                                            << "12" << 0 << false << "12" << 0 << "4";
        QTest::newRow("letter") << "1"
                                << "a" << 0 << false << "1" << 1 << "1";
        QTest::newRow("minus sign") << "1"
                                    << "-" << 0 << false << "1" << 1 << "1";
        QTest::newRow("decimal point") << "1"
                                       << "." << 0 << false << "1" << 1 << "1";
        QTest::newRow("blank") << "1"
                               << " " << 0 << false << "1" << 1 << "1";
        // Backspace, Escape and Ctrl+V are refused with a beep like a letter, and Escape does not
        // close the dialog. Delete is let through and empties the box, because its whole text is
        // selected.
        QTest::newRow("backspace") << "1"
                                   << "" << int(Qt::Key_Backspace) << false << "1" << 1 << "1";
        QTest::newRow("escape") << "1"
                                << "" << int(Qt::Key_Escape) << false << "1" << 1 << "1";
        QTest::newRow("paste") << "1"
                               << "" << int(Qt::Key_V) << true << "1" << 1 << "1";
        QTest::newRow("delete empties") << "1"
                                        << "" << int(Qt::Key_Delete) << false << "" << 0 << "";
        // Set by code, since the minus key is refused. Such an amount comes back as 1 and not as
        // 0, while an empty box stays empty.
        QTest::newRow("negative") << "-3"
                                  << "" << 0 << false << "-3" << 0 << "1";
        QTest::newRow("empty") << ""
                               << "" << 0 << false << "" << 0 << "";
    }

    void amountKeysAndClamp()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        QFETCH(QString, left);
        ScriptedDialogs dialogs;
        frmPurge d(dialogs);
        // text7 holds the quantity that the amount is measured against, so it is set before the
        // amount box can lose the focus.
        d.text7->setText(QStringLiteral("4"));
        d.Text6->setText(initial);
        d.Text6->selectAll();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_VERIFY(d.Text6->hasFocus());
        // Expected beeps are queued before the keys are sent, because a refused key beeps while it
        // is being handled.
        for (int i = 0; i < beeps; ++i)
            dialogs.expectBeep();
        if (!typed.isEmpty())
            QTest::keyClicks(d.Text6, typed);
        if (key != 0)
            QTest::keyClick(d.Text6, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(d.Text6->text(), shown);
        QVERIFY(d.isVisible());
        // Moving the focus to Ok is what triggers the correction; the comparison before it shows
        // that the text was not altered earlier.
        button(d, 0)->setFocus();
        QCOMPARE(d.Text6->text(), left);
        dialogs.verifyAllUsed();
    }

    // The boxes that show the coupon are read-only but not disabled: their text reads in the
    // normal colour and cannot be changed, and Tab passes over them. The amount box selects its
    // whole text whenever it takes the focus, by a key or a click, so typing replaces it.
    void readOnlyBoxesReadAndTheAmountIsReplaced()
    {
        ScriptedDialogs dialogs;
        frmPurge d(dialogs);
        d.text7->setText(QStringLiteral("4"));
        d.Text2->setText(QStringLiteral("Acme"));
        d.Text6->setText(QStringLiteral("1"));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_VERIFY(d.Text6->hasFocus());
        // Read-only and disabled look alike to someone who cannot type there, but a disabled box
        // would report the Disabled colour group and draw its text dimmed.
        for (QLineEdit* box : {d.Text2, d.Text3, d.Text4, d.Text5, d.Text8, d.Text9}) {
            QVERIFY(box->isEnabled());
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->palette().currentColorGroup(), QPalette::Active);
        }
        QTest::mouseClick(d.Text2, Qt::LeftButton, {}, d.Text2->rect().center());
        QTest::keyClicks(d.Text2, QStringLiteral("xy"));
        QCOMPARE(d.Text2->text(), QStringLiteral("Acme"));

        // By a key: Shift+Tab from Ok; Tab walks the buttons and comes back to the amount.
        button(d, 0)->setFocus(Qt::MouseFocusReason);
        // Shift+Tab from Ok goes back to the amount box directly, so the read-only boxes are not
        // in the tab order.
        QTest::keyClick(button(d, 0), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), d.Text6);
        QCOMPARE(d.Text6->selectedText(), QStringLiteral("1"));
        QTest::keyClicks(d.Text6, QStringLiteral("3"));
        QCOMPARE(d.Text6->text(), QStringLiteral("3"));
        // Five Tabs make one round: Ok, Cancel, Single, All and the amount box again. One more
        // stop anywhere would leave the focus on another control.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.Text6);
        QCOMPARE(d.Text6->selectedText(), QStringLiteral("3"));

        // By a click, which places the cursor once the focus has come.
        button(d, 1)->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(d.Text6, Qt::LeftButton, {}, d.Text6->rect().center());
        settle();
        QCOMPARE(QApplication::focusWidget(), d.Text6);
        // A plain mouse press in a line edit places the cursor and clears a selection, so the
        // select-all has to take effect after the click has been handled.
        QCOMPARE(d.Text6->selectedText(), QStringLiteral("3"));
        QTest::keyClicks(d.Text6, QStringLiteral("2"));
        QCOMPARE(d.Text6->text(), QStringLiteral("2"));
    }

    // Each box shows its whole text in the dialog's font, the date in the locale's short form; a
    // box widens for it into the room on its right, and narrows again for a shorter text. A text
    // too long even then shows from its start.
    void dialogShowsWholeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("US") << "en_US"
                            << "12/15/2026";
        QTest::newRow("British") << "en_GB"
                                 << "15/12/2026";
        QTest::newRow("German") << "de_DE"
                                << "15.12.2026";
        QTest::newRow("French") << "fr_FR"
                                << "15/12/2026";
        QTest::newRow("Japanese") << "ja_JP"
                                  << "2026/12/15";
        QTest::newRow("Korean") << "ko_KR"
                                << "2026. 12. 15.";
    }

    void dialogShowsWholeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        const LocaleScope inLocale(locale);
        MainWindowFixture f;
        // Long values in several boxes at once: a five-digit quantity, a price with three digits
        // before the point and a brand of 28 characters. The second coupon is short, so that the
        // return to the normal width can be seen.
        CouponRow wide = coupon(QStringLiteral("Extra Strength Pain Reliever"), QDate(2026, 12, 15), 32767);
        wide.product = QStringLiteral("Caplets");
        wide.value = 999.99;
        wide.location = QStringLiteral("Kitchen drawer");
        openCoupons(f, {wide, coupon(QStringLiteral("Acme"), QDate(2026, 12, 15), 4)});
        choosePurge(f, 0, 0);
        // Measures each box as it stands in the dialog. `brandFits` leaves the brand out for the
        // long coupon, whose text does not fit even in the widened box; for that one the cursor at
        // position 0 shows that the text reads from its start.
        auto checkBoxes = [&date](frmPurge& d, bool brandFits) {
            QCOMPARE(d.Text5->text(), date);
            d.Text6->setText(d.text7->text()); // the largest amount the box takes
            const QList<QLineEdit*> boxes{d.Text2, d.Text3, d.Text4, d.Text5, d.Text8, d.Text9};
            for (QLineEdit* box : boxes + QList<QLineEdit*>{d.Text6}) {
                if (box != d.Text2 || brandFits) {
                    const int textWidth = box->fontMetrics().horizontalAdvance(box->text());
                    QVERIFY2(textWidth <= textRoom(box),
                             qPrintable(QStringLiteral("%1: \"%2\" is %3 wide, the box has %4")
                                            .arg(box->objectName(), box->text())
                                            .arg(textWidth)
                                            .arg(textRoom(box))));
                }
            }
            // Widening must not cost anything else: each box has to stay inside the frame and
            // clear of the other boxes.
            for (QLineEdit* box : boxes) {
                QVERIFY(d.Frame1->contentsRect().contains(box->geometry()));
                for (QLineEdit* other : boxes)
                    QVERIFY(box == other || !box->geometry().intersects(other->geometry()));
            }
            QCOMPARE(d.Text2->cursorPosition(), 0);
        };
        PurgeDialogDriver driver({[&](frmPurge& d) {
                                      // The dollar sign stays in front in every locale and the
                                      // number follows the locale: "$999.99" in en_US, "$999,99"
                                      // in de_DE.
                                      QCOMPARE(d.Text8->text(),
                                               QLocale().toString(999.99, 'f', 2).prepend('$'));
                                      checkBoxes(d, false);
                                      clickOk(d);
                                  },
                                  [&](frmPurge& d) {
                                      checkBoxes(d, true);
                                      // 1575 twips is the designed width that dialogLayout lists
                                      // for this box. The brand box was wider for the coupon
                                      // before, so this proves that it shrinks back.
                                      QCOMPARE(d.Text2->width(), twips::toPixelsX(1575, &d));
                                      clickOk(d);
                                  }});
        f.dialogs.expectMessage(QStringLiteral("Purge Complete"));
        f.trigger(QStringLiteral("mnuFilePurge"));
        QCOMPARE(driver.brandsShown, (QStringList{"Extra Strength Pain Reliever", "Acme"}));
    }

    void dialogLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("twipsRect");
        // Name, parent and rectangle in twips, 1440 to the inch; at 96 dots per inch 15 twips make
        // a pixel, so a width of 1575 is 105 pixels. Positions count from the parent: Text2 lies
        // at 240, 480 inside Frame1 and not inside the dialog.
        const QList<std::tuple<const char*, const char*, QRect>> rows{
            {"Frame1", "frmPurge", {120, 120, 4815, 1815}},
            {"Text2", "Frame1", {240, 480, 1575, 285}},
            {"Text3", "Frame1", {2160, 480, 1455, 285}},
            {"Text4", "Frame1", {3840, 480, 735, 285}},
            {"Text5", "Frame1", {240, 1200, 855, 285}},
            {"Text8", "Frame1", {1440, 1200, 735, 285}},
            {"Text9", "Frame1", {2520, 1200, 2055, 285}},
            {"Text6", "frmPurge", {1440, 2040, 735, 285}},
            {"text7", "frmPurge", {2400, 1560, 255, 285}},
            {"Command1_0", "frmPurge", {240, 2520, 855, 495}},
            {"Command1_1", "frmPurge", {1320, 2520, 855, 495}},
            {"Frame2", "frmPurge", {2760, 2040, 2175, 1095}},
            {"Command1_2", "Frame2", {120, 480, 855, 495}},
            {"Command1_3", "Frame2", {1200, 480, 855, 495}}};
        for (const auto& [name, parent, rect] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << rect;
    }

    void dialogLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, twipsRect);
        ScriptedDialogs dialogs;
        frmPurge d(dialogs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* control = d.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        const QRect expected =
            twips::toPixels(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height(), &d);
        const QRect actual = control->geometry();
        // One pixel of play on each value, because converting from twips rounds and a position and
        // a size may round apart.
        QVERIFY2(qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1 &&
                     qAbs(actual.width() - expected.width()) <= 1 &&
                     qAbs(actual.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(actual.width())
                                .arg(actual.height())));
        // text7 is the one control in the table that is hidden: it carries the quantity for the
        // code and is not meant to be seen. isVisibleTo asks about the control's own state
        // relative to the dialog.
        QCOMPARE(control->isVisibleTo(&d), name != QLatin1String("text7"));
        const QStringList readOnly{"Text2", "Text3", "Text4", "Text5", "Text8", "Text9"};
        QVERIFY(control->isEnabled());
        // Works in both directions: the six boxes listed must be read-only, and Text6 and text7,
        // which are line edits too, must not be.
        if (auto* box = qobject_cast<QLineEdit*>(control))
            QCOMPARE(box->isReadOnly(), readOnly.contains(name));
    }

    void dialogWindow()
    {
        ScriptedDialogs dialogs;
        frmPurge d(dialogs);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The size includes the window frame, 339 by 221 pixels at 96 dots per inch, so the client
        // area is whatever the title bar and borders leave.
        QCOMPARE(d.frameGeometry().size(), twips::toPixels(5085, 3315, &d));
        const QRect screen = d.screen()->geometry();
        // Centred on the whole screen, task bar included, with a pixel of play for sizes that do
        // not halve evenly.
        QVERIFY(qAbs(d.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(d.frameGeometry().center().y() - screen.center().y()) <= 1);
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The order of the captions fixes the meaning of the button indices, which the other tests
        // use as bare numbers through button().
        const QStringList captions{"Ok", "Cancel", "Single", "All"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(button(d, i)->text(), captions[i]);
        QCOMPARE(d.Frame2->title(), QStringLiteral("Automatic Mode"));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Deletion Amount:"));
    }
};

// Supplies main with a QApplication, which widgets need before they can be created. The moc output
// is included below it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
