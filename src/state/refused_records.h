#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// The records a command leaves out of a file, each with its place and reason ("Line 7: reason"),
// listed after the command's sentence: the first ten, then how many more; when there are more, all
// of them under Show Details.

// Tells, with a warning, that none of the records can be taken: `text` and the refusals.
void showAllRefused(Dialogs& dialogs, const QString& text, const QString& title, const QStringList& refusals);

// Asks whether the command goes on with the records it can take: `text`, the refusals, and
// `proceed` as the one choice beside Cancel. True when the user chooses it.
bool askToGoOnWithout(Dialogs& dialogs, const QString& text, const QString& title, const QString& proceed,
                      const QStringList& refusals);
