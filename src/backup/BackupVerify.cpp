/*
 * Re-reads each document file a generation's list names and sorts every mismatch into a kind of
 * damage; for a generation in the current layout it then also names whatever else its document
 * folder holds. verifyGeneration checks each listed document in the list's order: existence, then
 * file type and size, then the digest that fileDigest computes. describe turns one Damage into a
 * translated line. Cancel is checked before each document and again when a digest read fails, so a
 * cancelled result covers only the documents reached.
 */
#include "BackupVerify.h"

#include "FileDigest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace backup {

Verification verifyGeneration(const Generation& g, const std::function<void(int, int)>& progress,
                              const std::atomic<bool>* cancel) {
    Verification out;
    // Only documents with a file are counted, so progress ends exactly at total: a list of 10 with
    // 2 missing reports 1 of 8 through 8 of 8.
    const int total = int(g.manifest.documents.size()) - g.manifest.missing();
    int done = 0;
    for (const DocumentStamp& d : g.manifest.documents) {
        if (d.missing())
            continue; // the library had no file for it: the list says so, nothing to check
        if (cancel && cancel->load()) {
            out.cancelled = true;
            break;
        }
        const QString file = g.documentFile(d);
        const QFileInfo info(file);
        // QFileInfo follows links, so a dangling link does not exist to it; the isSymLink test
        // sends such a link to the Size branch instead of reporting it Missing.
        if (!info.exists() && !info.isSymLink()) {
            out.damaged.append({d.fileName, Damage::Why::Missing});
        } else if (!info.isFile() || info.isSymLink() || info.size() != d.size) {
            out.damaged.append({d.fileName, Damage::Why::Size});
        } else if (d.hash.isEmpty()) {
            ++out.sizeOnly;
        } else {
            QByteArray digest;
            qint64 size = 0;
            // fileDigest also returns false when cancel is set, so the flag is read again to tell
            // a cancel from a file that could not be read.
            if (!fileDigest(file, &digest, &size, cancel)) {
                if (cancel && cancel->load()) {
                    out.cancelled = true;
                    break;
                }
                out.damaged.append({d.fileName, Damage::Why::Unreadable});
            } else if (size != d.size) {
                out.damaged.append({d.fileName, Damage::Why::Size});
            } else if (digest != d.hash) {
                out.damaged.append({d.fileName, Damage::Why::Bytes});
            } else {
                ++out.checked;
            }
        }
        if (progress)
            progress(++done, total);
    }
    // The scan for extra entries runs only after a full pass.
    if (out.cancelled || g.legacy)
        return out; // the original layout's folder held whatever its copy held
    QSet<QString> listed;
    listed.reserve(g.manifest.documents.size());
    for (const DocumentStamp& d : g.manifest.documents)
        listed.insert(d.fileName);
    // Hidden and system entries and subfolders are included, so anything placed beside the
    // documents is reported; sorting fixes the order of the Extra entries.
    QStringList there =
        QDir(g.documentFolder)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    there.sort();
    for (const QString& name : there)
        if (!listed.contains(name))
            out.damaged.append({name, Damage::Why::Extra});
    return out;
}

// why holds the untranslated source text, marked for extraction; it is translated only when the
// line is built.
QString describe(const Damage& damage) {
    const char* why = "";
    switch (damage.why) {
    case Damage::Why::Missing:
        why = QT_TRANSLATE_NOOP("BackupVerify", "文件不存在");
        break;
    case Damage::Why::Size:
        why = QT_TRANSLATE_NOOP("BackupVerify", "大小不对");
        break;
    case Damage::Why::Bytes:
        why = QT_TRANSLATE_NOOP("BackupVerify", "内容已改变");
        break;
    case Damage::Why::Unreadable:
        why = QT_TRANSLATE_NOOP("BackupVerify", "无法读取");
        break;
    case Damage::Why::Extra:
        why = QT_TRANSLATE_NOOP("BackupVerify", "不是备份的文件");
        break;
    }
    return damage.fileName + QCoreApplication::translate("BackupVerify", "：") +
           QCoreApplication::translate("BackupVerify", why);
}

} // namespace backup
