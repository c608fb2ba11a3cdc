/*
 * Binds the backup engine to the program's data folder. Each function turns a library name into
 * its Place, which combines the library, the backup folder, the library's document folder and
 * AppPath, and then calls the engine's overload of the same name.
 */
#include "LibraryBackup.h"

#include "AppState.h"

#include <QDir>

namespace backup {

QString folder() {
    // Built anew on every call from AppPath, with a trailing separator so that names can be
    // appended directly.
    return app().AppPath + QStringLiteral("信息库定时备份") + QDir::separator();
}

Place placeOf(const QString& library) {
    return Place{library, folder(), libraryDocFolder(library), app().AppPath};
}

QList<Generation> generations(const QString& library, bool measure) {
    return generations(placeOf(library), measure);
}

bool newestGeneration(const QString& library, Generation* newest) {
    return newestGeneration(placeOf(library), newest);
}

QString startGeneration(const QString& library, const QDateTime& time) {
    return startGeneration(placeOf(library), time);
}

void removeUnfinished(const QString& library) {
    removeUnfinished(placeOf(library));
}

void prune(const QString& library, int keep, const QString& completed) {
    prune(placeOf(library), keep, completed);
}

Snapshot takeSnapshot(const QString& library, const QString& working, const tcxlist& records,
                      const QDateTime& time, int keep) {
    return takeSnapshot(placeOf(library), working, records, time, keep);
}

} // namespace backup
