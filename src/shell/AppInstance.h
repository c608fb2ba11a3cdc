#pragma once
// One running copy of the program per program folder, user and computer. The first copy
// holds a lock file in the program folder and listens on a local socket named after the
// folder and the user; a later start on the same folder hands its library files to that
// copy (or asks it to come to the front) and ends. A lock left by a copy that died is taken
// over. Other users, and copies on other computers sharing the folder, run beside it: the
// libraries' own locks keep them apart.
#include <QLockFile>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class TAppInstance : public QObject {
    Q_OBJECT
public:
    explicit TAppInstance(const QString& appPath, QObject* parent = nullptr);
    ~TAppInstance() override;

    enum class Start {
        First,       // this copy runs the folder
        HandedOver,  // the running copy took the files or came to the front; end this one
        Unreachable, // another copy holds the folder and does not answer
    };
    // Takes the folder, or hands files (absolute paths, may be none) to the copy that holds
    // it, asking again for up to waitMs while that copy starts or does not answer.
    Start start(const QStringList& files, int waitMs = 10000);

    // The local socket's name for a program folder.
    static QString serverName(const QString& appPath);
    // The lock file in a program folder.
    static QString lockFileName(const QString& appPath);
    // The library files named on a command line (absolute), leaving out options and the
    // folder given with --app-path.
    static QStringList fileArguments(const QStringList& arguments);

signals:
    // Emitted for every request of a later start; openRequested follows once for each file.
    void activateRequested();
    void openRequested(const QString& file);

private:
    void onConnection();
    void onRequest(QLocalSocket* socket);

    QString appPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};
