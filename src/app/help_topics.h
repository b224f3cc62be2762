#pragma once

#include <QObject>
#include <QString>

class Dialogs;
class QWidget;

// The program's help document, by the name the help viewer looks it up under.
inline const QString helpFile = QStringLiteral("snipkeeper.hlp");

// The anchor of the section of the help document that tells of `widget`: its own, or that of the
// nearest container that has one. A window with none of its own (a message box, a progress window)
// has the topic of the control the user was at in the window beneath it.
QString helpTopicOf(const QWidget* widget);

// F1 anywhere in the program, in any of its dialogs and menus too, opens the help at the topic of
// the open menu, or of the control that has the focus, or of the active window when no control
// has it. Window > Help, which
// shows F1 beside it, opens the contents. Watches the application's events while it lives.
class HelpKey final : public QObject
{
    Q_OBJECT
public:
    HelpKey(Dialogs& dialogs, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialogs& m_dialogs;
};
