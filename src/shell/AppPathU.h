#pragma once
// Where the program keeps its libraries, settings and templates.
#include <QString>
#include <QStringList>

// The folder named by --app-path DIR on the command line; else the executable's folder when
// it can be written to; else (a system-wide install, say) the user's own data folder, which
// then receives a copy of the blank templates kept beside the executable. Ends with the
// platform's separator. dataDir is the user's data folder to fall back on.
QString ResolveAppPath(const QStringList& args, const QString& exeDir, const QString& dataDir);
