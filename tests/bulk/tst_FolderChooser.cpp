// The folder chooser of the bulk dialogs: the folder set stays the chosen one while the tree
// reads the folders in the background, and a folder picked in the tree becomes the current.
#include "FolderChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

class tst_FolderChooser : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString& name) const { return QDir::cleanPath(dir.filePath(name)); }

private slots:
    void initTestCase() {
        for (const QString& name : {u"导出文档"_qs, u"甲/乙"_qs, u"丙"_qs})
            QVERIFY(QDir().mkpath(path(name)));
        for (int i = 0; i < 200; ++i) // a folder full of files, as a document folder is
            QFile(path(u"丙/%1.doc"_qs.arg(i))).open(QIODevice::WriteOnly);
    }

    // A folder set twice in a row, the second made just before (the tree still reads its
    // parent as it was), stays set once the tree has read everything, and shows selected.
    void setFolderStaysSet_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("not shown") << false;
    }
    void setFolderStaysSet() {
        QFETCH(bool, shown);
        TFolderChooser chooser;
        if (shown)
            chooser.show();
        QSignalSpy changed(&chooser, &TFolderChooser::DirectoryChanged);
        chooser.SetDirectory(path(u"导出文档"_qs));
        const QString made = path(shown ? u"导出1"_qs : u"导出2"_qs);
        QVERIFY(QDir().mkpath(made));
        chooser.SetDirectory(made);
        QCOMPARE(chooser.Directory(), made);
        auto* model = qobject_cast<QFileSystemModel*>(chooser.dlb->model());
        QTRY_COMPARE(model->filePath(chooser.dlb->currentIndex()), made);
        QTest::qWait(300);
        QCOMPARE(chooser.Directory(), made);
        QCOMPARE(model->filePath(chooser.dlb->currentIndex()), made);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(chooser.dcb->currentData().toString(), QStorageInfo(dir.path()).rootPath());

        // Picked in the tree: the new current folder, told once.
        chooser.dlb->setCurrentIndex(model->index(path(u"丙"_qs)));
        QCOMPARE(chooser.Directory(), path(u"丙"_qs));
        QCOMPARE(changed.size(), 3);
        QTest::qWait(300);
        QCOMPARE(chooser.Directory(), path(u"丙"_qs));
    }

    // A dialog sets its folder before it shows, and the tree may have read everything by
    // then: shown, it is open down to that folder and scrolled to it.
    void shownOpenAtTheFolder() {
        QWidget window;
        window.resize(300, 120); // a short tree: the folder is far below its first row
        auto* chooser = new TFolderChooser(&window);
        chooser->resize(300, 120);
        chooser->SetDirectory(path(u"甲/乙"_qs));
        auto* model = qobject_cast<QFileSystemModel*>(chooser->dlb->model());
        QTRY_VERIFY(model->index(path(u"甲/乙"_qs)).isValid());
        QTest::qWait(200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QModelIndex folder = model->index(path(u"甲/乙"_qs));
        QTRY_COMPARE(chooser->dlb->currentIndex(), folder);
        QVERIFY(chooser->dlb->isExpanded(folder.parent()));
        QTRY_VERIFY(
            chooser->dlb->viewport()->rect().contains(chooser->dlb->visualRect(folder).center()));
    }

    // A dialog with the chooser at its top starts with the keyboard in the folder list, where
    // an arrow key moves between folders, not in the volume list.
    void dialogStartsInTheFolderList() {
        QDialog dialog;
        auto* chooser = new TFolderChooser(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(chooser);
        layout->addWidget(new QPushButton(u"增加"_qs, &dialog));
        chooser->SetDirectory(path(u"导出文档"_qs));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), chooser->dlb);
    }

    // Once the user has touched the tree (a click on a folder, a turn of the wheel), folders
    // still arriving, and others made and removed meanwhile, move neither the current folder
    // nor the scroll position: only the user does.
    void userTakesTheTreeWhileItLoads() {
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir().mkpath(path(u"多/m%1"_qs.arg(i, 3, 10, QLatin1Char('0')))));
        QVERIFY(QDir().mkpath(path(u"多/导出文档"_qs)));
        QWidget window;
        window.resize(300, 200);
        auto* chooser = new TFolderChooser(&window);
        chooser->resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* model = qobject_cast<QFileSystemModel*>(chooser->dlb->model());
        chooser->SetDirectory(path(u"多/导出文档"_qs));
        QTRY_COMPARE(chooser->dlb->currentIndex(), model->index(path(u"多/导出文档"_qs)));

        // A click on another folder shown, then the wheel.
        const QModelIndex picked = chooser->dlb->indexAt(QPoint(40, 30));
        QVERIFY(picked.isValid() && picked != chooser->dlb->currentIndex());
        const QString pickedPath = model->filePath(picked);
        QTest::mouseClick(chooser->dlb->viewport(), Qt::LeftButton, {},
                          chooser->dlb->visualRect(picked).center());
        QCOMPARE(chooser->Directory(), pickedPath);
        QScrollBar* bar = chooser->dlb->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0); // the view has laid out the rows it has
        const int before = bar->value();
        const QPoint at(40, 60);
        QWheelEvent wheel(at, chooser->dlb->viewport()->mapToGlobal(at), QPoint(),
                          QPoint(0, before > bar->minimum() ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chooser->dlb->viewport(), &wheel);
        const int scrolled = bar->value();
        QVERIFY(scrolled != before);

        // The folders change while the tree reads them.
        for (int i = 0; i < 40; ++i) {
            QVERIFY(QDir().mkpath(path(u"多/a%1"_qs.arg(i))));
            QVERIFY(QDir().rmdir(path(u"多/m%1"_qs.arg(i, 3, 10, QLatin1Char('0')))));
            QTest::qWait(25);
        }
        QTest::qWait(1500);
        QCOMPARE(chooser->Directory(), pickedPath);
        QCOMPARE(model->filePath(chooser->dlb->currentIndex()), pickedPath);
        QCOMPARE(bar->value(), scrolled);
    }
};

QTEST_MAIN(tst_FolderChooser)
#include "tst_FolderChooser.moc"
