#pragma once

#include <QDialog>
#include <QTextDocument>

class QLabel;
class QLineEdit;
class QTextBrowser;

// The window of the help document: the document, its examples of dates and amounts in the user's
// locale, with a Find box above it. Ctrl+F puts the focus in the box; typing there finds the text
// from where the last match began, Enter (or F3, or Next) finds the next match and Shift+Enter
// (Shift+F3, Previous) the one before, going round at the document's end; a text the document does
// not hold is said beside the box.
class HelpWindow final : public QDialog
{
    Q_OBJECT
public:
    // `document` is a resource path (":/help/snipkeeper.html").
    HelpWindow(const QString& document, QWidget* parent = nullptr);

    // Shows the section whose anchor is `topic` at the top of the window.
    void showTopic(const QString& topic);

private:
    // Selects the next (or previous) match of the Find box's text after the selection, or from
    // the selection's start, or says that there is none.
    void find(QTextDocument::FindFlags direction, bool fromMatchStart = false);

    QTextBrowser* m_browser;
    QLineEdit* m_find;
    QLabel* m_findResult;
};
