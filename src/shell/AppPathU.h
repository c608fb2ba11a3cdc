#pragma once
// Where the program keeps its libraries, settings and templates, and where it finds the data
// files it is shipped with.
#include <QString>
#include <QStringList>

// The folder named by --app-path DIR on the command line; else, for a program installed in
// the system's layout (its data under <exeDir>/../share/juanxia) or one whose folder cannot
// be written to, the user's own data folder, which then receives a copy of the blank
// templates; else the executable's folder. Ends with the platform's separator. dataDir is
// the user's data folder to fall back on.
QString ResolveAppPath(const QStringList& args, const QString& exeDir, const QString& dataDir);

// A data file or folder shipped with the program (the templates "SysFile", the manual, the
// translations), named relative to the data folder: beside the executable in exeDir when it
// is there, else in the installed layout's <exeDir>/../share/juanxia/. The path beside the
// executable when neither exists.
QString ProgramDataPath(const QString& exeDir, const QString& relative);
