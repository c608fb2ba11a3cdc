/*
 * Checks and makes logon password digests. The three stored forms are told apart by their prefix:
 * Argon2id strings made and verified by libsodium, PBKDF2-HMAC-SHA256 strings parsed here and
 * checked with QPasswordDigestor, and anything else, taken as the password itself. Parameters read
 * from a stored value are bounded before any work is done with them. Typed text becomes GBK bytes
 * before any hashing or comparison.
 */
#include "LogonPassword.h"

#include "Gbk.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>

#include <sodium.h>

namespace {

// Parameters read from a ledger are bounded so that a crafted one cannot stall the logon or
// exhaust memory; a value beyond them is no digest of ours.
constexpr qint64 kMaxArgonKiB = qint64(256) * 1024;
// The memory bound is in KiB: 256 * 1024 KiB is 256 MiB.
constexpr qint64 kMaxArgonPasses = 8;
constexpr int kMaxIterations = 10000000;

const QByteArray kArgonScheme = QByteArrayLiteral("$argon2id$");
const QByteArray kPbkdf2Scheme = QByteArrayLiteral("$pbkdf2-sha256$");
constexpr int kPbkdf2KeySize = 32;

bool sodiumReady() {
    // The static holds the first result; sodium_init returns 0 on first success and 1 when already
    // initialised, so >= 0 accepts both.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>" within the bounds above.
bool isArgonDigest(const QByteArray& stored) {
    // libsodium's string buffer of crypto_pwhash_STRBYTES includes the terminating NUL, so a
    // string that long or longer was not written by it.
    if (!stored.startsWith(kArgonScheme) || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The leading '$' makes parts[0] empty; then come "argon2id", the version, the parameters, the
    // salt and the hash, six parts in all.
    const QList<QByteArray> parts = stored.split('$');
    if (parts.size() != 6 || parts[2] != "v=19" || parts[4].isEmpty() || parts[5].isEmpty())
        return false;
    const QList<QByteArray> params = parts[3].split(',');
    if (params.size() != 3 || !params[0].startsWith("m=") || !params[1].startsWith("t=") ||
        params[2] != "p=1")
        return false;
    bool okM = false;
    bool okT = false;
    // For example, "m=19456" gives 19456 KiB, which lies within 8 to 262144; "t=2" gives 2 passes,
    // within 1 to 8.
    const qint64 kib = params[0].mid(2).toLongLong(&okM);
    const qint64 passes = params[1].mid(2).toLongLong(&okT);
    return okM && okT && kib >= 8 && kib <= kMaxArgonKiB && passes >= 1 &&
           passes <= kMaxArgonPasses;
}

struct Pbkdf2Digest {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parsePbkdf2(const QByteArray& stored, Pbkdf2Digest& d) {
    if (!stored.startsWith(kPbkdf2Scheme))
        return false;
    // What follows the scheme must split into exactly iterations, salt and key.
    const QList<QByteArray> parts = stored.mid(kPbkdf2Scheme.size()).split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    d.iterations = parts[0].toInt(&ok);
    if (!ok || d.iterations < 1 || d.iterations > kMaxIterations)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    // A 32-byte key is 44 base64 characters; any other decoded length is rejected.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kPbkdf2KeySize)
        return false;
    d.salt = salt.decoded;
    d.key = key.decoded;
    return true;
}

// Equal length and content, looking at every byte of the longer one whatever differs.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    // Unequal lengths set diff at once, yet every byte up to the longer length is still read, with
    // missing bytes taken as 0; for example, "ab" against "abc" runs three steps and fails.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? quint8(a[i]) : 0u;
        const unsigned y = i < b.size() ? quint8(b[i]) : 0u;
        diff |= x ^ y;
    }
    return diff == 0;
}

} // namespace

QByteArray HashLogonPassword(const QString& password, LogonHashCost cost) {
    if (!sodiumReady())
        return {};
    const QByteArray bytes = toGbk(password);
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str chooses a random salt and returns nonzero on failure; out then holds a
    // NUL-terminated string, which QByteArray(out) reads up to the NUL.
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), cost.passes,
                          cost.memory) != 0)
        return {};
    return QByteArray(out);
}

bool IsHashedPassword(const QByteArray& stored) {
    Pbkdf2Digest d;
    return isArgonDigest(stored) || parsePbkdf2(stored, d);
}

bool NeedsRehash(const QByteArray& stored) {
    // An empty value means no password is set, so there is nothing to renew.
    if (stored.isEmpty())
        return false;
    // Plain and PBKDF2 forms always need a new digest.
    if (!isArgonDigest(stored) || !sodiumReady())
        return true;
    // Nonzero means the digest's parameters differ from kLogonCost, or the string is not one
    // libsodium accepts.
    return crypto_pwhash_str_needs_rehash(stored.constData(), kLogonCost.passes,
                                          kLogonCost.memory) != 0;
}

bool CheckLogonPassword(const QByteArray& stored, const QString& typed) {
    const QByteArray bytes = toGbk(typed);
    // A value that starts like Argon2id but fails the bounds falls through to the PBKDF2 parse and
    // then to the plain comparison.
    if (isArgonDigest(stored))
        return sodiumReady() && crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                                         quint64(bytes.size())) == 0;
    Pbkdf2Digest d;
    if (parsePbkdf2(stored, d))
        return constantTimeEqual(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                    bytes, d.salt, d.iterations,
                                                                    kPbkdf2KeySize),
                                 d.key);
    // An empty stored value here matches only empty typed bytes.
    return constantTimeEqual(stored, bytes); // a password kept as typed
}
