#include "LogonPassword.h"

#include "Gbk.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

const QByteArray kScheme = QByteArrayLiteral("$pbkdf2-sha256$");
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
// Parameters read from a file are bounded so that a crafted ledger cannot stall the logon.
constexpr int kMaxIterations = 10000000;

struct Digest {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QByteArray& stored, Digest& d) {
    if (!stored.startsWith(kScheme))
        return false;
    const QList<QByteArray> parts = stored.mid(kScheme.size()).split('$');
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
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeySize)
        return false;
    d.salt = salt.decoded;
    d.key = key.decoded;
    return true;
}

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, kKeySize);
}

// Equal length and content, looking at every byte of the longer one whatever differs.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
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

QByteArray HashLogonPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltSize, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltSize / int(sizeof(quint32)));
    const QByteArray key = derive(toGbk(password), salt, iterations);
    return kScheme + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' + key.toBase64();
}

bool IsHashedPassword(const QByteArray& stored) {
    Digest d;
    return parse(stored, d);
}

bool NeedsRehash(const QByteArray& stored) {
    Digest d;
    return !stored.isEmpty() && (!parse(stored, d) || d.iterations < kLogonIterations);
}

bool CheckLogonPassword(const QByteArray& stored, const QString& typed) {
    const QByteArray bytes = toGbk(typed);
    Digest d;
    if (!parse(stored, d))
        return constantTimeEqual(stored, bytes); // a password kept as typed
    return constantTimeEqual(derive(bytes, d.salt, d.iterations), d.key);
}
