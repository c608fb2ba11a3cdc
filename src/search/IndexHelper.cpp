/*
 * Runs the indexing helper as a child process and exchanges a line protocol with it. The parent
 * writes the file list to the helper's standard input with EncodeFiles, and the helper reads it
 * with DecodeFiles. The helper answers on standard output with the P, O, R and E lines the *Line
 * functions build, which runHelper parses back into a RefreshResult. RefreshInHelper wraps
 * runHelper: it notes which index folders were absent beforehand, so that it can take away what a
 * failed run made, or an earlier version's index after a complete run. A stop closes the helper's
 * input and allows ten seconds before the helper is killed.
 */
#include "IndexHelper.h"

#include <QCoreApplication>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <algorithm>

namespace IndexHelperProtocol {

// Example: one file with id 7 named "文.pdf" gives "1\n7 7\n文.pdf", the byte count being that of
// the UTF-8 name (3 for the character, 4 for ".pdf"). Because the reader takes exactly that many
// bytes instead of looking for a line end, a name holding blanks or newlines passes intact.
QByteArray EncodeFiles(const std::vector<IndexedFile>& files) {
    QByteArray out = QByteArray::number(qulonglong(files.size())) + '\n';
    for (const IndexedFile& f : files) {
        const QByteArray name = f.fileName.toUtf8();
        out += QByteArray::number(f.id) + ' ' + QByteArray::number(name.size()) + '\n' + name;
    }
    return out;
}

namespace {
// A line of digits, a blank and digits ending in '\n', read byte by byte.
bool readLine(const std::function<bool(char*, qint64)>& readExactly, QByteArray* line) {
    line->clear();
    // At most 64 bytes may come before the '\n'. A longer line, or input that ends first, gives
    // false, so input that is not this protocol cannot make the reader gather without bound.
    for (char c = 0; line->size() < 64;) {
        if (!readExactly(&c, 1))
            return false;
        if (c == '\n')
            return true;
        *line += c;
    }
    return false;
}
} // namespace

// Appends to files without clearing it; on false, files may already hold the entries decoded
// before the bad one.
bool DecodeFiles(const std::function<bool(char*, qint64)>& readExactly,
                 std::vector<IndexedFile>* files) {
    QByteArray line;
    bool ok = false;
    if (!readLine(readExactly, &line))
        return false;
    const qulonglong count = line.toULongLong(&ok);
    if (!ok)
        return false;
    for (qulonglong i = 0; i < count; ++i) {
        if (!readLine(readExactly, &line))
            return false;
        const QList<QByteArray> parts = line.split(' ');
        bool idOk = false, sizeOk = false;
        const qint32 id = parts.value(0).toInt(&idOk);
        const int size = parts.value(1).toInt(&sizeOk);
        // There must be exactly two fields and both must parse; a name length below zero or above
        // 64 KiB ends decoding, which also bounds the buffer allocated next.
        if (parts.size() != 2 || !idOk || !sizeOk || size < 0 || size > 64 * 1024)
            return false;
        QByteArray name(size, Qt::Uninitialized);
        // An empty name needs no read.
        if (size > 0 && !readExactly(name.data(), size))
            return false;
        files->push_back(IndexedFile{id, QString::fromUtf8(name)});
    }
    return true;
}

QByteArray ProgressLine(int done, int total) {
    return "P " + QByteArray::number(done) + ' ' + QByteArray::number(total) + '\n';
}

QByteArray RecognizingLine(int done, int total) {
    return "O " + QByteArray::number(done) + ' ' + QByteArray::number(total) + '\n';
}

// Nine numbers follow the "R", ten fields in all, the count runHelper checks; stopped goes as 0 or
// 1, and runHelper reads only "1" as stopped.
QByteArray ResultLine(const SearchIndex::RefreshResult& r) {
    return "R " + QByteArray::number(r.extracted) + ' ' + QByteArray::number(r.unreadable) + ' ' +
           QByteArray::number(r.removed) + ' ' + QByteArray::number(r.stopped ? 1 : 0) + ' ' +
           QByteArray::number(r.recognized) + ' ' + QByteArray::number(r.recognizedPages) + ' ' +
           QByteArray::number(r.recognizeMs) + ' ' + QByteArray::number(r.fromStore) + ' ' +
           QByteArray::number(r.toRecognize) + '\n';
}

QByteArray ErrorLine(const QString& why) {
    // The reason is flattened to one line, because the reader splits the helper's output at line
    // ends; an empty reason becomes a fixed text, so an E line never carries nothing.
    QString one = why.isEmpty() ? u"index not written"_qs : why;
    one.replace(u'\n', u' ').replace(u'\r', u' ');
    return "E " + one.toUtf8() + '\n';
}

} // namespace IndexHelperProtocol

QString IndexJob::DefaultOcrLanguages() {
    return u"chi_sim+eng"_qs;
}

void IndexJob::useOcrSettings(const Settings& settings) {
    ocr = settings.Ocr;
    // The Chinese setting is always paired with English: an OcrChinese of "chi_sim" gives
    // "chi_sim+eng", the same form as DefaultOcrLanguages.
    ocrLanguages = settings.OcrChinese + u"+eng"_qs;
    ocrPages = settings.ocrPageLimit();
}

namespace {
// Runs the helper for job: RefreshInHelper without what it takes away afterwards.
SearchIndex::RefreshResult runHelper(const IndexJob& job, const std::vector<IndexedFile>& files,
                                     const std::atomic<bool>* stop,
                                     const std::function<void(int, int)>& progress,
                                     const std::function<void(int, int)>& recognizing,
                                     bool* started);
} // namespace

QString IndexJob::DefaultIndexer() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"juanxia-index"_qs);
}

