#include "app/expiry_marks.h"

#include "data/engine_error.h"
#include "data/schema.h"
#include "maintenance/coupon_expiry.h"
#include "models/recordset_model.h"
#include "platform/clock.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace {

const QColor expiredHue(220, 40, 40);  // red
const QColor thisWeekHue(240, 170, 0); // amber
// Each mark stands this far, as a contrast ratio, from the grid's own background and from the
// other mark: 3:1 is what tells two colours apart at a glance, the rest keeps it after rounding.
constexpr double markContrast = 3.3;

// Relative luminance as the accessibility guidelines define it.
double luminance(const QColor& c)
{
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(double first, double second)
{
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The hue mixed towards black (share < 0) or white (share > 0).
QColor mixed(const QColor& hue, double share)
{
    const QColor towards = share < 0 ? QColor(Qt::black) : QColor(Qt::white);
    const double s = std::abs(share);
    auto mix = [s](double from, double to) { return static_cast<float>(from * (1 - s) + to * s); };
    return QColor::fromRgbF(mix(hue.redF(), towards.redF()), mix(hue.greenF(), towards.greenF()),
                            mix(hue.blueF(), towards.blueF()));
}

// The hue at the given relative luminance, found by halving the mixing range.
QColor withLuminance(const QColor& hue, double target)
{
    double low = -1;
    double high = 1;
    for (int step = 0; step < 30; ++step) {
        const double middle = (low + high) / 2;
        (luminance(mixed(hue, middle)) < target ? low : high) = middle;
    }
    return mixed(hue, (low + high) / 2);
}

// Whether black reads better than white on a colour of this luminance, which makes it a light one.
bool isLight(double luminance)
{
    return contrast(luminance, 0) >= contrast(luminance, 1);
}

// The luminance `markContrast` away from `from`: darker on a light background, lighter on a dark.
double luminanceApart(double from, bool darker)
{
    return darker ? (from + 0.05) / markContrast - 0.05 : (from + 0.05) * markContrast - 0.05;
}

// Black or white, whichever reads better on the colour.
QColor textOn(const QColor& background)
{
    return isLight(luminance(background)) ? QColor(Qt::black) : QColor(Qt::white);
}

// The mark beside the row: a disc with a cross for an expired coupon, a triangle with an
// exclamation mark for one that expires soon, so that the shape tells them apart as well as the
// colour.
QIcon markIcon(ExpiryStanding standing, const QColor& fill, const QColor& sign)
{
    constexpr int side = 32;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(sign, 2));
    painter.setBrush(fill);
    QPen signPen(sign, 5, Qt::SolidLine, Qt::RoundCap);
    if (standing == ExpiryStanding::Expired) {
        painter.drawEllipse(QRectF(1, 1, side - 2, side - 2));
        painter.setPen(signPen);
        painter.drawLine(QPointF(10, 10), QPointF(22, 22));
        painter.drawLine(QPointF(22, 10), QPointF(10, 22));
    } else {
        QPainterPath triangle;
        triangle.moveTo(side / 2.0, 1);
        triangle.lineTo(side - 1, side - 1);
        triangle.lineTo(1, side - 1);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.setPen(signPen);
        painter.drawLine(QPointF(16, 11), QPointF(16, 20));
        painter.drawPoint(QPointF(16, 26));
    }
    return QIcon(pixmap);
}

QString dayCountText(qint64 days)
{
    // Negative counts lie in the past: -3 gives "Expired 3 days ago". The locale groups the digits
    // of long counts.
    const QLocale locale;
    if (days < -1)
        return QStringLiteral("Expired %1 days ago").arg(locale.toString(-days));
    if (days == -1)
        return QStringLiteral("Expired 1 day ago");
    if (days == 0)
        return QStringLiteral("Expires today");
    if (days == 1)
        return QStringLiteral("Expires in 1 day");
    return QStringLiteral("Expires in %1 days").arg(locale.toString(days));
}

} // namespace

ExpiryMarks::ExpiryMarks(RecordsetModel& coupons, QWidget* grid)
    : QObject(grid), m_coupons(coupons), m_grid(grid), m_today(appClock().today())
{
    setObjectName(QStringLiteral("expiryMarks"));
    const auto provide = [this](const TableDef& table, const QVariantList& record, int role) {
        return mark(table, record, role);
    };
    coupons.setRoleProvider(
        {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole}, provide);
    coupons.setRowHeaderRoleProvider({Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole},
                                     provide);
}

void ExpiryMarks::followClock()
{
    const QDate today = appClock().today();
    // The tick comes every second, so the grid is left alone until the date differs.
    if (today == m_today)
        return;
    m_today = today;
    m_coupons.providedRolesChanged();
}

const ExpiryMarks::Looks& ExpiryMarks::looks() const
{
    const QColor base = m_grid->palette().color(QPalette::Base);
    if (!m_looks || m_looks->base != base) {
        const double baseLuminance = luminance(base);
        const bool light = isLight(baseLuminance);
        const double thisWeek = luminanceApart(baseLuminance, light);
        Looks looks{base, withLuminance(expiredHue, luminanceApart(thisWeek, light)),
                    withLuminance(thisWeekHue, thisWeek)};
        looks.expiredIcon = markIcon(ExpiryStanding::Expired, looks.expired, textOn(looks.expired));
        looks.thisWeekIcon = markIcon(ExpiryStanding::ThisWeek, looks.thisWeek, textOn(looks.thisWeek));
        m_looks = std::move(looks);
    }
    return *m_looks;
}

QVariant ExpiryMarks::mark(const TableDef& table, const QVariantList& record, int role) const
{
    const int field = table.fieldIndex(QStringLiteral("Expiration"));
    if (field < 0 || field >= record.size())
        return {};
    qint64 days = 0;
    try {
        days = daysLeft(m_today, expirationDate(record.at(field)));
    } catch (const EngineError&) {
        return {}; // not a date: another program wrote it, and the grid shows it as it stands
    }
    const ExpiryStanding standing = expiryStanding(days);
    if (standing == ExpiryStanding::Later)
        return {};
    const bool expired = standing == ExpiryStanding::Expired;
    const Looks& shown = looks();
    const QColor& tint = expired ? shown.expired : shown.thisWeek;
    switch (role) {
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return dayCountText(days);
    case Qt::BackgroundRole:
        return QBrush(tint);
    case Qt::ForegroundRole:
        return QBrush(textOn(tint));
    case Qt::DecorationRole:
        return expired ? shown.expiredIcon : shown.thisWeekIcon;
    default:
        return {};
    }
}
