// The logon check: the Argon2id digest the program stores now against the PBKDF2 digest
// (600,000 iterations of HMAC-SHA256 through QPasswordDigestor) that older versions stored.
#include "BenchData.h"
#include "Gbk.h"
#include "LogonPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

#include <cstdio>

int main() {
    const QString password = QStringLiteral("口令 Pw1");
    const QByteArray argon = HashLogonPassword(password);
    const QByteArray salt = "0123456789abcdef";
    // Builds a digest in the older form: "$pbkdf2-sha256$", the iteration count, the Base64 salt,
    // then the Base64 32-byte key of the GBK-encoded password.
    const QByteArray pbkdf2 = "$pbkdf2-sha256$600000$" + salt.toBase64() + '$' +
                              QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                 toGbk(password), salt, 600000, 32)
                                  .toBase64();
    bool ok = true;
    // ok gathers each check's result with &=, so one failed check of either digest makes main
    // return 1.
    const double now = bestSeconds(3, [&] { ok &= CheckLogonPassword(argon, password); });
    // Timed in a single run, unlike the three runs of each Argon2id figure.
    const double before = bestSeconds(1, [&] { ok &= CheckLogonPassword(pbkdf2, password); });
    // Times making a digest, apart from checking one; the result is dropped.
    const double make = bestSeconds(3, [&] { HashLogonPassword(password); });
    std::printf("digest: %s\n", argon.constData());
    std::printf("logon check, Argon2id: %.1f ms\n", now * 1e3);
    std::printf("new digest, Argon2id: %.1f ms\n", make * 1e3);
    std::printf("logon check, PBKDF2 600000: %.1f ms\n", before * 1e3);
    // Below 1 means Argon2id checks faster, e.g. 50 ms against 400 ms prints 0.125.
    std::printf("argon2id/pbkdf2 = %.3f\n", now / before);
    return ok ? 0 : 1;
}
