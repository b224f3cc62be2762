#include "data/engine_error.h"
#include "reports/report_lines.h"
#include "support/colliding_coupons.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTest>

namespace {

const QDate today(2026, 12, 20);

QStringList goldenLines(const QString& name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTest::qFail(qPrintable(QStringLiteral("No golden file ") + name), __FILE__, __LINE__);
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line's end
    return lines;
}

// The coupons of the golden coupon reports: the printed example, a brand of exactly 20 characters
// and one of 21, a product of 21 and an empty one, an unset and an empty location, quantities of
// 100 and more, values of 0, 12.5 and 1,234.5; then coupons whose columns repeat and collide.
std::vector<ReportCoupon> goldenCoupons()
{
    std::vector<ReportCoupon> coupons{
        {QStringLiteral("Acme"), QStringLiteral("Dish Soap"), 0.50, 2, QDate(1998, 6, 12),
         QStringLiteral("Kitchen")},
        {QStringLiteral("Sunny Acres Farms Co"), QStringLiteral("Extra Large Egg Cartn"), 12.5, 100,
         QDate(2027, 1, 5), std::nullopt},
        {QStringLiteral("Sunny Acres Farms Com"), QString(), 1234.5, 250, QDate(2026, 12, 31),
         QStringLiteral("Drawer 2")},
        {QString(), QStringLiteral("Paper Towels"), 0, 0, QDate(2000, 2, 29), QString()}};
    coupons.insert(coupons.end(), collidingCoupons.begin(), collidingCoupons.end());
    return coupons;
}

// Compares line by line, so a failure names the first line that differs.
void compareLines(const QStringList& actual, const QStringList& expected)
{
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QVERIFY2(
            actual[i] == expected[i],
            qPrintable(
                QStringLiteral("line %1: \"%2\", expected \"%3\"").arg(i + 1).arg(actual[i], expected[i])));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void couponReport_data() { addLocaleRows(); }

    void couponReport()
    {
        QFETCH(QString, locale);
        compareLines(::couponReport(QStringLiteral("coupons.cpn"), today, goldenCoupons(), QLocale(locale)),
                     goldenLines(QStringLiteral("coupon_report_%1.txt").arg(locale)));
    }

    void couponValueWiderThanItsColumn_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::newRow("999,999.50") << 999999.5 << true;
        QTest::newRow("one million") << 1000000.0 << false;
        // The value prints in single precision, which holds no cents this large.
        QTest::newRow("999,999.99 is a million in single precision") << 999999.99 << false;
    }

    void couponValueWiderThanItsColumn()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        CouponReportLineWriter writer(QLocale(QStringLiteral("en_US")));
        const ReportCoupon coupon{QStringLiteral("Acme"), QStringLiteral("Soap"), value, 1, today, {}};
        bool thrown = false;
        try {
            QCOMPARE(writer.line(coupon).mid(42, 12), QStringLiteral("$999,999.50").rightJustified(12, u'.'));
        } catch (const EngineError&) {
            thrown = true;
        }
        QCOMPARE(thrown, !fits);
    }

    void shoppingReportOfMoreThan999Items()
    {
        const QStringList items = goldenLines(QStringLiteral("shopping_items.txt"));
        QCOMPARE(items.size(), 1005);
        compareLines(
            ::shoppingReport(QStringLiteral("list.shl"), today, items, QLocale(QStringLiteral("en_US"))),
            goldenLines(QStringLiteral("shopping_report_en_US.txt")));
    }

    void queryReportKeepsTheListLines()
    {
        compareLines(::queryReport(today, goldenLines(QStringLiteral("query_lines.txt")),
                                   QLocale(QStringLiteral("en_US"))),
                     goldenLines(QStringLiteral("query_report_en_US.txt")));
    }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_report_lines.moc"
