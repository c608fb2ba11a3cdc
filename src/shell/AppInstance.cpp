#include "AppInstance.h"

#include "LockFiles.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString userName() {
    for (const char* name : {"USER", "LOGNAME", "USERNAME"})
        if (const QString user = qEnvironmentVariable(name); !user.isEmpty())
            return user;
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return QString();
#endif
}

QString canonicalFolder(const QString& appPath) {
    const QString canonical = QFileInfo(appPath).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(appPath).absolutePath()) : canonical;
}

// A request is a length-prefixed list of strings: "activate", or "open" followed by file
// paths. The answer is one byte, sent before the request is carried out, so that the later
// start ends at once whatever the running copy then asks its user.
constexpr char kDone = 'K';
constexpr quint32 kMaxRequest = 1 << 20;

QByteArray encodeRequest(const QStringList& files) {
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out << (files.isEmpty() ? QStringList{QStringLiteral("activate")}
                                : QStringList{QStringLiteral("open")} + files);
    }
    QByteArray framed;
    {
        QDataStream head(&framed, QIODevice::WriteOnly);
        head << quint32(body.size());
    }
    return framed + body;
}

bool handOver(const QString& server, const QStringList& files, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(std::min(waitMs, 1000)))
        return false;
    socket.write(encodeRequest(files));
    return socket.waitForBytesWritten(waitMs) && socket.waitForReadyRead(waitMs) &&
           socket.read(1) == QByteArray(1, kDone);
}

} // namespace

TAppInstance::TAppInstance(const QString& appPath, QObject* parent)
    : QObject(parent), appPath_(appPath), lock_(lockFileName(appPath)) {
    // Only a copy that is gone gives up the lock, however long the running one runs.
    lock_.setStaleLockTime(0);
}

TAppInstance::~TAppInstance() = default;

QString TAppInstance::serverName(const QString& appPath) {
    const QByteArray key = (canonicalFolder(appPath) + QLatin1Char('\n') + userName()).toUtf8();
    return QStringLiteral("juanxia-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

QString TAppInstance::lockFileName(const QString& appPath) {
    QString who = userName() + QLatin1Char('@') + QSysInfo::machineHostName();
    who.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9@._-]")), QStringLiteral("_"));
    return QDir(appPath).filePath(QStringLiteral(".juanxia-") + who + QStringLiteral(".lock"));
}

QStringList TAppInstance::fileArguments(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--app-path"))
            ++i;
        else if (!arg.startsWith(QLatin1Char('-')))
            files << QFileInfo(arg).absoluteFilePath();
    }
    return files;
}

TAppInstance::Start TAppInstance::start(const QStringList& files, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    // The first start on a new folder makes it, as the program would a moment later.
    QDir().mkpath(appPath_);
    for (;;) {
        // A lock file left by a copy that died is taken over, also when it names a process
        // that runs (its number given again, perhaps to this copy).
        if (lock_.tryLock(0) ||
            (lock_.error() == QLockFile::LockFailedError &&
             TakeAwayUnheldLock(lockFileName(appPath_), lock_) && lock_.tryLock(0))) {
            server_ = new QLocalServer(this);
            server_->setSocketOptions(QLocalServer::UserAccessOption);
            // A socket left by a copy that died would refuse the name; the lock says it is
            // ours now.
            QLocalServer::removeServer(serverName(appPath_));
            if (!server_->listen(serverName(appPath_)))
                qWarning("juanxia: cannot listen for later starts: %s",
                         qPrintable(server_->errorString()));
            connect(server_, &QLocalServer::newConnection, this, &TAppInstance::onConnection);
            return Start::First;
        }
        // A folder that takes no lock file (read-only, say) cannot be kept to one copy.
        if (lock_.error() != QLockFile::LockFailedError)
            return Start::First;
        const int left = int(std::max<qint64>(deadline.remainingTime(), 0));
        if (handOver(serverName(appPath_), files, std::max(left, 500)))
            return Start::HandedOver;
        // The running copy may be starting or ending: ask again until the time is up.
        if (deadline.hasExpired())
            return Start::Unreachable;
        QThread::msleep(100);
    }
}

void TAppInstance::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onRequest(socket); });
    }
}

void TAppInstance::onRequest(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4)
        return;
    quint32 size = 0;
    {
        QDataStream head(socket->peek(4));
        head >> size;
    }
    if (size > kMaxRequest) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size))
        return;
    socket->read(4);
    QStringList request;
    {
        QDataStream in(socket->read(size));
        in >> request;
        if (in.status() != QDataStream::Ok || request.isEmpty()) {
            socket->abort();
            return;
        }
    }
    socket->write(QByteArray(1, kDone));
    socket->flush();
    const QString verb = request.takeFirst();
    emit activateRequested();
    if (verb == QLatin1String("open"))
        for (const QString& file : request)
            emit openRequested(file);
}
