#include "TextExtractor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Every helper is in this job, which the system closes when the program ends, however it
// ends: closing it ends the helpers in it.
void endWithProgram(qint64 pid) {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made)
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &info, sizeof info);
        return made;
    }();
    HANDLE process =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (job && process)
        AssignProcessToJobObject(job, process);
    if (process)
        CloseHandle(process);
}
#endif

} // namespace

TextExtractor::TextExtractor(QString helper, ExtractLimits limits)
    : helper_(std::move(helper)), limits_(limits) {}

TextExtractor::~TextExtractor() {
    stopHelper();
}

QString TextExtractor::DefaultHelper() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"juanxia-extract"_qs);
}

qint64 TextExtractor::helperPid() const {
    return process_ && process_->state() == QProcess::Running ? process_->processId() : 0;
}

bool TextExtractor::startHelper() {
    stopHelper();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(helper_);
    process_->setArguments({u"--memory-mb"_qs, QString::number(limits_.memoryMb),
                            u"--cpu-seconds"_qs, QString::number(limits_.cpuSeconds)});
    process_->setStandardErrorFile(QProcess::nullDevice());
    // The helper ends with the program, however the program ends.
#ifndef Q_OS_WIN
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    process_->start();
    ++starts_;
    if (!process_->waitForStarted(10000))
        return false;
#ifdef Q_OS_WIN
    endWithProgram(process_->processId());
#endif
    return true;
}

void TextExtractor::stopHelper() {
    asked_.clear();
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

bool TextExtractor::send(const QString& path) {
    if (!process_ || process_->state() != QProcess::Running) {
        if (!startHelper())
            return false;
    }
    const QByteArray name = path.toUtf8();
    process_->write(QByteArray::number(name.size()) + '\n' + name);
    asked_ = path;
    deadline_ = QDeadlineTimer(qint64(limits_.wallSeconds) * 1000);
    return true;
}

void TextExtractor::prefetch(const QString& path) {
    if (asked_.isEmpty() && process_ && process_->state() == QProcess::Running)
        send(path);
}

TextExtractor::Attempt TextExtractor::once(const QString& path, Extraction* out) {
    if (!asked_.isEmpty() && asked_ != path)
        stopHelper(); // given another file: its answer is not wanted
    if (asked_.isEmpty() && !send(path))
        return Attempt::Died;
    asked_.clear();
    const QDeadlineTimer deadline = deadline_;
    auto stopped = [this] { return stop_ && stop_->load(); };
    auto waitFor = [&](auto ready) {
        while (!ready()) {
            if (process_->state() != QProcess::Running || deadline.hasExpired() || stopped())
                return false;
            process_->waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        }
        return true;
    };
    auto died = [&] {
        stopHelper();
        out->why = stopped()               ? u"stopped"_qs
                   : deadline.hasExpired() ? u"timeout"_qs
                                           : u"crashed"_qs;
        return Attempt::Died;
    };
    if (!waitFor([&] { return process_->canReadLine(); }))
        return died();
    const QByteArray line = process_->readLine().trimmed();
    if (line.startsWith("ERR ")) {
        *out = Extraction{false, {}, QString::fromLatin1(line.mid(4))};
        return Attempt::Answered;
    }
    bool ok = false;
    const qint64 size = line.startsWith("OK ") ? line.mid(3).toLongLong(&ok) : -1;
    if (!ok || size < 0) { // not the helper we know: start afresh
        stopHelper();
        out->why = u"crashed"_qs;
        return Attempt::Died;
    }
    if (!waitFor([&] { return process_->bytesAvailable() >= size; }))
        return died();
    *out = Extraction{true, QString::fromUtf8(process_->read(size)), {}};
    return Attempt::Answered;
}

Extraction TextExtractor::extract(const QString& path) {
    Extraction result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (once(path, &result) == Attempt::Answered || result.why == u"stopped")
            return result;
    }
    result.readable = false;
    return result;
}
