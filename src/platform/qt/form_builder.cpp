/*
 * Builds a form's controls from positions in twips, turned into pixels for the parent widget and
 * shifted by the builder's origin. A label is remembered in m_caption: text boxes, drop-downs and
 * check boxes without a caption of their own take it as their spoken name, and placing a control
 * forgets it. A label must therefore be made directly before its field. Menus are built separately
 * and take their font from the menu bar.
 */
#include "platform/qt/form_builder.h"

#include "platform/qt/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

QFont windowFont()
{
    // Families are tried in order, so the later ones stand in where the first are not installed.
    // At 96 dots per inch 8.25 points make 11 pixels (8.25 * 96 / 72).
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8.25);
    return font;
}

QFont boldFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QFont fixedPitchFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8.25);
    return font;
}

FormBuilder::FormBuilder(QWidget* parent, QPoint origin) : m_parent(parent), m_origin(origin) {}

FormBuilder FormBuilder::inside(QGroupBox* frame) const
{
    // The frame becomes the parent of what the new builder makes; this builder's origin is not
    // passed on.
    return FormBuilder(frame);
}

QPoint FormBuilder::pixelsAt(int left, int top) const
{
    // The origin is in pixels and is taken off after the conversion: a position that converts to
    // (100, 60) with an origin of (4, 24) gives (96, 36).
    return QPoint(twips::toPixelsX(left, m_parent), twips::toPixelsY(top, m_parent)) - m_origin;
}

void FormBuilder::place(QWidget* widget, QRect twipsRect) const
{
    // Without this a later field could take its name from a label that belongs to an earlier
    // control.
    m_caption = nullptr;
    widget->setGeometry(QRect(pixelsAt(twipsRect.x(), twipsRect.y()),
                              twips::toPixels(twipsRect.width(), twipsRect.height(), m_parent)));
}

QLabel* FormBuilder::label(const QString& text, int left, int top) const
{
    auto* l = new QLabel(text, m_parent);
    l->adjustSize();
    l->move(pixelsAt(left, top));
    m_caption = l;
    return l;
}

void FormBuilder::nameByLabel(QWidget* field, QLabel* label) const
{
    if (!label)
        return;
    label->setBuddy(field);
    field->setAccessibleName(spokenCaption(label->text()));
}

// Turns a caption into the name assistive tools read out: "&Value:" becomes "Value", "Lots &&
// Parts" becomes "Lots & Parts", and a single ampersand at the very end stays. Trimming comes
// last, so "Code :" becomes "Code".
QString spokenCaption(const QString& caption)
{
    QString spoken;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&&" stands for one ampersand, "&x" marks x as the access key
        spoken += caption[i];
    }
    if (spoken.endsWith(u':'))
        spoken.chop(1);
    return spoken.trimmed();
}

QLabel* FormBuilder::boldLabel(const QString& text, int left, int top) const
{
    QLabel* l = label(text, left, top);
    l->setFont(boldFont());
    // The label was sized for the regular font, and bold text needs its own measure.
    l->adjustSize();
    return l;
}

QGroupBox* FormBuilder::frame(const QString& name, const QString& caption, QRect twipsRect) const
{
    auto* box = control<QGroupBox>(name, twipsRect);
    box->setTitle(caption);
    // The classic frame draws its line through the middle of the caption, so controls placed just
    // below the caption stay inside the frame; the frame's children keep the application's style.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        // setStyle() does not take ownership, so the box is made the style's parent and deletes
        // it.
        style->setParent(box);
        box->setStyle(style);
    }
    return box;
}

QLineEdit* FormBuilder::textBox(const QString& name, QRect twipsRect) const
{
    // Read first, because place() clears m_caption.
    QLabel* caption = m_caption;
    auto* box = control<QLineEdit>(name, twipsRect);
    nameByLabel(box, caption);
    return box;
}

QComboBox* FormBuilder::dropDown(const QString& name, QRect twipsRect) const
{
    QLabel* caption = m_caption;
    auto* combo = control<QComboBox>(name, twipsRect);
    nameByLabel(combo, caption);
    combo->view()->setAccessibleName(combo->accessibleName()); // the list it drops down
    // This creates the line edit and its completer, which are null until then, so the calls on
    // them must come after it.
    combo->setEditable(true);
    combo->lineEdit()->setAccessibleName(combo->accessibleName()); // where the typing goes
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Completion from the list never changes the letter case of what the user typed.
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    if (auto* list = qobject_cast<QListView*>(combo->view()))
        list->setUniformItemSizes(true);
    return combo;
}

