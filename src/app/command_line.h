#pragma once

#include <QStringList>

// The program's command line: `snipkeeper [FILE...]` names data files to open at start; --help
// and --version print and end the program.
namespace commandLine {

// Prints the help or the version and ends the program when the arguments ask for either. Runs
// before the application object exists, so that neither needs a display.
void answerHelpOrVersion(int argc, char* argv[]);
// The data files that `arguments` name, as absolute paths; Qt has taken its own options out of
// them by then. An unknown option prints an error and ends the program.
QStringList dataFiles(const QStringList& arguments);

} // namespace commandLine
