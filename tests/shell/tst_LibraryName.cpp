/*
 * Checks IsLegalLibraryName against a table of names and IllegalLibraryNameText against its
 * untranslated text. The table accepts names with blanks around them and dots inside them. It
 * rejects names that are empty or only blanks or dots (ideographic spaces count as blanks), path
 * and reserved punctuation, control characters, and device names.
 */
#include "LibraryName.h"

#include <QTest>

class TestLibraryName : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("legal");
        QTest::newRow("plain") << QStringLiteral("行政档案") << true;
        QTest::newRow("blanks around") << QStringLiteral("  行政 ") << true;
        QTest::newRow("with a dot") << QStringLiteral("v1.2 资料") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("ideographic blanks") << QStringLiteral("\u3000\u3000") << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("dots and blanks") << QStringLiteral(" ... ") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
        QTest::newRow("colon") << QStringLiteral("c:") << false;
        QTest::newRow("star") << QStringLiteral("a*") << false;
        QTest::newRow("question") << QStringLiteral("a?") << false;
        QTest::newRow("angle") << QStringLiteral("<a>") << false;
        QTest::newRow("bar") << QStringLiteral("a|b") << false;
        // The NUL is appended as a QChar in the middle, so the check must scan the whole length
        // and not stop at the first zero.
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                             << false;
        QTest::newRow("newline") << QStringLiteral("a\nb") << false;
        QTest::newRow("tab") << QStringLiteral("a\tb") << false;
        QTest::newRow("delete") << QStringLiteral("a\x7f") << false;
        // U+0085 is a C1 control, so control characters above the ASCII range are refused as well
        // as the C0 ones and DEL.
        QTest::newRow("C1 control") << QStringLiteral("a\u0085") << false;
        QTest::newRow("device") << QStringLiteral("con") << false;
        QTest::newRow("device with extension") << QStringLiteral("LPT1.txt") << false;
        // Starts with the device name "con" yet is legal, while "LPT1.txt" is refused, so the
        // device check looks at the name before any extension, not at a prefix.
        QTest::newRow("not a device") << QStringLiteral("console") << true;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, legal);
        QCOMPARE(IsLegalLibraryName(name), legal);
    }

    // No translator is installed here, so the message is the built-in Chinese text.
    void message() { QCOMPARE(IllegalLibraryNameText(), QStringLiteral("信息库名为非法值!")); }
};

QTEST_GUILESS_MAIN(TestLibraryName)
#include "tst_LibraryName.moc"