QPushButton* FormBuilder::button(const QString& name, const QString& caption, QRect twipsRect) const
{
    auto* b = control<QPushButton>(name, twipsRect);
    b->setText(caption);
    b->setAutoDefault(true);
    return b;
}

QCheckBox* FormBuilder::checkBox(const QString& name, QRect twipsRect) const
{
    QLabel* caption = m_caption;
    auto* box = control<QCheckBox>(name, twipsRect);
    nameByLabel(box, caption);
    // Grows the box to what the style needs for its indicator, but never shrinks the size asked
    // for.
    box->resize(box->size().expandedTo(box->sizeHint()));
    return box;
}

QCheckBox* FormBuilder::checkBox(const QString& name, const QString& caption, int left, int top) const
{
    auto* box = new QCheckBox(caption, m_parent);
    box->setObjectName(name);
    box->adjustSize();
    box->move(pixelsAt(left, top));
    // This box does not go through place(), so the label is forgotten here, or the next field
    // would take it.
    m_caption = nullptr;
    return box;
}

namespace {

// The record selectors: a narrow column without text. Its size hint is its width: Qt would
// otherwise measure the sections' contents whenever rows are added, most of a Save in a large file.
class RecordSelectors final : public QHeaderView
{
public:
    explicit RecordSelectors(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true); // as the table view's own header
        setHighlightSections(true);
        // This also sets minimumWidth(), which sizeHint() hands back.
        setFixedWidth(12);
    }
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }

protected:
    // A row's mark (the model's decoration of its header) is drawn to fit the narrow column,
    // where the style would cut an icon of its own size.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The base call fills in the model's icon, so it is cleared afterwards; paintSection()
        // draws the mark instead.
        option->icon = QIcon();
    }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save(); // the section leaves the painter's state changed
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const QIcon mark =
            model()->headerData(logicalIndex, orientation(), Qt::DecorationRole).value<QIcon>();
        // A section 12 wide and 20 high gives a square of 10, which leaves a pixel free on the
        // left and right.
        const int side = std::min(rect.width(), rect.height()) - 2;
        if (mark.isNull() || side <= 0)
            return;
        QRect place(0, 0, side, side);
        place.moveCenter(rect.center());
        mark.paint(painter, place);
    }
};

} // namespace

QTableView* FormBuilder::grid(const QString& name, QRect twipsRect) const
{
    auto* view = control<QTableView>(name, twipsRect);
    view->setVerticalHeader(new RecordSelectors(view));
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false); // Tab and Shift+Tab move on to the next control, as elsewhere
    return view;
}

// Each option's id in the group is its index in `captions`, which also ends its object name:
// "kind" with two captions gives kind0 and kind1. `captions` must not be empty, since the first
// option is checked at the end.
QButtonGroup* FormBuilder::optionGroup(const QString& name, const QStringList& captions, int left, int top,
                                       int step) const
{
    auto* group = new QButtonGroup(m_parent);
    group->setObjectName(name);
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i], m_parent);
        option->setObjectName(name + QString::number(i));
        option->adjustSize();
        option->move(pixelsAt(left, top + step * i));
        group->addButton(option, i);
    }
    group->button(0)->setChecked(true);
    m_caption = nullptr;
    return group;
}

QMenu* MenuBuilder::named(QMenu* menu, const QString& name) const
{
    menu->setObjectName(name);
    // A menu is a window of its own and does not inherit the bar's font. The font is copied as it
    // is now, so the bar must have its font before menus are added.
    menu->setFont(m_bar->font());
    return menu;
}

QMenu* MenuBuilder::menu(const QString& name, const QString& caption) const
{
    return named(m_bar->addMenu(caption), name);
}

QMenu* MenuBuilder::submenu(QMenu* parent, const QString& name, const QString& caption) const
{
    return named(parent->addMenu(caption), name);
}

QAction* MenuBuilder::item(QMenu* menu, const QString& name, const QString& caption) const
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// Gives the top left corner of the page area, in pixels within the tab widget, by asking the style
// instead of reading a page's geometry. The bar's size hint stands in for its size, which is
// settled only by layout. Tabs and fonts change that hint, so they must be set before the call.
QPoint pageOrigin(QTabWidget* tabs)
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.rect = tabs->rect();
    option.shape = tabs->tabBar()->shape();
    option.tabBarSize = tabs->tabBar()->sizeHint();
    option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs).topLeft();
}
