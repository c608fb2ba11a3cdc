// Word and Excel 97-2003 files (and the WPS Office files of the same container) through the
// catdoc tools, run as children of the helper under the same limits. PowerPoint 97-2003
// files are not read: the catdoc tools find no text in the files the office suite writes.
#include "ExtractFormats.h"

#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace extract {

Result readCompoundFile(const QString& path, const QString& suffix) {
    QString tool = u"catdoc"_qs;
    if (suffix == u"xls" || suffix == u"et")
        tool = u"xls2csv"_qs;
    else if (suffix != u"doc" && suffix != u"wps")
        return failed("unsupported");
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return failed("unsupported");
    QProcess run;
    run.setProgram(program);
    QStringList args{u"-d"_qs, u"utf-8"_qs};
    if (tool == u"catdoc")
        args << u"-w"_qs;
    args << path;
    run.setArguments(args);
    run.setStandardInputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    // The tool ends with the helper, whatever ends the helper.
    run.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    run.start();
    if (!run.waitForStarted())
        return failed("unsupported");
    QByteArray out;
    while (run.state() != QProcess::NotRunning) {
        run.waitForReadyRead(1000);
        out += run.readAllStandardOutput();
        if (out.size() > 4 * kMaxTextChars) {
            run.kill();
            run.waitForFinished();
            break;
        }
    }
    out += run.readAllStandardOutput();
    if (run.exitStatus() != QProcess::NormalExit)
        return failed("damaged");
    if (run.exitCode() != 0) {
        // catdoc says so on its way out when the document has a password.
        return failed(out.contains("encrypted") ? "encrypted" : "damaged");
    }
    QString text = QString::fromUtf8(out);
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
