#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Memory-hard password verifiers (Argon2id, interactive limits). The blocking calls take the password
// as UTF-8 and overwrite the buffer before they return; the tasks run them on the thread pool.
class PasswordVerifier
{
public:
    // The encoded verifier (algorithm, limits, salt and hash in one text). Throws std::runtime_error
    // when the library cannot start or runs out of memory.
    static QString hash(QByteArray &password);
    // A malformed verifier matches nothing.
    static bool verify(const QString &verifier, QByteArray &password);

    static QCoro::Task<QString> hashInBackground(QString password);
    static QCoro::Task<bool> verifyInBackground(QString verifier, QString password);

    // Overwrites the characters in place (a shared copy elsewhere is not reached).
    static void wipe(QString &text);
    static void wipe(QByteArray &bytes);
};
