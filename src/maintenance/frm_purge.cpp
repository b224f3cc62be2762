#include "maintenance/frm_purge.h"

#include "platform/dialogs.h"
#include "platform/number_text.h"
#include "platform/qt/form_builder.h"
#include "platform/qt/twips.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The window's outer size, in twips.
constexpr int outerWidth = 5085;
constexpr int outerHeight = 3315;

enum Button
{
    Ok,
    Cancel,
    Single,
    All
};

// Keys that give a character on the original platform though Qt may give no text for them: a
// control character for Backspace, Escape and Ctrl with a letter (copy, paste and the like).
bool producesCharacter(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Delete: // edits, like the arrows, without a character
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return true;
    return !key->text().isEmpty() && !(key->modifiers() & Qt::AltModifier);
}

// The gap a widened box keeps to the control on its right or to the edge of its frame, in twips.
constexpr int gapTwips = 120;
// The blank Qt leaves between a line edit's frame and its text, on either side, in pixels.
constexpr int lineEditTextMargin = 2;

// The outer width a line edit needs to show `text` whole, with the cursor after it.
int widthToShow(const QLineEdit* box, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = box->textMargins();
    const int inner = box->fontMetrics().horizontalAdvance(text) + 1 + 2 * lineEditTextMargin +
                      margins.left() + margins.right();
    return box->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, box->height()), box)
        .width();
}

// The widest a box may grow to the right: up to the gap before the nearest control beside it,
// or before the edge of its parent.
int roomToTheRight(const QLineEdit* box)
{
    const QWidget* parent = box->parentWidget();
    const int gap = twips::toPixelsX(gapTwips, box);
    int right = parent->contentsRect().right() + 1 - gap;
    const QRect own = box->geometry();
    for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect other = sibling->geometry();
        if (sibling != box && other.left() > own.left() && other.top() <= own.bottom() &&
            other.bottom() >= own.top())
            right = std::min(right, other.left() - gap);
    }
    return right - own.left();
}

bool isDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

qint32 wholeNumberOf(const QString& text)
{
    const double value = std::nearbyint(text::numberFromText(text));
    return static_cast<qint32>(
        std::clamp<double>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

frmPurge::frmPurge(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmPurge"));
    setWindowTitle(QStringLiteral("Manual Purge"));
    setFont(windowFont());
    setModal(true);
    setFixedSize(twips::toPixels(outerWidth, outerHeight, this));
    buildControls();
    Text6->installEventFilter(this);
    connect(Command1, &QButtonGroup::idClicked, this, &frmPurge::Command1_Click);
    centreOnScreen(this);
}

void frmPurge::buildControls()
{
    const FormBuilder form(this);
    Frame1 = form.frame(QStringLiteral("Frame1"), QString(), {120, 120, 4815, 1815});
    const FormBuilder shown = form.inside(Frame1);
    auto readOnly = [this, &shown](const QString& name, const QString& caption, QRect label, QRect box) {
        shown.label(caption, label.x(), label.y())->setObjectName(QStringLiteral("Label") + name.mid(4));
        QLineEdit* text = shown.textBox(name, box);
        // Read-only, not disabled: the coupon reads in the normal text colour. Tab passes over it.
        text->setReadOnly(true);
        text->setFocusPolicy(Qt::ClickFocus);
        connect(text, &QLineEdit::textChanged, this,
                [this, text, width = text->width()] { showWhole(text, width); });
        return text;
    };
    Text2 = readOnly(QStringLiteral("Text2"), QStringLiteral("Brand:"), {240, 240, 495, 255},
                     {240, 480, 1575, 285});
    Text3 = readOnly(QStringLiteral("Text3"), QStringLiteral("Product:"), {2160, 240, 735, 255},
                     {2160, 480, 1455, 285});
    Text4 = readOnly(QStringLiteral("Text4"), QStringLiteral("Quantity:"), {3840, 240, 735, 255},
                     {3840, 480, 735, 285});
    Text5 = readOnly(QStringLiteral("Text5"), QStringLiteral("Expiration:"), {240, 960, 735, 255},
                     {240, 1200, 855, 285});
    Text8 = readOnly(QStringLiteral("Text8"), QStringLiteral("Value:"), {1440, 960, 495, 255},
                     {1440, 1200, 735, 285});
    Text9 = readOnly(QStringLiteral("Text9"), QStringLiteral("Location:"), {2520, 960, 735, 255},
                     {2520, 1200, 2055, 285});
    form.label(QStringLiteral("Deletion Amount:"), 120, 2040)->setObjectName(QStringLiteral("Label1"));
    Text6 = form.textBox(QStringLiteral("Text6"), {1440, 2040, 735, 285});
    text7 = form.textBox(QStringLiteral("text7"), {2400, 1560, 255, 285});
    text7->hide();

    Command1 = new QButtonGroup(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->addButton(
        form.button(QStringLiteral("Command1_0"), QStringLiteral("Ok"), {240, 2520, 855, 495}), Ok);
    Command1->addButton(
        form.button(QStringLiteral("Command1_1"), QStringLiteral("Cancel"), {1320, 2520, 855, 495}), Cancel);
    Frame2 = form.frame(QStringLiteral("Frame2"), QStringLiteral("Automatic Mode"), {2760, 2040, 2175, 1095});
    const FormBuilder automatic = form.inside(Frame2);
    Command1->addButton(
        automatic.button(QStringLiteral("Command1_2"), QStringLiteral("Single"), {120, 480, 855, 495}),
        Single);
    Command1->addButton(
        automatic.button(QStringLiteral("Command1_3"), QStringLiteral("All"), {1200, 480, 855, 495}), All);
    setTabOrder(Text6, Command1->button(Ok));
    setTabOrder(Command1->button(Ok), Command1->button(Cancel));
    setTabOrder(Command1->button(Cancel), Command1->button(Single));
    setTabOrder(Command1->button(Single), Command1->button(All));
}

// The outer size is known once the window shows with its frame: the client area takes what the
// frame leaves, and the window centres again.
bool frmPurge::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Show && !m_placed) {
        m_placed = true;
        const QSize frame = frameGeometry().size() - size();
        setFixedSize(twips::toPixels(outerWidth, outerHeight, this) - frame);
        centreOnScreen(this);
    }
    return handled;
}

void frmPurge::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Text6->setFocus(Qt::OtherFocusReason);
}

