// The About box with its links and system information, the manual (F1), and the main
// frame's links to the maker.
#include "AboutU.h"
#include "GcTzU.h"
#include "Language.h"
#include "MainU.h"
#include "ManualU.h"
#include "ShellFixture.h"
#include "SysInfoU.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

// Each test function gets a fresh fixture from init and loses it in cleanup, and any problem the
// scripted prompter noted fails that test.
class TestAboutU : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    // A "bin" folder inside the sandbox, used as the program's folder, so that a manual written
    // there counts as beside the executable.
    QString exeDir() const { return fx->sandbox.filePath(QStringLiteral("bin")); }

    // Reads a manual from the source tree's help resources. It gives an empty string when the file
    // cannot be read, and defaults to the Chinese one.
    static QString shippedManual(const QString& name = QStringLiteral("help.html")) {
        QFile file(QStringLiteral(JUANXIA_SOURCE_DIR "/resources/help/") + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Its text as a reader sees it, blanks collapsed.
    static QString shippedManualText(const QString& name) {
        // Comparing plain text rather than HTML means markup and entities do not break a caption
        // match. Collapsing blanks lets a caption wrapped across lines in the HTML still match.
        return QTextDocumentFragment::fromHtml(shippedManual(name)).toPlainText().simplified();
    }
    // The tests keep the returned translators in a local, so the English interface lasts for the
    // rest of that test.
    static std::vector<std::unique_ptr<QTranslator>> english() {
        return InstallLanguage(QStringLiteral("en"), QCoreApplication::applicationDirPath() +
                                                         QStringLiteral("/translations"));
    }

private slots:
    void init() {
        fx = std::make_unique<ShellFixture>();
        QDir().mkpath(exeDir());
        // ExeDir is set after the fixture is built because ResetAppState clears it.
        app().ExeDir = exeDir();
    }
    void cleanup() {
        // The problems are read before the fixture, which owns the prompter, is destroyed. The
        // check comes last so that a failure still leaves the fixture torn down.
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void texts() {
        // A default OwnerInfo gives the unknown placeholder for both owner and organization.
        TAboutFrm unknown(nullptr, OwnerInfo{});
        QCOMPARE(unknown.windowTitle(), QStringLiteral("关于本软件"));
        QCOMPARE(unknown.lblProduct->text(), QStringLiteral("卷匣"));
        QVERIFY(unknown.lblProduct->font().bold());
        QCOMPARE(unknown.lblVersion->text(), QStringLiteral("V4.2"));
        QCOMPARE(unknown.lblBuild->text(), QStringLiteral("Bulid 2005.04"));
        QCOMPARE(unknown.lblOwner->text(), QStringLiteral("（未知）"));
        QCOMPARE(unknown.lblOrganization->text(), QStringLiteral("（未知）"));
        QCOMPARE(unknown.Label10->text(), QStringLiteral("https://juanxia.example.org/"));
        QCOMPARE(unknown.Label12->text(), QStringLiteral("juanxia@example.org"));
        QCOMPARE(unknown.Button1->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(unknown.Button2->text(), QStringLiteral("系统信息(&S)"));
        QVERIFY(!unknown.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        TAboutFrm known(nullptr, OwnerInfo{QStringLiteral("王小明"), QStringLiteral(" 某公司 ")});
        QCOMPARE(known.lblOwner->text(), QStringLiteral("王小明"));
        // The organization was given with spaces around it and is shown trimmed.
        QCOMPARE(known.lblOrganization->text(), QStringLiteral("某公司"));
    }

    // Every link, from the About box and from the Help menu, with the settings' addresses;
    // a failure to open gives that link's own message, and so does an address that is not
    // one of its kind (it is never handed to the desktop). Either way the message goes on
    // with the address, so that the user can go there by hand, and why it was not opened.
    void links_data() {
        QTest::addColumn<QString>("link");      // what is clicked
        QTest::addColumn<QByteArray>("update"); // [Update] of the settings file
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("url");     // handed to the desktop; empty: nothing
        QTest::addColumn<QString>("message"); // the message's first line; empty: nothing
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address"); // named in the message
        const QString ie = QStringLiteral("Internet Explorer调用失败！");
        const QString err = QStringLiteral("错误");
        const QString page = QStringLiteral("https://juanxia.example.org/");
        // Settings that replace both the home page and the mail address, used to check that the
        // settings win over the built-in ones.
        const QByteArray own = "HomePage=https://example.org/juanxia\nMail=me@example.org\n";
        QTest::newRow("home page")
            << "Label10" << QByteArray() << false << page << QString() << QString() << QString();
        QTest::newRow("home page from settings")
            << "Label10" << own << false << "https://example.org/juanxia" << QString() << QString()
            << QString();
        QTest::newRow("home page fails")
            << "Label10" << QByteArray() << true << page << ie << err << page;
        // A file address as home page: nothing is handed to the desktop, and the message names the
        // address.
        QTest::newRow("home page not a web address")
            << "Label10" << QByteArray("HomePage=file:///etc/passwd\n") << false << QString() << ie
            << err << "file:///etc/passwd";
        QTest::newRow("mail") << "Label12" << own << false << "mailto:me@example.org" << QString()
                              << QString() << QString();
        QTest::newRow("mail fails")
            << "Label12" << QByteArray() << true << "mailto:juanxia@example.org"
            << QStringLiteral("Outlook Express调用失败！") << err << "juanxia@example.org";
        QTest::newRow("online help") << "mm_OnLine" << own << false << "https://example.org/juanxia"
                                     << QString() << QString() << QString();
        QTest::newRow("online help fails")
            << "mm_OnLine" << QByteArray() << true << page << ie << err << page;
        QTest::newRow("mail me") << "mm_mailMe" << QByteArray() << false
                                 << "mailto:juanxia@example.org" << QString() << QString()
                                 << QString();
        // The menu's mail link has its own message and caption, unlike the About box's mail link.
        QTest::newRow("mail me fails") << "mm_mailMe" << own << true << "mailto:me@example.org"
                                       << QStringLiteral("OutLook 调用失败")
                                       << QStringLiteral("Orra 提示") << "me@example.org";
        // In fully encoded form the '?' shows as %3F, so the text after it stays part of the
        // address and is not a query.
        QTest::newRow("mail address with a query")
            << "mm_mailMe" << QByteArray("Mail=me@example.org?bcc=x@example.org\n") << false
            << "mailto:me@example.org%3Fbcc=x@example.org" << QString() << QString() << QString();
        // An address without '@' is not opened, and the user is told.
        QTest::newRow("no mail address")
            << "mm_mailMe" << QByteArray("Mail=nobody\n") << false << QString()
            << QStringLiteral("OutLook 调用失败") << QStringLiteral("Orra 提示") << "nobody";
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(QByteArray, update);
        QFETCH(bool, fail);
        QFETCH(QString, url);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, address);
        // Each row writes the [Update] section from its column; an empty column leaves the
        // program's built-in addresses.
        WriteBytes(settingsFile(), "[Config]\nAutoSaveTime=0\n[Update]\n" + update);
        // With fail set, the prompter still records the URL but reports the open as failed, so
        // failing rows expect both the URL and a message.
        fx->prompts.failOpenUrls(fail);
        // An answer is queued only for rows that expect a message.
        if (!message.isEmpty())
            fx->prompts.answerMessage(MbOk);
        // About-box links are clicked through their handlers directly; the others trigger the main
        // frame's action found by object name.
        if (link.startsWith(u"Label")) {
            TAboutFrm about(nullptr, OwnerInfo{});
            if (link == u"Label10")
                about.Label10Click();
            else
                about.Label12Click();
        } else {
            TMainFrm frame;
            frame.findChild<QAction*>(link)->trigger();
        }
        const auto& opened = fx->prompts.openedUrls();
        QCOMPARE(opened.size(), size_t(url.isEmpty() ? 0 : 1));
        if (!url.isEmpty())
            QCOMPARE(opened[0].toString(QUrl::FullyEncoded), url);
        QCOMPARE(fx->prompts.messages().size(), message.isEmpty() ? 0 : 1);
        if (message.isEmpty())
            return;
        const QString text = fx->prompts.messages()[0];
        // Only the first line is compared, since the rest names the address and the reason.
        QCOMPARE(text.section(u'\n', 0, 0), message);
        QVERIFY2(text.contains(address), qPrintable(text));
        // Why: no program of the desktop took it, or the setting to mend.
        QVERIFY2(text.contains(url.isEmpty() ? u"Vell.ini"_qs : u"系统中没有"_qs),
                 qPrintable(text));
        // Every message expected in these rows is a warning with the row's caption.
        QCOMPARE(fx->prompts.shown()[0].caption, caption);
        QCOMPARE(fx->prompts.shown()[0].icon, MsgIcon::Warning);
    }

    // The About box from the menu and from the toolbar; its system information lists this
    // installation.
    void aboutAndSystemInformation() {
        // Two ledger entries so that the system information reports a library count of 2.
        WriteLedger({{QStringLiteral("甲")}, {QStringLiteral("乙")}});
        TMainFrm frame;
        // The toolbar's About button has no tool tip, so its accessible name carries the label
        // instead.
        QAction* aboutButton = frame.ToolBar->findChild<QAction*>(QStringLiteral("ToolButton18"));
        QVERIFY(aboutButton->toolTip().isEmpty());
        QCOMPARE(frame.ToolBar->widgetForAction(aboutButton)->accessibleName(),
                 QStringLiteral("关于"));
        QStringList rows;
        for (const char* name : {"mm_About", "ToolButton18"}) {
            // Dialogs are modal, so the answer is queued before the action runs. Inside it, a
            // second answer is queued for the system information dialog before Button2 opens it.
            fx->prompts.answerDialog([&](QDialog& d) {
                auto& about = dynamic_cast<TAboutFrm&>(d);
#ifndef Q_OS_WIN // Windows has a system information program of its own
                fx->prompts.answerDialog([&](QDialog& info) {
                    auto& frm = dynamic_cast<TSysInfoFrm&>(info);
                    rows = frm.Text().split(QLatin1Char('\n'));
                    frm.bbtnOk->click();
                    return info.result();
                });
#endif
                about.Button2->click();
                about.Button1->click();
                return d.result();
            });
            // The loop runs once from the menu and once from the toolbar.
            frame.findChild<QAction*>(QLatin1String(name))->trigger();
            QVERIFY(fx->prompts.problems().isEmpty());
        }
#ifdef Q_OS_WIN
        // On Windows, each of the two passes starts the system's own information program instead
        // of showing a dialog.
        QCOMPARE(fx->prompts.started().size(), size_t(2));
        QCOMPARE(fx->prompts.started().back().program, QStringLiteral("msinfo32.exe"));
        // A start that fails is told.
        fx->prompts.failStarts();
        fx->prompts.answerMessage(MbOk);
        TAboutFrm(nullptr, OwnerInfo{}).Button2->click();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("系统信息调用失败！")});
        rows = TSysInfoFrm().Text().split(QLatin1Char('\n'));
#endif
        const QString text = rows.join(QLatin1Char('\n'));
        QVERIFY(rows.contains(QStringLiteral("程序版本：卷匣 V4.2（Bulid 2005.04）")));
        QVERIFY(rows.contains(QStringLiteral("Qt 版本：") + QLatin1String(qVersion())));
        // AppPath already ends with a separator; ExeDir does not, so the test appends one.
        QVERIFY(rows.contains(QStringLiteral("数据文件夹：") +
                              QDir::toNativeSeparators(app().AppPath)));
        QVERIFY(rows.contains(QStringLiteral("程序文件夹：") + QDir::toNativeSeparators(exeDir()) +
                              QDir::separator()));
        QVERIFY(rows.contains(QStringLiteral("信息库数量：2")));
        QVERIFY(text.contains(QStringLiteral("操作系统：")));
        // value(0) gives an empty string when no row matches, so the check fails and prints that
        // empty text.
        const QString space = rows.filter(QStringLiteral("可用磁盘空间：")).value(0);
        QVERIFY2(space.contains(QStringLiteral("共")), qPrintable(space));
        // No manual exists beside the program at this point, so the help row reports it as not
        // found.
        QVERIFY(rows.contains(QStringLiteral("帮助文档：（未找到）")));
    }

    // F1 opens the manual beside the executable, else the installed one, through the desktop,
    // or in a window of the program's own when the desktop cannot; without a manual, or with
    // one that cannot be read, the user is told.
    void manual() {
        TMainFrm frame;
        QAction* help = frame.findChild<QAction*>(QStringLiteral("N_Help"));
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));

        // With no manual anywhere, the message names help.html and nothing is opened.
        fx->prompts.answerMessage(MbOk);
        help->trigger();
        QCOMPARE(fx->prompts.messages().size(), 1);
        QVERIFY(fx->prompts.messages()[0].contains(QStringLiteral("help.html")));
        QVERIFY(fx->prompts.openedUrls().empty());

        // With nothing beside the bin folder, the manual under share/juanxia in the sandbox is the
        // one opened.
        const QString installed = fx->sandbox.filePath(QStringLiteral("share/juanxia/help.html"));
        QDir().mkpath(QFileInfo(installed).path());
        WriteBytes(installed, "<html></html>");
        fx->prompts.clear();
        help->trigger();
        QCOMPARE(fx->prompts.openedUrls().size(), size_t(1));
        QCOMPARE(fx->prompts.openedUrls()[0], QUrl::fromLocalFile(installed));

        // A manual beside the executable comes before the installed one. When the desktop fails to
        // open it, the program's own window shows it instead, with no message.
        const QString beside = QDir(exeDir()).filePath(QStringLiteral("help.html"));
        WriteBytes(beside, "<html><body><h1 id=\"a\">卷匣 使用说明</h1></body></html>");
        fx->prompts.clear();
        fx->prompts.failOpenUrls();
        help->trigger();
        QCOMPARE(fx->prompts.openedUrls().size(), size_t(1));
        QCOMPARE(fx->prompts.openedUrls()[0], QUrl::fromLocalFile(beside));
        QVERIFY(fx->prompts.messages().isEmpty());
        QVERIFY(frame.ManualFrm && frame.ManualFrm->isVisible());
        QCOMPARE(frame.ManualFrm->Browser->source(), QUrl::fromLocalFile(beside));
        QVERIFY(frame.ManualFrm->Browser->toPlainText().contains(QStringLiteral("卷匣 使用说明")));

        // An empty file counts as a manual that cannot be read.
        WriteBytes(beside, QByteArray()); // a manual cut short
        fx->prompts.clear();
        fx->prompts.answerMessage(MbOk);
        help->trigger();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("帮助文档打开失败！")});
    }

    // The manual describes every command a user can reach: each item of the main menu, of the
    // toolbar, of the library window's menus and of the ledger window is named in it.
    void shippedManualNamesEveryCommand_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << QStringLiteral("help.html");
        QTest::newRow("English") << QStringLiteral("help_en.html");
    }
    void shippedManualNamesEveryCommand() {
        QFETCH(QString, file);
        const QString manual = shippedManualText(file);
        QVERIFY(!manual.isEmpty());
        // English translators are installed only for the English row, and an empty vector for the
        // Chinese one, so ManualFileName follows the interface's language.
        const auto translators =
            file == QLatin1String("help_en.html") ? english() : decltype(english()){};
        QCOMPARE(ManualFileName(), file);
        // One ledger entry with its library, so that the ledger dialog can open it and a library
        // window exists to collect its actions.
        WriteLedger({{QStringLiteral("甲")}});
        MakeLibrary(QStringLiteral("甲"));
        TMainFrm frame;
        fx->prompts.answerDialog([](QDialog& d) {
            auto& ledger = dynamic_cast<TGcTzFrm&>(d);
            ledger.SelectRow(1);
            Click(ledger, QStringLiteral("fcOutlookBar1OutlookList1Items0")); // 打开信息库
            return d.result();
        });
        frame.OpentbtClick();
        QVERIFY(app().TxtFrm);
        // A second ledger dialog, never shown, only supplies its buttons' captions and tool tips.
        TGcTzFrm ledger(&frame);

        QStringList captions;
        QList<QAction*> actions = frame.menuBar()->findChildren<QAction*>();
        actions += frame.ToolBar->actions();
        actions += app().TxtFrm->findChildren<QAction*>();
        for (QAction* a : actions) {
            // A tool tip no one set is the caption without its letter's mark.
            const bool ownTip = a->toolTip() != a->text() &&
                                a->toolTip() != QString(a->text()).remove(u'&').trimmed();
            captions << a->text() << (ownTip ? a->toolTip() : QString());
        }
        for (QAbstractButton* b : ledger.findChildren<QAbstractButton*>())
            captions << b->text() << b->toolTip();
        QStringList missing;
        for (QString c : captions) {
            // The pattern removes "(&X)" groups, lone '&' marks and a trailing "...": "复制(&C)"
            // becomes "复制" and "New &folder" becomes "New folder".
            static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$"));
            c = c.remove(mnemonic).simplified();
            // Empty captions are skipped, and each missing caption is listed once.
            if (!c.isEmpty() && !manual.contains(c) && !missing.contains(c))
                missing << c;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("resources/help/") + file +
                                               QStringLiteral(" does not describe: ") +
                                               missing.join(QStringLiteral(", "))));
    }

    // F1 opens the manual in the interface's language; the Chinese one stands in for an English
    // manual that is missing.
    void manualInTheInterfaceLanguage() {
        TMainFrm frame;
        QAction* help = frame.findChild<QAction*>(QStringLiteral("N_Help"));
        const QString chinese = QDir(exeDir()).filePath(QStringLiteral("help.html"));
        const QString english = QDir(exeDir()).filePath(QStringLiteral("help_en.html"));
        WriteBytes(chinese, "<html></html>");
        help->trigger();
        // In the Chinese interface the Chinese manual beside the program is opened.
        QCOMPARE(fx->prompts.openedUrls(), std::vector<QUrl>{QUrl::fromLocalFile(chinese)});

        const auto translators = this->english();
        QCOMPARE(InterfaceLanguage(), QStringLiteral("en"));
        fx->prompts.clear();
        help->trigger();
        // The English interface still opens the Chinese manual while no English one exists.
        QCOMPARE(fx->prompts.openedUrls(), std::vector<QUrl>{QUrl::fromLocalFile(chinese)});
        WriteBytes(english, "<html></html>");
        fx->prompts.clear();
        help->trigger();
        QCOMPARE(fx->prompts.openedUrls(), std::vector<QUrl>{QUrl::fromLocalFile(english)});
        // The system information rows also name the English manual, in native separators.
        const auto rows = SystemInfoRows();
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row.second == QDir::toNativeSeparators(english);
        }));
    }

    // The English manual has every section and anchor of the Chinese one, and its links lead
    // to places that are in it.
    void englishManualHasEverySection() {
        static const QRegularExpression id(QStringLiteral("id=\"([^\"]+)\""));
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        // Collects capture group 1 of each match, in document order.
        const auto all = [](const QRegularExpression& re, const QString& html) {
            QStringList out;
            for (auto it = re.globalMatch(html); it.hasNext();)
                out << it.next().captured(1);
            return out;
        };
        const QString en = shippedManual(QStringLiteral("help_en.html"));
        const QStringList ids = all(id, en);
        // QStringList equality compares order, so the English manual must have the same anchors in
        // the same order.
        QCOMPARE(ids, all(id, shippedManual()));
        for (const QString& target : all(link, en))
            QVERIFY2(ids.contains(target), qPrintable(target));
        QVERIFY(en.contains(QStringLiteral("<html lang=\"en\">")));
    }

    // The manual that ships with the program is one page that needs nothing else: no file,
    // picture or script is fetched from elsewhere.
    void shippedManualStandsAlone_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Chinese") << QStringLiteral("help.html");
        QTest::newRow("English") << QStringLiteral("help_en.html");
    }
    void shippedManualStandsAlone() {
        QFETCH(QString, file);
        const QString html = shippedManual(file);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Any src or href whose value does not start with '#', "mailto:" or the program's own site
        // matches, and case is ignored. For example, href="#a" passes, while src="pic.png" matches
        // and the failure prints it.
        static const QRegularExpression external(
            QStringLiteral("(src|href)\\s*=\\s*\"(?!#|mailto:|https://juanxia\\.example\\.org)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto match = external.match(html);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured(0)));
    }
};

// The test's main function makes the application object the widgets need and runs every private
// slot in turn.
QTEST_MAIN(TestAboutU)
#include "tst_AboutU.moc"
