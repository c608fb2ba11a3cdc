// Scans and pictures in the library window: their recognition shown in the status bar and
// stopped from it, their text found and marked as recognised, and the preview of a picture.
#include "LibraryFixture.h"
#include "LibrarySearch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// 收据#1.png (tests/data/scan-receipt.png: 收据金额三千五百元整，现金付清。 and a line of
// English), 说明#2.txt; counter 3.
void buildSample(LibraryFixture& f) {
    f.addDoc(f.records(), u"收据"_qs, 1, TDocType::DtPng);
    f.addDoc(f.records(), u"说明"_qs, 2, TDocType::DtTxt);
    const QString picture = f.docFile(u"收据"_qs, 1, TDocType::DtPng);
    QFile::remove(picture);
    QVERIFY(QFile::copy(QStringLiteral(JUANXIA_TEST_DATA "/scan-receipt.png"), picture));
    LibraryFixture::touch(f.docFile(u"说明"_qs, 2, TDocType::DtTxt), "plain words");
    f.setCounter(3);
}

void waitIndexed(TTxtFrm& frm) {
    QTRY_VERIFY_WITH_TIMEOUT(frm.Search() && !frm.Search()->Building(), 60000);
    QCoreApplication::processEvents();
}

QStringList rows(TTxtFrm& frm, const QString& query) {
    frm.cbFindIn->setCurrentIndex(1);
    frm.edtFind->setText(query);
    frm.ContentsFindChange();
    QStringList out;
    for (int i = 0; i < frm.lstFound->count(); ++i)
        out << qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(i)))->text();
    return out;
}

} // namespace

class tst_TxtTreeRecognition : public QObject {
    Q_OBJECT
private slots:
    void recognisedInTheBackground() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        frm.resize(1200, 700);
        QStringList shown;
        connect(frm.Search(), &LibrarySearch::RecognizeProgress, &frm, [&](int done, int total) {
            if (done < total) {
                shown << frm.lblIndex->text();
                QVERIFY(frm.tbStopOcr && frm.tbStopOcr->isEnabled());
            }
        });
        waitIndexed(frm);
        // (A refresh asked for meanwhile, by the folder's watch, may stop it and start again.)
        shown.removeDuplicates();
        QCOMPARE(shown, QStringList{u"正在识别扫描件 1/1"_qs});
        QVERIFY(frm.lblIndex->isHidden());
        QVERIFY(frm.tbStopOcr->isHidden());

        const QStringList found = rows(frm, u"付清"_qs);
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].contains(u"PNG图片&nbsp;·&nbsp;识别文字"), qPrintable(found[0]));
        QCOMPARE(rows(frm, u"plain"_qs).size(), 1);

        // The preview: the picture above, the recognised text under its mark.
        frm.mmPreview->trigger();
        f.select(u"收据"_qs);
        QVERIFY2(frm.Preview->toPlainText().startsWith(u"【识别文字】\n收据金额"),
                 qPrintable(frm.Preview->toPlainText()));
        auto* picture = frm.Preview->findChild<QLabel*>(u"PreviewPicture"_qs);
        QVERIFY(picture);
        // Scaled to the pane once the pane has its width.
        QTRY_VERIFY(picture->isVisible() && !picture->pixmap().isNull());
        QVERIFY(picture->pixmap().width() <= frm.Preview->width());
        f.select(u"说明"_qs);
        QCOMPARE(frm.Preview->toPlainText(), u"plain words"_qs);
        QVERIFY(picture->isHidden());
        CHECK_PROMPTS(f);
    }

    // Stopped, recognition leaves the picture waiting: the rest is searched, and it is
    // recognised at the next opening.
    void stopped() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        frm.Search()->StopRecognition();
        waitIndexed(frm);
        QCOMPARE(rows(frm, u"付清"_qs).size(), 0);
        QCOMPARE(rows(frm, u"plain"_qs).size(), 1);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_TxtTreeRecognition)
#include "tst_TxtTreeRecognition.moc"
