/*
 * Lays out four move buttons around a caption and turns each click into a move of the data
 * source's current record. The constructor builds the buttons through addButton, which makes each
 * move a guarded command. The children have no layout: resizeEvent places them by hand whenever
 * the bar changes size.
 */
#include "app/data_navigator.h"

#include "app/command_guard.h"
#include "data/data_source.h"
#include "data/engine_error.h"

#include <QLabel>
#include <QToolButton>

DataNavigator::DataNavigator(DataSource& source, const QString& caption, ErrorHandler onError,
                             const CommandGuard& commands, QWidget* parent)
    : QWidget(parent), m_source(source), m_onError(std::move(onError))
{
    setObjectName(source.objectName());
    // addButton reads this name back for the buttons' own accessible names, so it is set before
    // the first button is made.
    setAccessibleName(caption);
    m_first =
        addButton(QStringLiteral("First"), QStringLiteral("|◀"), commands, [this] { m_source.moveFirst(); });
    m_previous = addButton(QStringLiteral("Previous"), QStringLiteral("◀"), commands,
                           [this] { m_source.movePrevious(); });
    m_next =
        addButton(QStringLiteral("Next"), QStringLiteral("▶"), commands, [this] { m_source.moveNext(); });
    m_last =
        addButton(QStringLiteral("Last"), QStringLiteral("▶|"), commands, [this] { m_source.moveLast(); });
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(source.objectName() + QStringLiteral("Caption"));
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption->setIndent(4);
    m_caption->setAutoFillBackground(true);
}

QToolButton* DataNavigator::addButton(const QString& name, const QString& glyph, const CommandGuard& commands,
                                      std::function<void()> move)
{
    auto* button = new QToolButton(this);
    button->setObjectName(m_source.objectName() + name);
    button->setText(glyph);
    button->setToolTip(name);
    button->setAccessibleName(QStringLiteral("%1: %2").arg(accessibleName(), name)); // not the arrow glyph
    button->setAutoRaise(false);
    // A click leaves the keyboard focus where it was, for instance in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    commands.connect(button, [this, move = std::move(move)] {
        try {
            move();
        } catch (const EngineError& error) {
            m_onError(error);
        }
    });
    return button;
}

void DataNavigator::resizeEvent(QResizeEvent*)
{
    const int h = height();
    // A button is four pixels wider than it is high, but at most a sixth of the bar, which leaves
    // the caption at least a third. A bar of 300 by 20 gives buttons of 24 and a caption of 204;
    // at a width of 90 they are 15 and 30.
    const int w = qMin(h + 4, width() / 6);
    m_first->setGeometry(0, 0, w, h);
    m_previous->setGeometry(w, 0, w, h);
    m_caption->setGeometry(2 * w, 0, width() - 4 * w, h);
    m_next->setGeometry(width() - 2 * w, 0, w, h);
    m_last->setGeometry(width() - w, 0, w, h);
}
