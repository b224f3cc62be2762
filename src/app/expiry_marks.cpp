/*
 * Works out a background and a tooltip from a coupon's expiration date whenever the grid asks for
 * them. ExpiryMarks registers mark with the model as the provider of both roles, so no result is
 * stored per row. What changes over time is m_today: followClock moves it on and has the model
 * announce the roles again.
 */
#include "app/expiry_marks.h"

#include "data/engine_error.h"
#include "data/recordset_model.h"
#include "data/schema.h"
#include "maintenance/coupon_expiry.h"
#include "platform/clock.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QPalette>
#include <QWidget>

namespace {

// How much of the tint goes into the palette's base colour: enough to be seen at a glance, little
// enough that the palette's text colour still reads on it.
constexpr double tintShare = 0.35;
const QColor expiredTint(220, 40, 40);  // red
const QColor thisWeekTint(240, 170, 0); // amber

QColor tinted(const QColor& base, const QColor& tint)
{
    // On a white base the red tint gives 255 * 0.65 + 220 * 0.35, about 243, for red and 255 *
    // 0.65 + 40 * 0.35, about 180, for green and blue.
    auto mix = [](double from, double to) { return from * (1 - tintShare) + to * tintShare; };
    return QColor::fromRgbF(static_cast<float>(mix(base.redF(), tint.redF())),
                            static_cast<float>(mix(base.greenF(), tint.greenF())),
                            static_cast<float>(mix(base.blueF(), tint.blueF())));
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
    coupons.setRoleProvider({Qt::BackgroundRole, Qt::ToolTipRole},
                            [this](const TableDef& table, const QVariantList& record, int role) {
                                return mark(table, record, role);
                            });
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

QVariant ExpiryMarks::mark(const TableDef& table, const QVariantList& record, int role) const
{
    const int field = table.fieldIndex(QStringLiteral("Expiration"));
    // A table without the field, or a record too short to hold it, gets no mark.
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
    if (role == Qt::ToolTipRole)
        return dayCountText(days);
    // The palette is read at each call, so a changed colour scheme shows at the next painting.
    return QBrush(tinted(m_grid->palette().color(QPalette::Base),
                         standing == ExpiryStanding::Expired ? expiredTint : thisWeekTint));
}
