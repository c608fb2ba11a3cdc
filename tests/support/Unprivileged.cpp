/*
 * Runs body in place unless the effective user is root. As root it forks: the child drops to user
 * and group 65534 and writes body's text into a pipe. The parent reads to end of file, reaps the
 * child, and returns the text or a reason of its own.
 */
#include "Unprivileged.h"

#include <QByteArray>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

QString RunUnprivileged(const std::function<QString()>& body) {
#ifdef Q_OS_UNIX
    if (geteuid() != 0)
        return body();
    constexpr uid_t kNobody = 65534;
    int pipeFds[2];
    // Closed on exec: a helper process started meanwhile by another thread (the contents
    // index) must not hold the pipe open, or its end is never read.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return QStringLiteral("no pipe to the unprivileged child");
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("cannot start an unprivileged child");
    if (child == 0) {
        close(pipeFds[0]);
        QByteArray out;
        // Supplementary groups and the group must go while still root, before setuid gives that
        // right up; the final geteuid check catches a drop that reported success.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
            geteuid() == 0)
            out = "cannot give up root rights in the child";
        else
            out = body().toUtf8();
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = write(pipeFds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        _exit(out.isEmpty() ? 0 : 1);
    }
    // The parent closes its copy of the write end, or the read below never sees end of file.
    close(pipeFds[1]);
    QByteArray said;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        said.append(buf, n);
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return QStringLiteral("the unprivileged child did not end normally");
    if (WEXITSTATUS(status) != 0 && said.isEmpty())
        return QStringLiteral("the unprivileged child failed without saying why");
    return QString::fromUtf8(said);
#else
    return body();
#endif
}
