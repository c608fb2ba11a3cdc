#pragma once
// The files that come with the program, as opposed to the user's data below AppPath: the
// updater beside the executable, the manual and other data files.
#include <QString>

// The executable's folder (app().ExeDir when set), ending in the platform's separator.
QString ProgramFolder();

// The data file name beside the executable, else in <executable folder>/../share/juanxia/
// (the installed layout); empty when it is in neither. Defined with the shared state
// (AppState.cpp), so that the library window finds the blank templates the same way.
QString ProgramDataFile(const QString& name);

// The separate updater program beside the executable: "Update.exe" on Windows, "Update"
// elsewhere. Whether it exists is for the caller to find out.
QString UpdaterPath();
