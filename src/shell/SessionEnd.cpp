#include "SessionEnd.h"

#include "AppState.h"
#include "MainU.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int g_signalPipe[2] = {-1, -1};

// Runs in the signal handler: only writes one byte for the event loop to pick up.
void onSignal(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void installSignalHandlers(TMainFrm* frame) {
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    // Programs started from here do not inherit the pair, and a burst of signals never
    // blocks the handler: one byte waiting is enough.
    for (int fd : g_signalPipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFL, ::fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, frame);
    QObject::connect(notifier, &QSocketNotifier::activated, frame, [frame] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        // Out of the notifier's handler: the command may run modal loops of its own.
        QTimer::singleShot(0, frame, [frame] { EndOnRequest(frame); });
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
#endif

} // namespace

void EndOnRequest(TMainFrm* frame) {
    app().EndingOnRequest = true;
    // A dialog waits in a loop of its own, inside a command that goes on once it closes:
    // it is cancelled, and the frame closes once that command has ended.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(50, frame, [frame] { EndOnRequest(frame); });
        return;
    }
    frame->mmSaveExitClick();
}

void InstallSessionEndHandlers(TMainFrm* frame) {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, frame,
                     [frame](QSessionManager& manager) {
                         // The session waits while the user reads why a save failed.
                         const bool mayAsk = manager.allowsInteraction();
                         if (!frame->SaveAtSessionEnd() && mayAsk)
                             manager.cancel();
                     });
#ifdef Q_OS_UNIX
    installSignalHandlers(frame);
#endif
}
