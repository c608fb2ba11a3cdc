/*
 * Runs the extraction helper as a child process and talks to it over its standard input and
 * output: a request is the path's UTF-8 byte count in decimal, a newline, then the bytes; an
 * answer is a line "ERR reason", or "OK size [pages]" followed by size bytes of UTF-8 text.
 * extract calls once up to two times; once sends the path unless prefetch already did, then waits
 * in short slices for the line and the body. On timeout, stop or death once ends the helper, so
 * the next send starts a fresh one; asked_ and deadline_ tie a prefetch to the extract that
 * follows it.
 */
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
#include <sys/resource.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Every helper is in this job, which the system closes when the program ends, however it
// ends: closing it ends the helpers in it.
void endWithProgram(qint64 pid) {
    // Made once, on the first call; if creation fails the handle is null and helpers stay outside
    // any job.
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made)
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &info, sizeof info);
        return made;
    }();
    // These are the access rights that assigning a process to a job needs; the handle serves only
    // that and is closed at once.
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
    // Any earlier helper is ended first, so at most one runs and any pending answer is forgotten.
    stopHelper();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(helper_);
    // limits_.options follow the two limits; with the defaults the helper gets "--memory-mb 1024
    // --cpu-seconds 30" and then the options.
    process_->setArguments(QStringList{u"--memory-mb"_qs, QString::number(limits_.memoryMb),
                                       u"--cpu-seconds"_qs, QString::number(limits_.cpuSeconds)}
                           << limits_.options);
    process_->setStandardErrorFile(QProcess::nullDevice());
    // The recognition engine would start a thread per processor for each page: one file is
    // read at a time, on one processor, and the machine stays the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"OMP_THREAD_LIMIT"_qs, u"1"_qs);
    process_->setProcessEnvironment(environment);
    // The helper ends with the program, however the program ends.
#ifndef Q_OS_WIN
    const bool low = limits_.lowPriority;
    // Runs in the child before the helper's program starts: the child is sent SIGKILL when its
    // parent ends, and gets niceness 19, the lowest priority.
    process_->setChildProcessModifier([low] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (low)
            setpriority(PRIO_PROCESS, 0, 19);
    });
#endif
    process_->start();
    // Counted whether or not the start succeeds.
    ++starts_;
    if (!process_->waitForStarted(10000))
        return false;
#ifdef Q_OS_WIN
    // The job and the priority class need the running process's id, so they are set only after the
    // start.
    endWithProgram(process_->processId());
    if (limits_.lowPriority) {
        if (HANDLE h = OpenProcess(PROCESS_SET_INFORMATION, FALSE,
                                   static_cast<DWORD>(process_->processId()))) {
            SetPriorityClass(h, IDLE_PRIORITY_CLASS);
            CloseHandle(h);
        }
    }
#endif
    return true;
}

void TextExtractor::stopHelper() {
    // Forgetting the pending path first means a later once sends its path again instead of waiting
    // for an answer that will not come.
    asked_.clear();
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // A helper stuck on a file may not read its input, so it is killed, and given up to 5
        // seconds to go.
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

bool TextExtractor::send(const QString& path) {
    // A helper that died or was stopped is started again here, so a send always writes to a
    // running one or fails.
    if (!process_ || process_->state() != QProcess::Running) {
        if (!startHelper())
            return false;
    }
    const QByteArray name = path.toUtf8();
    // For example "a.pdf" goes as "5\na.pdf"; the count is of UTF-8 bytes, not characters.
    process_->write(QByteArray::number(name.size()) + '\n' + name);
    asked_ = path;
    // The wall-time limit runs from the moment the file is handed over, also when that is a
    // prefetch.
    deadline_ = QDeadlineTimer(qint64(limits_.wallSeconds) * 1000);
    return true;
}

void TextExtractor::prefetch(const QString& path) {
    // Only while no answer is pending and a helper already runs: a prefetch never starts a helper
    // and never displaces a request.
    if (asked_.isEmpty() && process_ && process_->state() == QProcess::Running)
        send(path);
}

TextExtractor::Attempt TextExtractor::once(const QString& path, Extraction* out) {
    if (!asked_.isEmpty() && asked_ != path)
        stopHelper(); // given another file: its answer is not wanted
    // When asked_ already equals path, the prefetched request is awaited instead of being sent
    // again.
    if (asked_.isEmpty() && !send(path))
        return Attempt::Died;
    // Cleared before waiting: whatever happens below, this request is no longer pending.
    asked_.clear();
    const QDeadlineTimer deadline = deadline_;
    auto stopped = [this] { return stop_ && stop_->load(); };
    auto waitFor = [&](auto ready) {
        while (!ready()) {
            if (process_->state() != QProcess::Running || deadline.hasExpired() || stopped())
                return false;
            // Waits at most 100 ms at a time, so the stop flag, the process state and the deadline
            // are checked at least that often.
            process_->waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        }
        return true;
    };
    auto died = [&] {
        stopHelper();
        // When several hold, a stop is reported ahead of a timeout, and a timeout ahead of a
        // crash.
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
    const QList<QByteArray> fields = line.split(' ');
    // Any first field other than "OK", or a size that does not parse, leaves ok false or size -1.
    const qint64 size = fields.value(0) == "OK" ? fields.value(1).toLongLong(&ok) : -1;
    // A missing or negative page count becomes 0.
    const int recognized = fields.size() > 2 ? std::max(0, fields[2].toInt()) : 0;
    if (!ok || size < 0) { // not the helper we know: start afresh
        stopHelper();
        out->why = u"crashed"_qs;
        return Attempt::Died;
    }
    // The whole body must be buffered first, so read(size) returns all of it at once.
    if (!waitFor([&] { return process_->bytesAvailable() >= size; }))
        return died();
    *out = Extraction{true, QString::fromUtf8(process_->read(size)), {}, recognized};
    return Attempt::Answered;
}

Extraction TextExtractor::extract(const QString& path) {
    Extraction result;
    // A helper that dies on the file gets one restart and one more try; a timeout and then a crash
    // end with readable false and why "crashed", the last reason set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A stop is not retried.
        if (once(path, &result) == Attempt::Answered || result.why == u"stopped")
            return result;
    }
    result.readable = false;
    return result;
}
