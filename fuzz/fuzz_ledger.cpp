// The paths outside bytes take into the program's start: the ledger XxkList.orr and the
// settings file Vell.ini. The same bytes are given to both. Whatever ledger loads must keep
// only ledger entries, write back and load again to the same bytes, and no name it holds
// that passes the name check may lead out of the library folder. Whatever settings file
// is read must give values the program can use.
#include "FuzzStorage.h"
#include "Gbk.h"
#include "Ledger.h"
#include "LibraryName.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void ledgerPath(QByteArrayView bytes) {
    TGcList ledger;
    if (loadFromBytes(ledger, bytes, false).status != LoadStatus::Loaded)
        return;
    TGcAttOb* att = PrepareLedger(ledger);
    if (!att || ledger.GetAttOb() != att || att->Count != 1)
        std::abort();
    const QString folder = QStringLiteral("/lib");
    for (int i = 0; i < ledger.Count(); ++i) {
        const TGcOb* entry = ledger.GetObject(i);
        if (!entry)
            std::abort();
        const QString name = fromGbk(entry->Mc);
        if (!IsLegalLibraryName(name))
            continue;
        for (const QString& path : {folder + QLatin1Char('/') + name + QStringLiteral(".xxk"),
                                    folder + QLatin1Char('/') + name}) {
            const QString clean = QDir::cleanPath(path);
            if (!clean.startsWith(folder + QLatin1Char('/')) ||
                clean.indexOf(QLatin1Char('/'), folder.size() + 1) >= 0)
                std::abort();
        }
    }
    fuzz::requireStableRewrite(ledger);
}

void settingsPath(QByteArrayView bytes) {
    // In memory where the system has such a folder: the file is written for every input.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/fuzz_ledger-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_ledger-XXXXXX"));
    static quint64 serial = 0;
    // A fresh name each time: the settings reader may cache a file it has seen.
    const QString path = dir.filePath(QStringLiteral("Vell%1.ini").arg(++serial));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes.data(), bytes.size());
    }
    const Settings values = ReadSettings(path);
    QFile::remove(path);
    (void)values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    ledgerPath(bytes);
    settingsPath(bytes);
    return 0;
}
