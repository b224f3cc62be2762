#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The window of a long command that shows how far it has come; it closes when it is destroyed.
class Progress
{
public:
    virtual ~Progress();
    // Shows that `value` of the maximum is done (work of unknown length passes any value, to keep
    // the window painted); false once the user has chosen Cancel.
    virtual bool setValue(qint64 value) = 0;

    // Work through records tells its progress after every this many of them: often enough for the
    // bar to move and Cancel to answer at once, seldom enough to cost nothing.
    static constexpr qint64 recordsBetweenSteps = 512;
};

// The only way the program shows a message, asks a question, opens a file, font or help dialog or
// shows that a long piece of work goes on. Production code uses QtDialogs; tests script the answers.
class Dialogs
{
public:
    enum class Icon
    {
        None,
        Information,
        Question,
        Warning,
        Critical
    };

    struct FontChoice
    {
        QString name;
        double size = 10;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool operator==(const FontChoice&) const = default;
    };

    static inline const QString defaultTitle = QStringLiteral("Snipkeeper");

    virtual ~Dialogs();

    // A message box with the OK button only.
    virtual void message(const QString& text, const QString& title = defaultTitle,
                         Icon icon = Icon::None) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // The file dialog in its open form. `filter` is written "Name (*.ext)|*.ext|...", `filterIndex`
    // counts from 1 (0 shows the first filter). Names that do not exist yet may be typed.
    // Empty when the user cancels.
    virtual std::optional<QString> openFileName(const QString& filter, int filterIndex) = 0;
    // The file dialog in its save form, offering `suggestedName` and asking before it replaces a
    // file. `filter` is written as for openFileName. Empty when the user cancels.
    virtual std::optional<QString> saveFileName(const QString& filter, const QString& suggestedName) = 0;
    // A message with a button for each of `choices` and a Cancel button; the index of the choice,
    // empty for Cancel.
    virtual std::optional<int> askChoice(const QString& text, const QString& title,
                                         const QStringList& choices) = 0;
    // askChoice, with `details` (a list too long for the text) shown on request below the text.
    virtual std::optional<int> askChoiceWithDetails(const QString& text, const QString& title,
                                                    const QStringList& choices, const QString& details) = 0;
    // Opens a progress window: `text` over a bar that runs from 0 to `maximum`, with a Cancel
    // button; for work of unknown length (`maximum` unknownLength) a busy bar without one. It shows
    // itself only once the work takes a while.
    static constexpr qint64 unknownLength = -1;
    virtual std::unique_ptr<Progress> showProgress(const QString& text, const QString& title,
                                                   qint64 maximum) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    // Opens the program's help document at the section whose anchor is `topic`; helpContents is
    // the anchor of its contents page.
    static inline const QString helpContents = QStringLiteral("contents");
    virtual void showHelp(const QString& helpFile, const QString& topic) = 0;
    virtual void beep() = 0;
};

// One filter of a "Name (*.ext)|*.ext|..." filter string.
struct FileFilter
{
    QString description;
    QString patterns; // blank-separated, e.g. "*.cpn"
};

QList<FileFilter> parseFileFilter(const QString& filter);
