#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

// Dialogs for tests: every prompt is checked against the next expected one, answered from it, and
// recorded. An unexpected prompt, or an expectation left unused, fails the running test.
class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind
    {
        Message,
        Question,
        OpenFile,
        SaveFile,
        Choice,
        Font,
        Help,
        Beep,
        Progress
    };

    struct Prompt
    {
        Kind kind = Kind::Message;
        QString text;  // message, question or choice text; the help file; the file filter
        QString title; // title; for the open file dialog the filter index, for the save form the name
                       // offered, for the help its topic
        Icon icon = Icon::None;
        QString buttons; // "OK", "Yes/No", or the choices and "Cancel" joined by "/"
        QString details; // what a choice shows below its text on request
    };

    // What a progress window was told.
    struct ProgressSeen
    {
        qint64 maximum = 0;
        qint64 last = -1; // the last value shown
    };

    ~ScriptedDialogs() override;

    void expectMessage(const QString& text, const QString& title = defaultTitle, Icon icon = Icon::None);
    void expectQuestion(const QString& text, const QString& title, bool answerYes);
    // The file dialog answers `fileName`, or Cancel when it is empty.
    void expectOpenFile(const std::optional<QString>& fileName);
    // The save form answers `fileName`, or Cancel when it is empty.
    void expectSaveFile(const std::optional<QString>& fileName);
    // A choice between `choices` and Cancel, answered with the index of a choice or Cancel (empty).
    void expectChoice(const QString& text, const QString& title, const QStringList& choices,
                      std::optional<int> answer, const QString& details = QString());
    // A progress window that counts; the user chooses Cancel once it shows `cancelAt` or more.
    // Busy bars of work of unknown length are recorded, not expected (busyShown()).
    void expectProgress(const QString& text, const QString& title,
                        std::optional<qint64> cancelAt = std::nullopt);
    void expectFont(const std::optional<FontChoice>& choice);
    // The help document opened at the section whose anchor is `topic`.
    void expectHelp(const QString& helpFile, const QString& topic = helpContents);
    void expectBeep();
    // The prompt expected last throws `failure` once it is shown, in place of its answer.
    void failWhenShown(std::exception_ptr failure);
    // While the prompt expected last is shown, `meanwhile` happens, as another program would do
    // while the user looks at it.
    void whileShown(std::function<void()> meanwhile);

    // A busy bar: its text, how often the work advanced it, and how many prompts had been shown
    // when it went (-1 while it shows).
    struct BusyShown
    {
        QString text;
        int advances = 0;
        qsizetype promptsWhenGone = -1;
    };

    // Fails the test for expectations not yet used, and forgets them.
    void verifyAllUsed();
    const QList<Prompt>& prompts() const { return m_prompts; }
    const QList<BusyShown>& busyShown() const { return m_busy; }
    int lastFilterIndex() const { return m_lastFilterIndex; }
    // The progress windows shown, in order.
    QList<ProgressSeen> progressSeen() const;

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
    void showHelp(const QString& helpFile, const QString& topic) override;
    void beep() override;

private:
    class RecordedBusy;
    struct Expectation
    {
        Prompt prompt;
        bool yes = false;
        std::optional<QString> fileName;
        std::optional<FontChoice> font;
        std::optional<int> choice;
        std::exception_ptr failure;
        std::optional<qint64> cancelAt;
        std::function<void()> meanwhile;
    };
    Expectation take(const Prompt& seen);

    std::deque<Expectation> m_expected;
    QList<std::shared_ptr<ProgressSeen>> m_progress;
    QList<Prompt> m_prompts;
    QList<BusyShown> m_busy;
    int m_lastFilterIndex = -1;
};
