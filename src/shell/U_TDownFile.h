#pragma once
// The download component of the update check, owned by the main frame: a blocking fetch of
// a URL into a file that tells whether it worked.
//
// Only HTTPS is spoken, and plain HTTP to the loopback address (a server on this machine);
// a redirect is followed only to an HTTPS address. An answer larger than maxBytes() is
// refused, and so is one that takes longer than timeoutMs(). The file is written beside its
// target and renamed over it only when the whole answer has arrived, so a failed download
// leaves the file of an earlier one in place.
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QUrl;

class TDownFile : public QObject {
    Q_OBJECT
public:
    // The status codes OnProgress reports.
    enum DownStatus : int {
        StatusConnecting = 2,
        StatusRedirecting = 3,
        StatusBeginDownload = 4,
        StatusDownloading = 5,
        StatusEndDownload = 6,
    };

    explicit TDownFile(QObject* parent = nullptr);
    ~TDownFile() override;

    // Fetches url into destFile. Blocks until the transfer has ended, running the event loop
    // meanwhile with user input held back. Emits OnComplete with the outcome, and returns it.
    bool Download(const QString& url, const QString& destFile);

    // Whether Download may fetch url at all.
    static bool IsAllowedUrl(const QUrl& url);

    bool isBusy() const { return busy_; }
    QString errorString() const { return error_; } // of the last Download; empty on success
    int timeoutMs() const { return timeoutMs_; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    qint64 maxBytes() const { return maxBytes_; }
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

signals:
    void OnComplete(const QString& Source_file, const QString& Dest_file, bool blStatus,
                    const QString& ErrMessage);
    void OnProgress(int ulProgress, int ulProgressMax, int ulStatusCode,
                    const QString& szStatusText);

private:
    bool fetch(const QUrl& url, const QString& destFile, QString& error);

    QNetworkAccessManager* manager_ = nullptr;
    int timeoutMs_ = 30000;
    qint64 maxBytes_ = 64 * 1024;
    bool busy_ = false;
    QString error_;
};
