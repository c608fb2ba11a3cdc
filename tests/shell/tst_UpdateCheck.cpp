// The update check and its download component, against a web server inside the test that
// gives canned answers on the loopback address.
#include "AppEnd.h"
#include "DataStruc.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "MainU.h"
#include "ProgramFiles.h"
#include "ShellFixture.h"
#include "U_TDownFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString kLatest = QStringLiteral("已经是最新版本了!!!");
const QString kNoUpdater = QStringLiteral("暂时没有升级文件！");
const QByteArray kVerPath = "/DoZizi/JuanXia/Ver.txt";
const QByteArray kUpdatePath = "/DoZizi/JuanXia/Update.txt";

// A web server that answers each path with the bytes set for it, 404 for any other path, and
// not at all for a path marked silent.
class CannedServer : public QObject {
public:
    QHash<QByteArray, QByteArray> answers;
    QList<QByteArray> silent;
    QHash<QByteArray, int> hits;
    int connections = 0;

    CannedServer() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QString url(const QByteArray& path) const { return base() + QString::fromLatin1(path); }
    void close() { server_.close(); }

    static QByteArray ok(const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    // The body without a length, in one chunk: its size shows only as it arrives.
    static QByteArray chunked(const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
               QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    }
    static QByteArray redirect(const QString& to) {
        return "HTTP/1.1 302 Found\r\nLocation: " + to.toLatin1() +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        ++hits[path];
        if (silent.contains(path))
            return;
        socket->write(answers.contains(path)
                          ? answers.value(path)
                          : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n"
                                       "Connection: close\r\n\r\nnot found"));
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

QByteArray verFile(const QByteArray& version) {
    return "[SoftAtt]\r\nVer=" + version + "\r\n";
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<CannedServer> web;
    std::unique_ptr<TMainFrm> frame;

    QString exeDir() const { return fx->sandbox.filePath(QStringLiteral("bin")); }

    // The frame, with the settings pointing the update check at server.
    void start(const QString& server) {
        WriteBytes(settingsFile(),
                   "[Config]\r\nAutoSaveTime=0\r\n[Update]\r\nServer=" + server.toUtf8() + "\r\n");
        frame = std::make_unique<TMainFrm>();
        frame->DownFile->setTimeoutMs(3000);
    }

    // An updater beside the executable that leaves a marker in the folder it runs in.
    void installUpdater() {
        WriteBytes(UpdaterPath(), "#!/bin/sh\necho started > \"$PWD/updater-ran\"\n");
        QFile::setPermissions(UpdaterPath(),
                              QFile::permissions(UpdaterPath()) | QFileDevice::ExeOwner);
    }

private slots:
    void init() {
        fx = std::make_unique<ShellFixture>();
        QDir().mkpath(exeDir());
        app().ExeDir = exeDir();
        web = std::make_unique<CannedServer>();
    }
    void cleanup() {
        frame.reset();
        web.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The server is asked over HTTPS: Qt finds a TLS backend (on Windows its plugins lie
    // beside the program).
    void httpsCanBeUsed() {
        QVERIFY2(QSslSocket::supportsSsl(),
                 qPrintable(u"TLS backends: "_qs + QSslSocket::availableBackends().join(u", ")));
    }

    // The version text decides, read as the settings are read; anything but "V4.2" exactly,
    // a missing key or section included, takes the update path.
    void versionDecides_data() {
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<bool>("latest");
        QTest::newRow("same") << verFile("V4.2") << true;
        QTest::newRow("names in any case, blanks and quotes")
            << QByteArray("; newest\n[ softatt ]\n VER = \"V4.2\" \n") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + verFile("V4.2") << true;
        QTest::newRow("letter case of the value") << verFile("v4.2") << false;
        QTest::newRow("newer") << verFile("V4.3") << false;
        QTest::newRow("key missing") << QByteArray("[SoftAtt]\nVersion=V4.2\n") << false;
        QTest::newRow("section missing") << QByteArray("Ver=V4.2\n") << false;
        QTest::newRow("in another section")
            << QByteArray("[Other]\nVer=V4.2\n[SoftAtt]\nX=1\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void versionDecides() {
        QFETCH(QByteArray, ver);
        QFETCH(bool, latest);
        web->answers[kVerPath] = CannedServer::ok(ver);
        web->answers[kUpdatePath] = CannedServer::ok("notes for the updater");
        start(web->base());
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();

        QCOMPARE(ReadBytes(fx->path(QStringLiteral("Ver.txt"))), ver);
        QCOMPARE(fx->prompts.messages(), QStringList{latest ? kLatest : kNoUpdater});
        QCOMPARE(fx->prompts.shown().back().caption, QStringLiteral("Orra 提示"));
        QCOMPARE(web->hits.value(kUpdatePath), latest ? 0 : 1);
        QCOMPARE(ReadBytes(fx->path(QStringLiteral("Update.txt"))),
                 latest ? QByteArray() : QByteArray("notes for the updater"));
        QVERIFY(!EndApplicationRequested());
        QVERIFY(fx->prompts.started().empty());
    }

    // With an updater installed, the program ends the normal way (the open library and the
    // ledger saved) and then starts it in the data folder. An updater that cannot run, or a
    // library that cannot be saved, leaves the program as it was and starts nothing; a start
    // that fails once everything is saved is told.
    void updaterTakesOver() {
        web->answers[kVerPath] = CannedServer::ok(verFile("V5.0"));
        WriteLedger({{QStringLiteral("甲")}});
        MakeLibrary(QStringLiteral("甲"), {QStringLiteral("旧目录")});
        start(web->base());
        fx->prompts.answerDialog([](QDialog& d) {
            auto& ledger = dynamic_cast<TGcTzFrm&>(d);
            ledger.SelectRow(1);
            Click(ledger, QStringLiteral("打开信息库"));
            return d.result();
        });
        frame->OpentbtClick();
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        auto added = std::make_unique<TCodeOb>();
        added->Mc = toGbk(QStringLiteral("新目录"));
        app().CurCodeList->AddOb(std::move(added));

#ifndef Q_OS_WIN // a program on Windows is one by its name: no permission makes it not run
        WriteBytes(UpdaterPath(), "#!/bin/sh\n"); // not executable
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("升级程序启动失败！")});
        QVERIFY(fx->prompts.started().empty());
        QVERIFY(!EndApplicationRequested());
        QVERIFY(app().TxtFrm);
#endif

        // The save fails: the program stays with the library's changes, and the updater,
        // which would replace the program under it, is not started.
        installUpdater();
        const QString file = libraryFile(QStringLiteral("甲"));
        QVERIFY(QFile::rename(file, file + QStringLiteral(".aside")));
        QVERIFY(QDir().mkdir(file));
        fx->prompts.clear();
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        FlushDeletes();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库保存失败！")});
        QVERIFY(fx->prompts.started().empty());
        QVERIFY(!EndApplicationRequested());
        QVERIFY(app().TxtFrm);
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(file + QStringLiteral(".aside"), file));

        fx->prompts.clear();
        // The updater installed here is a shell script: on Windows its start is only recorded.
#ifndef Q_OS_WIN
        fx->prompts.runStarts();
#endif
        QVERIFY(QFile::remove(ledgerFile()));
        frame->ToolButton21Click();
        QVERIFY(fx->prompts.messages().isEmpty());
        QCOMPARE(fx->prompts.started().size(), size_t(1));
        QCOMPARE(fx->prompts.started()[0].program, UpdaterPath());
        QCOMPARE(fx->prompts.started()[0].workingDirectory, app().AppPath);
#ifndef Q_OS_WIN
        QTRY_VERIFY(QFileInfo::exists(fx->path(QStringLiteral("updater-ran"))));
#endif
        QVERIFY(EndApplicationRequested());
        QCOMPARE(LibraryFolders(QStringLiteral("甲")),
                 (QStringList{QStringLiteral("旧目录"), QStringLiteral("新目录")}));
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("甲")});
    }

