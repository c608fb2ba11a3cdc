// The interface language: which one the setting and the system choose, and the English
// translation built beside the executable, installed into a running main frame.
#include "Language.h"
#include "LibraryName.h"
#include "MainU.h"
#include "OperateSetU.h"
#include "Progress.h"
#include "ShellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class tst_Language : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("language");
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("system Chinese") << QString() << chinese << u"zh_CN"_qs;
        QTest::newRow("Taiwan is Chinese too")
            << QString() << QLocale(QLocale::Chinese, QLocale::Taiwan) << u"zh_CN"_qs;
        QTest::newRow("any other system") << QString() << german << u"en"_qs;
        QTest::newRow("C locale") << QString() << QLocale::c() << u"en"_qs;
        QTest::newRow("setting English") << u"en"_qs << chinese << u"en"_qs;
        QTest::newRow("setting Chinese") << u"zh_CN"_qs << german << u"zh_CN"_qs;
        QTest::newRow("unknown setting") << u"fr"_qs << chinese << u"zh_CN"_qs;
    }
    void choice() {
        QFETCH(QString, setting);
        QFETCH(QLocale, system);
        QFETCH(QString, language);
        QCOMPARE(ChosenLanguage(setting, system), language);
    }

    // English from the build's own translation file: the menus and dialogs speak it; without the
    // translators the program is Chinese again.
    void english() {
        ShellFixture fx;
        {
            const auto translators = InstallLanguage(
                u"en"_qs, QCoreApplication::applicationDirPath() + u"/translations"_qs);
            QCOMPARE(translators.size(), size_t(1));
            TMainFrm frame;
            QCOMPARE(frame.findChild<QMenu*>(u"mmNode"_qs)->title(), u"&Items"_qs);
            QCOMPARE(frame.findChild<QAction*>(u"mm_AddNode"_qs)->text(), u"&New folder"_qs);
            QCOMPARE(frame.findChild<QAction*>(u"mmSave"_qs)->text(), u"&Save library"_qs);
            // Later dialogs and messages made outside any window speak it too.
            TOperateSetFrm settings;
            QCOMPARE(settings.cbTrashOnDelete->text(), u"Move deleted documents to the trash"_qs);
            TFrmProgress progress;
            QCOMPARE(progress.bbtnCancel->text(), u"Cancel"_qs);
            QCOMPARE(IllegalLibraryNameText(), u"That is not a valid library name!"_qs);
        }
        TMainFrm frame;
        QCOMPARE(frame.findChild<QAction*>(u"mm_AddNode"_qs)->text(), u"新建文件夹(&N)"_qs);
        // A language whose file is missing installs nothing.
        QVERIFY(InstallLanguage(u"en"_qs, fx.path(u"nowhere"_qs)).empty());
    }
};

QTEST_MAIN(tst_Language)
#include "tst_Language.moc"
