#pragma once

#include "platform/dialogs.h"

#include <QPointer>

class QWidget;
class HelpWindow;

// Dialogs shown with Qt's own message boxes, file and font dialogs and a help window.
class QtDialogs final : public Dialogs
{
public:
    // Dialogs are centred over `parent` once it is set.
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    std::optional<QString> openFileName(const QString& filter, int filterIndex) override;
    std::optional<QString> saveFileName(const QString& filter, const QString& suggestedName) override;
    std::optional<int> askChoice(const QString& text, const QString& title,
                                 const QStringList& choices) override;
    std::optional<int> askChoiceWithDetails(const QString& text, const QString& title,
                                            const QStringList& choices, const QString& details) override;
    std::unique_ptr<Progress> showProgress(const QString& text, const QString& title,
                                           qint64 maximum) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    // Over the dialog the user is in, when one is open, so that the help is not blocked by it.
    void showHelp(const QString& helpFile, const QString& topic) override;
    void beep() override;

private:
    QPointer<QWidget> m_parent;
    QPointer<HelpWindow> m_helpWindow;
};
