/*
 * Downloads one URL into one file synchronously. Download refuses to start while another download
 * runs and reports the outcome. fetch checks the scheme, sends a GET and runs a local event loop
 * until the reply finishes. Handlers attached during the wait abort the reply on a bad redirect,
 * an oversize answer or a timeout, and keep the first reason. Only a complete 2xx answer within
 * the limit is written, through QSaveFile.
 */
#include "U_TDownFile.h"

#include "FileReplace.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Negative values become -1, the unknown size Qt reports; values past the int range stop at
// INT_MAX, so 3000000000 gives 2147483647.
int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, -1, std::numeric_limits<int>::max()));
}

} // namespace

TDownFile::TDownFile(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DownFile"));
}

TDownFile::~TDownFile() = default;

bool TDownFile::IsAllowedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

bool TDownFile::Download(const QString& url, const QString& destFile) {
    QString error;
    bool ok = false;
    // fetch runs a nested event loop, so a second Download can arrive while the first waits; it
    // fails at once and still emits OnComplete.
    if (busy_) {
        error = tr("上一次下载还没有结束");
    } else {
        busy_ = true;
        const auto done = qScopeGuard([this] { busy_ = false; });
        ok = fetch(QUrl(url, QUrl::StrictMode), destFile, error);
    }
    error_ = error;
    emit OnComplete(url, destFile, ok, error);
    return ok;
}

bool TDownFile::fetch(const QUrl& url, const QString& destFile, QString& error) {
    if (!IsAllowedUrl(url)) {
        error = tr("只能从 HTTPS 地址下载：%1").arg(url.toDisplayString());
        return false;
    }
    if (!manager_)
        manager_ = new QNetworkAccessManager(this);

    QNetworkRequest request(url);
    // With user-verified redirects Qt holds each redirect until redirectAllowed is emitted; the
    // handler below emits it only for https targets, at most 5 times.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("juanxia"));

    emit OnProgress(0, 0, StatusConnecting, url.toDisplayString());
    QNetworkReply* reply = manager_->get(request);
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });
    // The handlers below work on this function's variables; they are tied to this object, so
    // that none of them can run once the function has returned.
    QObject handlers;

    QByteArray body;
    QString refusal; // why the transfer was cut short by us
    // Only the first reason is kept, so a later refusal does not replace the cause.
    auto refuse = [&](const QString& why) {
        if (refusal.isEmpty())
            refusal = why;
        reply->abort();
    };
    const QString tooLarge = tr("服务器的回答超过 %1 字节").arg(maxBytes_);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &handlers,
            [&] { refuse(tr("%1 秒内没有下载完成").arg(timeoutMs_ / 1000.0)); });
    connect(reply, &QNetworkReply::redirected, &handlers, [&](const QUrl& to) {
        if (to.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0) {
            refuse(tr("不跟随到非 HTTPS 地址的重定向：%1").arg(to.toDisplayString()));
            return;
        }
        emit OnProgress(0, 0, StatusRedirecting, to.toDisplayString());
        emit reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, &handlers, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes_)
            refuse(tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, &handlers, [&] {
        if (body.isEmpty())
            emit OnProgress(0, 0, StatusBeginDownload, url.toDisplayString());
        // Reads at most one byte past the limit, enough to tell the answer is too large: with the
        // default 65536, the body stops at 65537 bytes and is refused.
        body += reply->read(maxBytes_ + 1 - body.size());
        if (body.size() > maxBytes_)
            refuse(tooLarge);
    });
    connect(reply, &QNetworkReply::downloadProgress, &handlers, [&](qint64 received, qint64 total) {
        emit OnProgress(clampToInt(received), clampToInt(total), StatusDownloading,
                        url.toDisplayString());
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(timeoutMs_);
    // A reply that has already finished will send no further finished signal, so the loop would
    // wait for a quit that never comes.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Checked before reply->error(): an abort by us also sets an error, and our reason is the more
    // telling one.
    if (!refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
        return false;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        error = tr("服务器回答 %1").arg(status);
        return false;
    }
    // Bytes still buffered when finished arrived are taken too, under the same cap.
    body += reply->read(maxBytes_ + 1 - body.size());
    if (body.size() > maxBytes_) {
        error = tooLarge;
        return false;
    }

    QSaveFile file(destFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !CommitWhole(file)) {
        error = tr("无法写入 %1：%2").arg(destFile, file.errorString());
        return false;
    }
    emit OnProgress(clampToInt(body.size()), clampToInt(body.size()), StatusEndDownload, destFile);
    return true;
}