    // The updater cannot be started once the program has closed: the user is told, and the
    // program ends all the same, everything saved.
    void updaterFailsAfterTheClose() {
        web->answers[kVerPath] = CannedServer::ok(verFile("V5.0"));
        WriteLedger({{QStringLiteral("甲")}});
        start(web->base());
        installUpdater();
        fx->prompts.failStarts();
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("升级程序启动失败！")});
        QCOMPARE(fx->prompts.started().size(), size_t(1));
        QVERIFY(EndApplicationRequested());
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("甲")});
    }

    // With the server down, the file of an earlier check decides; with none, the user is
    // told the check could not be made.
    void serverDown() {
        const QString server = web->base();
        web.reset();
        start(server);
        const QByteArray old = verFile("V4.2");
        WriteBytes(fx->path(QStringLiteral("Ver.txt")), old);
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QCOMPARE(fx->prompts.messages(), QStringList{kLatest});
        QCOMPARE(ReadBytes(fx->path(QStringLiteral("Ver.txt"))), old);

        fx->prompts.clear();
        QVERIFY(QFile::remove(fx->path(QStringLiteral("Ver.txt"))));
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QCOMPARE(fx->prompts.messages().size(), 1);
        QVERIFY(fx->prompts.messages()[0].startsWith(QStringLiteral("无法取得最新版本的信息")));
        QCOMPARE(fx->prompts.shown()[0].icon, MsgIcon::Warning);
        QVERIFY(!EndApplicationRequested());
    }

    // A plain-HTTP server elsewhere than on this machine is never asked: the earlier file
    // decides as when the server is down.
    void plainHttpServerIsRefused() {
        start(QStringLiteral("http://update.example.org"));
        QSignalSpy done(frame->DownFile, &TDownFile::OnComplete);
        WriteBytes(fx->path(QStringLiteral("Ver.txt")), verFile("V4.2"));
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QCOMPARE(fx->prompts.messages(), QStringList{kLatest});
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0][2].toBool(), false);
        QVERIFY(done[0][3].toString().contains(QStringLiteral("HTTPS")));
    }

    // While the check waits for the server, closing the frame is put off: it would release
    // the download under the check's feet.
    void closingWaitsForTheCheck() {
        web->silent << kVerPath;
        start(web->base());
        frame->DownFile->setTimeoutMs(300);
        connect(frame->DownFile, &TDownFile::OnProgress, frame.get(), [this] { frame->close(); });
        fx->prompts.answerMessage(MbOk);
        frame->ToolButton21Click();
        QVERIFY(!EndApplicationRequested());
        QVERIFY(frame->DownFile);
        QVERIFY(frame->close());
        QVERIFY(EndApplicationRequested());
    }

    // Downloads that fail leave the earlier file as it was and say why.
    void failedDownloadKeepsFile_data() {
        QTest::addColumn<QByteArray>("answer"); // empty: the server never answers
        QTest::addColumn<QString>("url");       // empty: the server's own path
        QTest::newRow("never answers") << QByteArray() << QString();
        QTest::newRow("too long, announced")
            << CannedServer::ok(QByteArray(64 * 1024 + 1, 'x')) << QString();
        QTest::newRow("too long, not announced")
            << CannedServer::chunked(QByteArray(64 * 1024 + 1, 'x')) << QString();
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4"
                                                 "\r\nConnection: close\r\n\r\ngone")
                                   << QString();
        QTest::newRow("server error")
            << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            << QString();
        QTest::newRow("plain http elsewhere")
            << QByteArray() << QStringLiteral("http://example.org/DoZizi/JuanXia/Ver.txt");
        QTest::newRow("no scheme") << QByteArray() << QStringLiteral("127.0.0.1/Ver.txt");
        QTest::newRow("other scheme") << QByteArray() << QStringLiteral("ftp://127.0.0.1/Ver.txt");
    }
    void failedDownloadKeepsFile() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, url);
        if (answer.isEmpty())
            web->silent << kVerPath;
        else
            web->answers[kVerPath] = answer;
        const QString dest = fx->path(QStringLiteral("Ver.txt"));
        WriteBytes(dest, "earlier");
        TDownFile down;
        down.setTimeoutMs(500);
        QSignalSpy done(&down, &TDownFile::OnComplete);
        QElapsedTimer clock;
        clock.start();
        const QString source = url.isEmpty() ? web->url(kVerPath) : url;
        QVERIFY(!down.Download(source, dest));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(ReadBytes(dest), QByteArray("earlier"));
        QVERIFY(!down.errorString().isEmpty());
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0], (QVariantList{source, dest, false, down.errorString()}));
        QCOMPARE(QDir(fx->dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Ver.txt")});
    }

    // A redirect is followed only to HTTPS: one to plain HTTP is not followed, even on this
    // machine; one to HTTPS is (this server speaks no TLS, so that download fails later).
    void redirectOnlyToHttps() {
        const QString plain = web->url("/elsewhere/Ver.txt");
        const QString secure = QStringLiteral("https://127.0.0.1:%1/elsewhere/Ver.txt")
                                   .arg(web->base().section(QLatin1Char(':'), -1));
        web->answers[kVerPath] = CannedServer::redirect(plain);
        web->answers["/secure"] = CannedServer::redirect(secure);
        web->answers["/elsewhere/Ver.txt"] = CannedServer::ok(verFile("V4.2"));
        const QString dest = fx->path(QStringLiteral("Ver.txt"));
        TDownFile down;
        down.setTimeoutMs(1000);
        QVERIFY(!down.Download(web->url(kVerPath), dest));
        QVERIFY(down.errorString().contains(QStringLiteral("HTTPS")));
        QCOMPARE(web->hits.value("/elsewhere/Ver.txt"), 0);
        QCOMPARE(web->connections, 1);

        QSignalSpy progress(&down, &TDownFile::OnProgress);
        QVERIFY(!down.Download(web->url("/secure"), dest));
        QVERIFY(web->connections >= 2);
        QVERIFY(std::any_of(progress.begin(), progress.end(), [](const QVariantList& p) {
            return p[2].toInt() == TDownFile::StatusRedirecting;
        }));
        QVERIFY(!QFileInfo::exists(dest));
    }

    // A whole answer replaces the earlier file, up to the limit exactly; progress is told.
    void downloadReplacesFile() {
        const QByteArray body(64 * 1024, 'v');
        web->answers[kVerPath] = CannedServer::chunked(body);
        const QString dest = fx->path(QStringLiteral("Ver.txt"));
        WriteBytes(dest, "earlier");
        TDownFile down;
        QSignalSpy done(&down, &TDownFile::OnComplete);
        QSignalSpy progress(&down, &TDownFile::OnProgress);
        QVERIFY(down.Download(web->url(kVerPath), dest));
        QCOMPARE(ReadBytes(dest), body);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0], (QVariantList{web->url(kVerPath), dest, true, QString()}));
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.front()[2].toInt(), int(TDownFile::StatusConnecting));
        QCOMPARE(progress.back()[2].toInt(), int(TDownFile::StatusEndDownload));
        QCOMPARE(progress.back()[0].toInt(), body.size());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
