#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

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

    // Shows that a piece of work of unknown length goes on: the work calls advance() every few
    // milliseconds, and the display goes when the object is destroyed.
    class Progress
    {
    public:
        virtual ~Progress();
        virtual void advance() = 0;
    };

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
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    // Opens the program's help document at its contents page.
    virtual void showHelpContents(const QString& helpFile) = 0;
    virtual void beep() = 0;
    // A progress display with `text`, which appears only once the work has taken a while.
    virtual std::unique_ptr<Progress> showProgress(const QString& text) = 0;
};

// One filter of a "Name (*.ext)|*.ext|..." filter string.
struct FileFilter
{
    QString description;
    QString patterns; // blank-separated, e.g. "*.cpn"
};

QList<FileFilter> parseFileFilter(const QString& filter);
