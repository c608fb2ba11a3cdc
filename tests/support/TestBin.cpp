// Built into every test program for Windows: deleted documents' files go to a bin folder of
// the test program's own, removed when it ends. Windows' Recycle Bin is the user's, and
// Wine's deletes what it is given; what a trash that fails does is tested on its own.
#include "DocFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

QString binFolder() {
    return QDir::tempPath() +
           QStringLiteral("/juanxia-test-bin-%1/").arg(QCoreApplication::applicationPid());
}

// Each file in a folder of its own, under its own name: names given twice both stay.
bool toBin(const QString& path, QString* inTrash) {
    static std::atomic<int> count = 0;
    const QString folder = binFolder() + QString::number(++count);
    const QString target = folder + u'/' + QFileInfo(path).fileName();
    if (!QDir().mkpath(folder) || !QFile::rename(path, target))
        return false;
    if (inTrash)
        *inTrash = target;
    return true;
}

struct Bin {
    Bin() { DocFolder::setDefaultTrash(toBin); }
    ~Bin() { QDir(binFolder()).removeRecursively(); }
} bin;

} // namespace