bool frmPurge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text6) {
        if (event->type() == QEvent::KeyPress)
            return Text6_KeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn)
            Text6_GotFocus();
        if (event->type() == QEvent::FocusOut)
            Text6_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

bool frmPurge::Text6_KeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Command1->button(Ok)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (!producesCharacter(key) || isDigits(key->text()))
        return false;
    m_dialogs.beep();
    return true;
}

// Typing replaces the whole amount. A click places the cursor after the focus has come, so the
// text is selected again once the click is done.
void frmPurge::Text6_GotFocus()
{
    Text6->selectAll();
    QMetaObject::invokeMethod(Text6, &QLineEdit::selectAll, Qt::QueuedConnection);
}

// The amount stays between 0 and the coupon's quantity.
void frmPurge::Text6_LostFocus()
{
    const qint32 bound = wholeNumberOf(text7->text());
    if (text::numberFromText(Text6->text()) < 0)
        Text6->setText(QStringLiteral("1"));
    if (text::numberFromText(Text6->text()) > bound)
        Text6->setText(QString::number(bound));
}

void frmPurge::Command1_Click(int index)
{
    switch (index) {
    case Ok:
        answer(Ok);
        break;
    case Cancel:
        if (m_dialogs.askYesNo(QStringLiteral("Exit purge routine?"), QStringLiteral("Exit Purge?"))) {
            Text6->setText(QStringLiteral("0"));
            answer(Cancel);
        }
        break;
    case Single:
        if (m_dialogs.askYesNo(QStringLiteral("Switch Purge Mode to Auto - Single?"),
                               QStringLiteral("Auto Single?")))
            answer(Single);
        break;
    case All:
        if (m_dialogs.askYesNo(QStringLiteral("Switch Purge Mode to Auto - All?"),
                               QStringLiteral("Auto All?")))
            answer(All);
        break;
    default:
        break;
    }
}

// The box keeps its given width while its text fits; its height and place never change.
void frmPurge::showWhole(QLineEdit* box, int givenWidth)
{
    const int width = std::max(givenWidth, std::min(widthToShow(box, box->text()), roomToTheRight(box)));
    box->resize(width, box->height());
    box->setCursorPosition(0);
}

void frmPurge::answer(int code)
{
    text7->setText(QString::number(code));
    done(Accepted);
}

void frmPurge::reject()
{
    Command1_Click(Cancel);
}
