#include "app/help_topics.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <iterator>

namespace {

struct HelpTopic
{
    enum class By
    {
        Name,  // the widget's objectName
        Class, // a Qt dialog, by its class
    };
    By by;
    const char* widget;
    const char* anchor;
};

// Every window and control with the section that tells of it. Controls that are not named here
// have the topic of their frame, tab page or window.
constexpr HelpTopic topics[] = {
    {HelpTopic::By::Name, "frmMain", "contents"},
    {HelpTopic::By::Name, "tabCoupons", "coupons"},
    {HelpTopic::By::Name, "txtValue", "keyboard"},
    {HelpTopic::By::Name, "txtExpiration", "keyboard"},
    {HelpTopic::By::Name, "chkInUse", "clearing"},
    {HelpTopic::By::Name, "dbgCoupons", "finding"},
    {HelpTopic::By::Name, "fmFind", "finding"},
    {HelpTopic::By::Name, "tabShopping", "shopping"},
    {HelpTopic::By::Name, "tabQuery", "queryoutput"},
    {HelpTopic::By::Name, "tabOptions", "settings"},
    {HelpTopic::By::Name, "fmLimits", "limits"},
    {HelpTopic::By::Name, "chkReopen", "reopen"},
    {HelpTopic::By::Name, "fmFields", "reopen"},
    {HelpTopic::By::Name, "fmPurgeItem", "purge"},
    {HelpTopic::By::Name, "fmPurgeMode", "purge"},
    {HelpTopic::By::Name, "frmPurge", "manualpurge"},
    {HelpTopic::By::Name, "frmHelp", "help"},
    {HelpTopic::By::Class, "QMenuBar", "menus"},
    {HelpTopic::By::Class, "QMenu", "menus"},
    {HelpTopic::By::Class, "QFileDialog", "files"},
    {HelpTopic::By::Class, "QFontDialog", "printing"},
    {HelpTopic::By::Class, "QPrintDialog", "printing"},
    {HelpTopic::By::Class, "QPrintPreviewDialog", "preview"},
    {HelpTopic::By::Class, "QPageSetupDialog", "preview"},
};

const HelpTopic* ownTopic(const QWidget* widget)
{
    const auto found = std::find_if(std::begin(topics), std::end(topics), [widget](const HelpTopic& topic) {
        return topic.by == HelpTopic::By::Name ? widget->objectName() == QLatin1String(topic.widget)
                                               : widget->inherits(topic.widget);
    });
    return found == std::end(topics) ? nullptr : found;
}

// The next widget whose topic stands for that of `widget`.
const QWidget* enclosing(const QWidget* widget)
{
    if (!widget->isWindow())
        return widget->parentWidget();
    if (!widget->parentWidget())
        return nullptr;
    const QWidget* beneath = widget->parentWidget()->window();
    return beneath->focusWidget() ? beneath->focusWidget() : beneath;
}

} // namespace

QString helpTopicOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = enclosing(at)) {
        const HelpTopic* topic = ownTopic(at);
        // The tabs themselves tell of the tab shown.
        if (const auto* tabs = qobject_cast<const QTabWidget*>(at); !topic && tabs && tabs->currentWidget())
            topic = ownTopic(tabs->currentWidget());
        if (topic)
            return QLatin1String(topic->anchor);
    }
    return Dialogs::helpContents;
}

HelpKey::HelpKey(Dialogs& dialogs, QObject* parent) : QObject(parent), m_dialogs(dialogs)
{
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if (!shortcut && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // Taking the key before Window > Help's shortcut does, so that it comes as a key press.
    event->accept();
    if (shortcut)
        return true;
    // An open menu has the keyboard while the focus stays where it was.
    const QWidget* at = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                        : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                          : QApplication::activeWindow();
    m_dialogs.showHelp(helpFile, helpTopicOf(at));
    return true;
}
