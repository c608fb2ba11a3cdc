#include <QtTest>
class TstSearchIndex : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TstSearchIndex)
#include "tst_SearchIndex.moc"
