#pragma once
// The timed backup's generations in the program's data folder: the backup engine
// (BackupGenerations.h) with the places the program keeps a library's backups and documents,
// "信息库定时备份/" and "信息库文件/<L>/" below AppPath.
#include "BackupCopy.h"
#include "BackupGenerations.h"

namespace backup {

QString folder(); // AppPath + "信息库定时备份/"
// Library's place in the program's data folder.
Place placeOf(const QString& library);

QList<Generation> generations(const QString& library, bool measure = true);
bool newestGeneration(const QString& library, Generation* newest);
QString startGeneration(const QString& library, const QDateTime& time);
void removeUnfinished(const QString& library);
void prune(const QString& library, int keep, const QString& completed = QString());
Snapshot takeSnapshot(const QString& library, const QString& working, const tcxlist& records,
                      const QDateTime& time, int keep);

} // namespace backup
