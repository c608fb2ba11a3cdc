/*
 * Tests how logon passwords are stored and checked. HashLogonPassword yields an argon2id digest
 * string, CheckLogonPassword tests a typed password against a stored value, IsHashedPassword tells
 * a digest from a plain value, and NeedsRehash flags stored values to renew. Cheaper argon2id
 * digests, older PBKDF2 digests and plain GBK text still verify but want renewal. Malformed or
 * over-costly digests are compared as literal text.
 */
#include "LogonPassword.h"

#include "Gbk.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QTest>

namespace {

// The second value, 1 << 20, shows up in the digest as m=1024, so the malformed-digest rows can
// find "m=1024,", ",t=1," and ",p=1$" in it.
constexpr LogonHashCost kQuick{1, std::size_t(1) << 20};

// The form an older version wrote: PBKDF2-HMAC-SHA256 of the GBK bytes.
QByteArray pbkdf2Digest(const QString& password, int iterations) {
    // A fixed salt keeps this helper deterministic; only its base64 goes into the string.
    const QByteArray salt = "0123456789abcdef";
    // The 32-byte key is the length a valid digest must carry; the "short key" row's AAAA decodes
    // to only 3 bytes.
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, toGbk(password), salt, iterations, 32);
    return "$pbkdf2-sha256$" + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' +
           key.toBase64();
}

} // namespace

class TestLogonPassword : public QObject {
    Q_OBJECT
private slots:
    void digestRoundTrip() {
        const QByteArray stored = HashLogonPassword(QStringLiteral("口令 Pw1"));
        // These default parameters are the bar; anything below them, such as kQuick, reports
        // NeedsRehash.
        QVERIFY(stored.startsWith("$argon2id$v=19$m=19456,t=2,p=1$"));
        QVERIFY(IsHashedPassword(stored));
        QVERIFY(!stored.contains(toGbk(QStringLiteral("口令 Pw1"))));
        QVERIFY(!NeedsRehash(stored));
        QVERIFY(CheckLogonPassword(stored, QStringLiteral("口令 Pw1")));
        // Exactly as typed: case, and blanks around it, count.
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("口令 pw1")));
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("口令 Pw1 ")));
        QVERIFY(!CheckLogonPassword(stored, QString()));
    }

    void saltMakesEachDigestDifferent() {
        // Equal password and cost still give different strings, since each call draws a new salt.
        QVERIFY(HashLogonPassword(QStringLiteral("a"), kQuick) !=
                HashLogonPassword(QStringLiteral("a"), kQuick));
    }

    // Forms of older versions, and a cheaper digest, are accepted and want renewal.
    void olderFormsWantRenewal_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("hashed");
        QTest::newRow("cheaper argon2id")
            << HashLogonPassword(QStringLiteral("旧密码"), kQuick) << true;
        QTest::newRow("pbkdf2") << pbkdf2Digest(QStringLiteral("旧密码"), 1000) << true;
        // Raw GBK bytes are not a digest, yet they still verify by direct comparison.
        QTest::newRow("kept as typed") << toGbk(QStringLiteral("旧密码")) << false;
    }
    void olderFormsWantRenewal() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, hashed);
        QCOMPARE(IsHashedPassword(stored), hashed);
        QVERIFY(NeedsRehash(stored));
        QVERIFY(CheckLogonPassword(stored, QStringLiteral("旧密码")));
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("旧密")));
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("旧密码码")));
    }

    void emptyMatchesOnlyEmpty() {
        // An empty stored value accepts only an empty password, and a single blank fails.
        QVERIFY(CheckLogonPassword({}, QString()));
        QVERIFY(!CheckLogonPassword({}, QStringLiteral(" ")));
        QVERIFY(!NeedsRehash({}));
    }

    // A value that only looks like a digest, or asks for more work than a ledger may, is a
    // password like any other: it is never run through the key derivation.
    void malformedDigestIsTakenAsTyped_data() {
        QTest::addColumn<QByteArray>("stored");
        const QByteArray argon = HashLogonPassword(QStringLiteral("x"), kQuick);
        QTest::newRow("no parts") << QByteArray("$pbkdf2-sha256$");
        QTest::newRow("zero iterations")
            << QByteArray("$pbkdf2-sha256$0$AAAA$") + QByteArray(32, 'A').toBase64();
        // Two billion iterations exceed the allowed work, so the value is never derived.
        QTest::newRow("huge iterations")
            << QByteArray("$pbkdf2-sha256$2000000000$AAAA$") + QByteArray(32, 'A').toBase64();
        QTest::newRow("short key") << QByteArray("$pbkdf2-sha256$1000$AAAA$AAAA");
        QTest::newRow("bad base64") << QByteArray("$pbkdf2-sha256$1000$!!!!$AAAA");
        // 4194304 KiB is 4 GiB of memory, above what is accepted.
        QTest::newRow("argon2id, 4 GiB") << QByteArray(argon).replace("m=1024,", "m=4194304,");
        QTest::newRow("argon2id, 1000 passes") << QByteArray(argon).replace(",t=1,", ",t=1000,");
        QTest::newRow("argon2id, 4 lanes") << QByteArray(argon).replace(",p=1$", ",p=4$");
        // Keeps everything up to the last '$', so the parameters stay but the hash is gone.
        QTest::newRow("argon2id, no hash") << argon.left(argon.lastIndexOf('$') + 1);
    }
    void malformedDigestIsTakenAsTyped() {
        QFETCH(QByteArray, stored);
        QVERIFY(!IsHashedPassword(stored));
        QVERIFY(NeedsRehash(stored));
        // The stored bytes are all ASCII, so typing them back as text must match, which shows the
        // value was compared as plain text.
        QVERIFY(CheckLogonPassword(stored, QString::fromLatin1(stored)));
    }
};

QTEST_GUILESS_MAIN(TestLogonPassword)
#include "tst_LogonPassword.moc"
