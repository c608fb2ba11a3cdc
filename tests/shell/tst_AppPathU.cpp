// Where the program keeps its data: the command line, the executable's folder, or the
// user's data folder when the executable's folder cannot be written to.
#include "AppPathU.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_AppPathU : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString sep() const { return QDir::separator(); }
    QString native(const QString& rel) const {
        return QDir::toNativeSeparators(tmp.filePath(rel)) + sep();
    }

private slots:
    void commandLineWins() {
        const QString got =
            ResolveAppPath({u"juanxia"_qs, u"--app-path"_qs, tmp.filePath(u"x/../y"_qs)},
                           tmp.path(), tmp.filePath(u"data"_qs));
        QCOMPARE(got, native(u"y"_qs));
    }

    void writableProgramFolder() {
        QCOMPARE(ResolveAppPath({u"juanxia"_qs}, tmp.path(), tmp.filePath(u"data"_qs)),
                 QDir::toNativeSeparators(tmp.path()) + sep());
    }

    void programFolderThatCannotBeWritten() {
        // A folder that does not exist cannot be written to, whoever runs the test.
        const QString got =
            ResolveAppPath({u"juanxia"_qs}, tmp.filePath(u"gone/bin"_qs), tmp.filePath(u"data"_qs));
        QCOMPARE(got, native(u"data"_qs));
        QVERIFY(QFileInfo(tmp.filePath(u"data"_qs)).isDir());
    }

    void templatesFollowToTheDataFolder() {
        SKIP_WITHOUT_PERMISSIONS();
        // A program folder without write permission, whoever runs the test.
        const QString failure = RunUnprivileged([]() -> QString {
            QTemporaryDir own;
            const QString bin = own.filePath(u"ro/bin"_qs);
            QFile doc(bin + u"/SysFile/Blank.doc"_qs);
            if (!own.isValid() || !QDir().mkpath(bin + u"/SysFile"_qs) ||
                !doc.open(QIODevice::WriteOnly) || doc.write("doc") != 3)
                return u"cannot make the program folder"_qs;
            doc.close();
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
            const QString got = ResolveAppPath({u"juanxia"_qs}, bin, own.filePath(u"home"_qs));
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const QString home =
                QDir::toNativeSeparators(own.filePath(u"home"_qs)) + QDir::separator();
            if (got != home)
                return u"data kept in %1 instead of %2"_qs.arg(got, home);
            if (!QFileInfo::exists(own.filePath(u"home/SysFile/Blank.doc"_qs)))
                return u"the templates did not follow to the data folder"_qs;
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void installedLayout() {
        // <prefix>/bin/juanxia with its data in <prefix>/share/juanxia: the data files are
        // found there, and the user's libraries go to the user's folder even when the
        // program's folder could be written to.
        const QString prefix = tmp.filePath(u"usr"_qs);
        const QString bin = prefix + u"/bin"_qs;
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(prefix + u"/share/juanxia/SysFile"_qs));
        QFile xls(prefix + u"/share/juanxia/SysFile/Blank.xls"_qs);
        QVERIFY(xls.open(QIODevice::WriteOnly));
        xls.write("xls");
        xls.close();
        QCOMPARE(ProgramDataPath(bin, u"SysFile"_qs),
                 QDir::cleanPath(prefix + u"/share/juanxia/SysFile"_qs));
        QCOMPARE(ProgramDataPath(bin, u"translations"_qs), bin + u"/translations"_qs);
        const QString got = ResolveAppPath({u"juanxia"_qs}, bin, tmp.filePath(u"home2"_qs));
        QCOMPARE(got, native(u"home2"_qs));
        QVERIFY(QFileInfo::exists(tmp.filePath(u"home2/SysFile/Blank.xls"_qs)));
        // A file beside the executable comes first.
        QVERIFY(QDir().mkpath(bin + u"/SysFile"_qs));
        QCOMPARE(ProgramDataPath(bin, u"SysFile"_qs), bin + u"/SysFile"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_AppPathU)
#include "tst_AppPathU.moc"
