// Word 97-2003 files (and the WPS Office files of the same container) through catdoc, run as
// a child of the helper under the same limits; Excel 97-2003 files through readExcelBiff
// (catdoc's own spreadsheet tool misreads every string that holds a character such as 一,
// U+4E00, whose low byte is zero). PowerPoint 97-2003 files have a reader of their own
// (readPresentation): the catdoc tools find no text in the files the office suite writes.
#include "ExtractFormats.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace extract {
namespace {

// Linux's catdoc is the system's, found along PATH. The Windows build ships its own beside the
// helper, with its charsets folder: no other catdoc.exe that PATH may lead to is run.
QString catdocProgram() {
#ifdef Q_OS_WIN
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    if (length == 0 || length >= 32768)
        return {};
    const QString folder = QFileInfo(QString::fromWCharArray(self, length)).absolutePath();
    return QStandardPaths::findExecutable(u"catdoc"_qs, {folder});
#else
    return QStandardPaths::findExecutable(u"catdoc"_qs);
#endif
}

// catdoc writes a character beyond 16 bits (𠮷, U+20BB7, as in some names) as its two UTF-16
// halves, each in UTF-8's three-byte form (ED A0..AF xx, ED B0..BF xx), which no UTF-8 decoder
// takes: joined here into the character's four-byte form. Left as they were, the halves are
// garbled characters, and a few of them make the whole document's text look like no text.
QString decodeCatdocText(const QByteArray& out) {
    QByteArray utf8;
    utf8.reserve(out.size());
    const auto byte = [&out](qsizetype i) { return static_cast<unsigned char>(out[i]); };
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i + 5 < out.size() && byte(i) == 0xED && (byte(i + 1) & 0xF0) == 0xA0 &&
            byte(i + 3) == 0xED && (byte(i + 4) & 0xF0) == 0xB0) {
            const char32_t high =
                0xD000 | (char32_t(byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            const char32_t low =
                0xD000 | (char32_t(byte(i + 4) & 0x3F) << 6) | (byte(i + 5) & 0x3F);
            const char32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
            utf8.append(char(0xF0 | (c >> 18)));
            utf8.append(char(0x80 | ((c >> 12) & 0x3F)));
            utf8.append(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.append(char(0x80 | (c & 0x3F)));
            i += 5;
        } else {
            utf8.append(out[i]);
        }
    }
    return QString::fromUtf8(utf8);
}

} // namespace

Result readCompoundFile(const QString& path, const QString& suffix) {
    if (suffix == u"xls" || suffix == u"et")
        return readExcelBiff(path);
    if (suffix != u"doc" && suffix != u"wps")
        return failed("unsupported");
    const QString program = catdocProgram();
    if (program.isEmpty())
        return failed("unsupported");
    QProcess run;
    run.setProgram(program);
    run.setArguments({u"-d"_qs, u"utf-8"_qs, u"-w"_qs, path});
    run.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    // The tool ends with the helper, whatever ends the helper.
    run.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    run.start();
    if (!run.waitForStarted())
        return failed("unsupported");
    QByteArray out;
    QByteArray err; // catdoc's own word on why it stopped, when it did
    while (run.state() != QProcess::NotRunning) {
        run.waitForReadyRead(1000);
        out += run.readAllStandardOutput();
        const QByteArray said = run.readAllStandardError();
        err += said.left(qMax<qsizetype>(0, 4096 - err.size()));
        if (out.size() > 4 * kMaxTextChars) {
            run.kill();
            run.waitForFinished();
            break;
        }
    }
    out += run.readAllStandardOutput();
    err += run.readAllStandardError().left(qMax<qsizetype>(0, 4096 - err.size()));
    if (run.exitStatus() != QProcess::NormalExit)
        return failed("damaged");
    if (run.exitCode() != 0) {
        // "[File is encrypted. ...]" on its error stream when the document has a password.
        return failed(err.contains("encrypted") ? "encrypted" : "damaged");
    }
    QString text = decodeCatdocText(out);
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
