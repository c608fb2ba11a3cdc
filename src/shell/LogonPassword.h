#pragma once
// The logon password is kept in the ledger only as a salted PBKDF2-HMAC-SHA256 digest with
// its parameters: "$pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>". A ledger
// written by an older version may still hold the password itself; it is accepted and
// replaced by a digest at the next successful logon.
#include <QByteArray>
#include <QString>

inline constexpr int kLogonIterations = 600000;

// A new digest of password (its GBK bytes, untrimmed) with a fresh random salt.
QByteArray HashLogonPassword(const QString& password, int iterations = kLogonIterations);
// True when stored is a digest in the form above rather than a password kept as typed.
bool IsHashedPassword(const QByteArray& stored);
// True when stored should be replaced by a new digest after a successful logon: a password
// kept as typed, or a digest with fewer iterations than kLogonIterations.
bool NeedsRehash(const QByteArray& stored);
// Compares typed, exactly as typed, with the stored password or digest, in time that does
// not depend on where they differ. An empty stored value matches only an empty text.
bool CheckLogonPassword(const QByteArray& stored, const QString& typed);
