#pragma once
// The logon password is kept in the ledger only as an Argon2id digest, in libsodium's string
// form with its parameters and salt ("$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>").
// Forms written by older versions are still accepted and replaced by a new digest at the
// next successful logon: a PBKDF2-HMAC-SHA256 digest
// ("$pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>") and the password itself.
#include <QByteArray>
#include <QString>

#include <cstddef>

// The work a new digest costs: Argon2id passes and memory in bytes (one lane).
struct LogonHashCost {
    unsigned long long passes;
    std::size_t memory;
};
// OWASP's recommendation for Argon2id: 19 MiB, two passes, one lane.
inline constexpr LogonHashCost kLogonCost{2, std::size_t(19) << 20};

// A new digest of password (its GBK bytes, untrimmed) with a fresh random salt; empty only
// when the memory for it could not be had.
QByteArray HashLogonPassword(const QString& password, LogonHashCost cost = kLogonCost);
// True when stored is a digest in one of the forms above rather than a password kept as typed.
bool IsHashedPassword(const QByteArray& stored);
// True when stored should be replaced by a new digest after a successful logon: a password
// kept as typed, an older form, or an Argon2id digest of another cost than kLogonCost.
bool NeedsRehash(const QByteArray& stored);
// Compares typed, exactly as typed, with the stored password or digest, in time that does
// not depend on where they differ. An empty stored value matches only an empty text.
bool CheckLogonPassword(const QByteArray& stored, const QString& typed);
