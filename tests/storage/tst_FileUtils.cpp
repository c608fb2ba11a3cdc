// Illegal name characters and the folder walks.
#include "FileUtils.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Makes any missing parent folders first; a failed QVERIFY here only returns from this helper, so
// the failure is recorded but the calling test goes on.
void touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
// A missing or unreadable file gives an empty array, which compares unequal to any non-empty
// expected content.
QByteArray content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_FileUtils : public QObject {
    Q_OBJECT
private slots:
    void illegalCharacters_data() {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<bool>("illegal");
        // Two GBK double-byte characters followed by ASCII letters; none of their bytes is among
        // the illegal ones.
        QTest::newRow("chinese and latin") << QByteArray("\xbe\xed\xcf\xbb"
                                                         "abc")
                                           << false;
        // A double quote is not counted as illegal by this check.
        QTest::newRow("double quote") << QByteArray("a\"b") << false;
        QTest::newRow("slash") << QByteArray("a/b") << true;
        QTest::newRow("ends in bar") << QByteArray("ab|") << true;
        // Each byte of kIllegalNameChars gets its own row, tagged with that byte and placed after
        // an "x", so it is checked in last position.
        for (char c : QByteArray(kIllegalNameChars))
            QTest::newRow(QByteArray(1, c).constData()) << QByteArray("x") + c << true;
        // The second byte of a double-byte character counts as well.
        QTest::newRow("trail 0x5C") << QByteArray("\x95\x5c") << true;
        // 0x7C is '|' in ASCII; as the second byte of a pair it still counts, so the check looks
        // at every byte and does not skip the partner of a lead byte.
        QTest::newRow("trail 0x7C") << QByteArray("\x95\x7c") << true;
    }
    void illegalCharacters() {
        QFETCH(QByteArray, gbk);
        QFETCH(bool, illegal);
        QCOMPARE(ContainsIllegalChar(gbk), illegal);
    }

    void deleteFolderTree() {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"lib"_qs);
        touch(root + u"/a.doc"_qs);
        touch(root + u"/sub/b.xls"_qs);
        touch(root + u"/sub/deeper/c.doc"_qs);
        touch(tmp.filePath(u"outside/keep.doc"_qs));
        // A link to a folder outside: removed, never followed.
        QVERIFY(QFile::link(tmp.filePath(u"outside"_qs), root + u"/sub/link"_qs));
        // The tree holds files two levels deep, and the link under sub must go without the outside
        // folder being emptied.
        QVERIFY(DeleteFolderTree(root));
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(QFileInfo::exists(tmp.filePath(u"outside/keep.doc"_qs)));
        // A second call on a root that no longer exists reports failure, and so does an empty
        // path.
        QVERIFY(!DeleteFolderTree(root));
        QVERIFY(!DeleteFolderTree(QString()));
    }

    void deleteStopsAtWhatCannotGo() {
        SKIP_WITHOUT_PERMISSIONS();
        // A folder without write permission holds its file, whoever runs the test.
        const QString failure = RunUnprivileged([]() -> QString {
            QTemporaryDir tmp;
            const QString root = tmp.filePath(u"lib"_qs);
            const QString locked = root + u"/locked"_qs;
            // Each temporary QFile creates its file on open and closes it at the end of the
            // expression.
            if (!tmp.isValid() || !QDir().mkpath(locked) ||
                !QFile(root + u"/a.doc"_qs).open(QIODevice::WriteOnly) ||
                !QFile(locked + u"/b.doc"_qs).open(QIODevice::WriteOnly))
                return u"cannot make the folders to delete"_qs;
            // With read and execute but no write permission, b.doc cannot be removed from locked,
            // so neither locked nor root can go.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            const bool deleted = DeleteFolderTree(root);
            const bool aGone = !QFileInfo::exists(root + u"/a.doc"_qs);
            const bool bKept = QFileInfo::exists(locked + u"/b.doc"_qs);
            // Write permission is given back before any return, so QTemporaryDir can remove the
            // whole tree afterwards.
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // DeleteFolderTree must return false, yet still remove what it could: a.doc goes and
            // b.doc stays.
            if (deleted)
                return u"a folder that could not be emptied was reported deleted"_qs;
            if (!aGone || !bKept)
                return u"the files that could go did not, or the one that could not did"_qs;
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void copyFolderTree() {
        QTemporaryDir tmp;
        // Source and destination end in a slash, since the test builds file paths by appending
        // names.
        const QString src = tmp.filePath(u"src/"_qs);
        touch(src + u"a.doc"_qs, "one");
        touch(src + u"sub/b.xls"_qs, "two");
        touch(tmp.filePath(u"secret.txt"_qs), "secret");
        // Links are not followed. On Windows QFile::link makes a shortcut, which is one (to
        // Qt and to the system) only under a ".lnk" name.
        QVERIFY(QFile::link(tmp.filePath(u"secret.txt"_qs), src + u"link.lnk"_qs));
        // The destination lies under folders x and y; touch creates them along with old.doc, which
        // the copy must leave in place.
        const QString dest = tmp.filePath(u"x/y/dest/"_qs);
        touch(dest + u"old.doc"_qs, "old");
        QVERIFY(CopyFolderTree(src, dest));
        QCOMPARE(content(dest + u"a.doc"_qs), QByteArray("one"));
        QCOMPARE(content(dest + u"sub/b.xls"_qs), QByteArray("two"));
        QVERIFY(QFileInfo::exists(dest + u"old.doc"_qs));
        QVERIFY(!QFileInfo::exists(dest + u"link.lnk"_qs));
        // A second copy replaces the first.
        touch(src + u"a.doc"_qs, "uno");
        // The second copy overwrites a.doc, whose content changed from "one" to "uno".
        QVERIFY(CopyFolderTree(src, dest));
        QCOMPARE(content(dest + u"a.doc"_qs), QByteArray("uno"));
        // A missing source fails, and the destination folder is not created.
        QVERIFY(!CopyFolderTree(tmp.filePath(u"missing/"_qs), tmp.filePath(u"z/"_qs)));
        QVERIFY(!QFileInfo::exists(tmp.filePath(u"z"_qs)));
    }
};

QTEST_GUILESS_MAIN(tst_FileUtils)
#include "tst_FileUtils.moc"
