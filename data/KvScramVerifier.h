#pragma once
// SCRAM-SHA-256 verifiers of passwords, made and checked on the client: the form
// "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>" (base64 parts) that PostgreSQL
// keeps for a role and takes as a role's password as it stands. The parameter database keeps a
// login's verifier instead of its password, the login checks a typed password against it here,
// and the same verifier becomes the password of the user's role, so the clear password never
// has to be stored, nor sent in an SQL text or parameter.
//
// The password is prepared as the server and the client library prepare it (SASLprep: a pure
// ASCII password as it is; otherwise mapped and normalised NFKC, or taken as it is when it holds
// a character the preparation refuses), so a verifier made here opens the role to the same
// password typed at any PostgreSQL client.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TScramVerifier {
public:
    static constexpr int Iterations = 4096;
    static constexpr int SaltLength = 16;

    // A verifier of the password with a random salt from the system's secure source.
    static QString Make(const QString &APassword);
    // The verifier for a given salt and iteration count (the same inputs give the same text).
    static QString Make(const QString &APassword, const QByteArray &ASalt, int AIterations);
    // Whether the text has the verifier's form (iterations above 0, a salt, two 32-byte keys).
    static bool IsVerifier(const QString &AText);
    // Whether the password matches the verifier; false for a text that is not one. The keys are
    // compared in constant time.
    static bool Check(const QString &APassword, const QString &AVerifier);
    // A stored value against a typed password: a verifier is checked; anything else is an older
    // clear password, compared exactly (an empty stored value matches nothing).
    static bool Matches(const QString &APassword, const QString &AStored);
    // What is kept for a password: the text itself when it already is a verifier (a value read
    // back from the parameter database and written again), else a new verifier of it; an empty
    // text stays empty (no password is not the empty password).
    static QString ForStorage(const QString &APasswordOrVerifier);
    // The bytes the keys are derived from (SASLprep of the password, or its UTF-8 as it is).
    static QByteArray Prepare(const QString &APassword);

private:
    struct TParts {
        int iterations = 0;
        QByteArray salt, storedKey, serverKey;
    };
    static bool Parse(const QString &AText, TParts &AOut);
};
