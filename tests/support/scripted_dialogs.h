#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <deque>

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
        Beep
    };

    struct Prompt
    {
        Kind kind = Kind::Message;
        QString text;  // message, question or choice text; the help file; the file filter
        QString title; // title; for the open file dialog the filter index, for the save form the name offered
        Icon icon = Icon::None;
        QString buttons; // "OK", "Yes/No", or the choices and "Cancel" joined by "/"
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
                      std::optional<int> answer);
    void expectFont(const std::optional<FontChoice>& choice);
    void expectHelp(const QString& helpFile);
    void expectBeep();

    // A progress display: its text, how often the work advanced it, and how many prompts had been
    // shown when it went (-1 while it shows). Progress displays are recorded, not expected.
    struct ProgressShown
    {
        QString text;
        int advances = 0;
        qsizetype promptsWhenGone = -1;
    };

    // Fails the test for expectations not yet used, and forgets them.
    void verifyAllUsed();
    const QList<Prompt>& prompts() const { return m_prompts; }
    const QList<ProgressShown>& progressShown() const { return m_progress; }
    int lastFilterIndex() const { return m_lastFilterIndex; }

    void message(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    std::optional<QString> openFileName(const QString& filter, int filterIndex) override;
    std::optional<QString> saveFileName(const QString& filter, const QString& suggestedName) override;
    std::optional<int> askChoice(const QString& text, const QString& title,
                                 const QStringList& choices) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    void showHelpContents(const QString& helpFile) override;
    void beep() override;
    std::unique_ptr<Progress> showProgress(const QString& text) override;

private:
    class RecordedProgress;
    struct Expectation
    {
        Prompt prompt;
        bool yes = false;
        std::optional<QString> fileName;
        std::optional<FontChoice> font;
        std::optional<int> choice;
    };
    Expectation take(const Prompt& seen);

    std::deque<Expectation> m_expected;
    QList<Prompt> m_prompts;
    QList<ProgressShown> m_progress;
    int m_lastFilterIndex = -1;
};