SearchIndex::RefreshResult RefreshInHelper(const IndexJob& job,
                                           const std::vector<IndexedFile>& files,
                                           const std::atomic<bool>* stop,
                                           const std::function<void(int, int)>& progress,
                                           const std::function<void(int, int)>& recognizing) {
    // What the run adds, taken away again when it fails.
    const QStringList absent = AbsentIndexFolders(job.indexPath);
    // runHelper sets this once the process is running, before the file list is sent.
    bool started = false;
    const SearchIndex::RefreshResult result =
        runHelper(job, files, stop, progress, recognizing, &started);
    if (!result.error.isEmpty()) {
        // A helper that did not start wrote nothing, nor did one that found the index written
        // by another program (which is that program's).
        if (started && result.error != SearchIndex::heldElsewhere())
            RemoveFailedIndex(job.indexPath, absent);
    } else if (!result.stopped) {
        // The index at its place is complete: an earlier version's one is not needed.
        RemoveOldIndexFolder(OldIndexPathOf(job.indexPath));
    }
    return result;
}

namespace {

SearchIndex::RefreshResult runHelper(const IndexJob& job, const std::vector<IndexedFile>& files,
                                     const std::atomic<bool>* stop,
                                     const std::function<void(int, int)>& progress,
                                     const std::function<void(int, int)>& recognizing,
                                     bool* started) {
    SearchIndex::RefreshResult result;
    QProcess helper;
    helper.setProgram(job.indexer);
    // The index path and the document folder come first as positional arguments; the extractor and
    // recognition options follow only when set.
    QStringList args{job.indexPath, job.folder};
    if (!job.extractor.isEmpty())
        args << u"--extract"_qs << job.extractor;
    if (job.ocr)
        args << u"--ocr"_qs << job.ocrLanguages << u"--ocr-pages"_qs
             << QString::number(job.ocrPages);
    helper.setArguments(args);
    // What the index library prints when it ends the helper is said by the helper's own
    // last line, or by its end.
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start();
    // The helper gets thirty seconds to start. On failure the error names the program with native
    // separators and Qt's reason, and started stays false.
    if (!helper.waitForStarted(30000)) {
        result.error = u"the indexer %1 cannot be started: %2"_qs.arg(
            QDir::toNativeSeparators(job.indexer), helper.errorString());
        return result;
    }
    *started = true;
    // The whole list is queued here and pushed out by the loop below, which alternates writing
    // with reading the helper's answers.
    helper.write(IndexHelperProtocol::EncodeFiles(files));
    bool answered = false, stopSent = false;
    // This timer never expires until a stop is sent; from then on it gives the helper ten seconds
    // to end by itself.
    QDeadlineTimer stopping(QDeadlineTimer::Forever);
    // Parses one line of the helper's output. P and O lines without exactly three fields are
    // ignored, as is an R line without exactly ten; only R and E lines count as the answer. An E
    // line's reason is taken after its two-byte tag and then trimmed.
    auto take = [&](const QByteArray& raw) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("P ")) {
            const QList<QByteArray> p = line.split(' ');
            if (progress && p.size() == 3)
                progress(p[1].toInt(), p[2].toInt());
        } else if (line.startsWith("O ")) {
            const QList<QByteArray> p = line.split(' ');
            if (recognizing && p.size() == 3)
                recognizing(p[1].toInt(), p[2].toInt());
        } else if (line.startsWith("R ")) {
            const QList<QByteArray> r = line.split(' ');
            if (r.size() == 10) {
                result.extracted = r[1].toInt();
                result.unreadable = r[2].toInt();
                result.removed = r[3].toInt();
                result.stopped = r[4] == "1";
                result.recognized = r[5].toInt();
                result.recognizedPages = r[6].toInt();
                result.recognizeMs = r[7].toLongLong();
                result.fromStore = r[8].toInt();
                result.toRecognize = r[9].toInt();
                answered = true;
            }
        } else if (line.startsWith("E ")) {
            result.error = QString::fromUtf8(raw.mid(2)).trimmed();
            answered = true;
        }
    };
    // Each pass waits about 100 ms at most, so a stop set by another thread is seen promptly.
    // Lines are drained before the process state is checked, so none that arrived in this pass is
    // lost.
    for (;;) {
        if (stop && stop->load() && !stopSent) {
            // The end of its input tells the helper to stop between two documents.
            helper.closeWriteChannel();
            stopSent = true;
            stopping = QDeadlineTimer(10000);
        }
        if (helper.bytesToWrite() > 0)
            helper.waitForBytesWritten(100);
        else
            helper.waitForReadyRead(100);
        while (helper.canReadLine())
            take(helper.readLine());
        if (helper.state() == QProcess::NotRunning)
            break;
        // A helper that has not ended within ten seconds of the stop is killed. The run then
        // reports a stop and no error, so RefreshInHelper removes nothing.
        if (stopping.hasExpired()) {
            helper.kill();
            helper.waitForFinished(5000);
            result.stopped = true;
            return result;
        }
    }
    // These are the lines that arrived together with the process's end.
    while (helper.canReadLine())
        take(helper.readLine());
    if (!answered) {
        // A helper that was asked to stop and ended without an answer counts as stopped, not as
        // failed.
        if (stopSent) {
            result.stopped = true;
            return result;
        }
        // Otherwise ending without an R or E line is the error; for example, exit code 3 gives
        // "the indexer ended with status 3 before it wrote the index".
        result.error = helper.exitStatus() == QProcess::CrashExit
                           ? u"the indexer ended before it wrote the index"_qs
                           : u"the indexer ended with status %1 before it wrote the index"_qs.arg(
                                 helper.exitCode());
    }
    return result;
}

} // namespace
