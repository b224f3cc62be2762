/*
 * Loads a help page from the program's resources, passes its HTML through helpInLocale() on the
 * way into the browser, and searches it. The constructor wires the Find box, the buttons and the
 * shortcuts to find(), which they call with a direction and, for typed text, leave to match again
 * at the current place. The browser's text cursor is the memory of the search: find() starts from
 * its selection and leaves the new match selected there.
 */
#include "platform/qt/help_window.h"

#include "platform/help_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <functional>

namespace {

// Shows the help document with its examples of dates and amounts in the user's locale, filled in
// as each page is read.
class HelpBrowser final : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QVariant resource = QTextBrowser::loadResource(type, name);
        // Images and style sheets are loaded through here too and pass on unchanged.
        if (type != QTextDocument::HtmlResource)
            return resource;
        // A page read from a file arrives as bytes, which are taken as UTF-8.
        return helpInLocale(resource.typeId() == QMetaType::QByteArray
                                ? QString::fromUtf8(resource.toByteArray())
                                : resource.toString());
    }
};

// Enter in the Find box finds the next match, Shift+Enter the one before.
class FindBox final : public QLineEdit
{
public:
    // Must be set before the box gets an Enter key, since calling an empty std::function throws.
    std::function<void(QTextDocument::FindFlags)> onEnter;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onEnter(event->modifiers() & Qt::ShiftModifier ? QTextDocument::FindBackward
                                                           : QTextDocument::FindFlags());
            // Without the base class the event stays accepted, so Enter does not travel on to the
            // dialog and press a default button there.
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

HelpWindow::HelpWindow(const QString& document, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Snipkeeper Help"));
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setAccessibleName(windowTitle());
    m_browser->setOpenExternalLinks(false);
    // The resource path becomes a URL: ":/help/snipkeeper.html" gives "qrc:/help/snipkeeper.html".
    m_browser->setSource(QUrl(QStringLiteral("qrc") + document));

    auto* findBox = new FindBox;
    findBox->onEnter = [this](QTextDocument::FindFlags direction) { find(direction); };
    m_find = findBox;
    m_find->setObjectName(QStringLiteral("txtHelpFind"));
    m_find->setAccessibleName(QStringLiteral("Find in Help"));
    m_find->setClearButtonEnabled(true);
    auto* caption = new QLabel(QStringLiteral("F&ind:"));
    caption->setBuddy(m_find);
    auto* next = new QPushButton(QStringLiteral("&Next"));
    next->setObjectName(QStringLiteral("cmdHelpFindNext"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter elsewhere in the
    // window could then press this one.
    next->setAutoDefault(false);
    auto* previous = new QPushButton(QStringLiteral("&Previous"));
    previous->setObjectName(QStringLiteral("cmdHelpFindPrevious"));
    previous->setAutoDefault(false);
    m_findResult = new QLabel;
    m_findResult->setObjectName(QStringLiteral("lblHelpFindResult"));

    auto* findBar = new QHBoxLayout;
    findBar->setContentsMargins(6, 6, 6, 0);
    findBar->addWidget(caption);
    findBar->addWidget(m_find, 1);
    findBar->addWidget(next);
    findBar->addWidget(previous);
    findBar->addWidget(m_findResult);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes the window the parent, and so the owner, of the bar's widgets, which were created
    // without one.
    layout->addLayout(findBar);
    layout->addWidget(m_browser, 1);
    resize(560, 480);

    connect(m_find, &QLineEdit::textEdited, this, [this] { find({}, true); });
    connect(next, &QPushButton::clicked, this, [this] { find({}); });
    connect(previous, &QPushButton::clicked, this, [this] { find(QTextDocument::FindBackward); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this, [this] { find({}); });
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this,
            [this] { find(QTextDocument::FindBackward); });
}

void HelpWindow::showTopic(const QString& topic)
{
    // The constructor has already loaded the page, so its anchors exist; an empty or unknown topic
    // leaves the view as it is.
    m_browser->scrollToAnchor(topic);
}

void HelpWindow::find(QTextDocument::FindFlags direction, bool fromMatchStart)
{
    const QString text = m_find->text();
    m_findResult->clear();
    QTextCursor cursor = m_browser->textCursor();
    if (text.isEmpty()) {
        // The cursor stays at the end of the last match, and the next text typed is searched from
        // there.
        cursor.clearSelection();
        m_browser->setTextCursor(cursor);
        return;
    }
    // While the text is typed, a longer text may match where the shorter one did.
    if (fromMatchStart)
        cursor.setPosition(cursor.selectionStart());
    // The search begins after the cursor's selection, or before it when going backward. With "sni"
    // selected at 10 to 13, typing "snip" starts from 10 and can match there again, while Next
    // starts from 13.
    QTextCursor found = m_browser->document()->find(text, cursor, direction);
    if (found.isNull()) {
        // Round the end of the document to its other end.
        QTextCursor end(m_browser->document());
        // A new cursor stands at the start, which suits a forward search; a backward one has to
        // begin at the end.
        if (direction & QTextDocument::FindBackward)
            end.movePosition(QTextCursor::End);
        found = m_browser->document()->find(text, end, direction);
    }
    // The last match stays selected, so correcting a mistyped letter searches from the same place
    // again.
    if (found.isNull()) {
        m_findResult->setText(QStringLiteral("Not found"));
        return;
    }
    m_browser->setTextCursor(found);
    m_browser->ensureCursorVisible();
}
