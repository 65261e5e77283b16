/*
 * Hashes passwords with libsodium and checks them against a stored hash. The background variants
 * turn the password into UTF-8 bytes, run hash() or verify() on the global thread pool and resume
 * the awaiting coroutine with the result or the exception. Both functions take the bytes by
 * reference because they wipe them after use, so a caller cannot use the same buffer twice.
 */
#include "data/core/security/password_verifier.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <sodium.h>

#include <memory>
#include <stdexcept>

namespace {

void ensureSodium()
{
    // Thread-safe and idempotent; 1 means it was already done.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("the password library cannot start");
}

// Runs `work` on the thread pool and resumes the caller with its result or its exception.
template<typename T, typename F>
QFuture<T> inBackground(F work)
{
    // Shared because QPromise can only be moved, while the pool's std::function needs a callable
    // that can be copied.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Runs after a result and after an exception alike; without it the awaiting coroutine
        // would not resume.
        promise->finish();
    });
    return future;
}

} // namespace

QString PasswordVerifier::hash(QByteArray &password)
{
    ensureSodium();
    // The encoded text carries its own salt and cost settings, so verify() needs nothing else
    // stored.
    char encoded[crypto_pwhash_STRBYTES];
    const int status = crypto_pwhash_str(encoded, password.constData(), static_cast<unsigned long long>(password.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Comes before the status check, so a failed hash wipes the password too.
    wipe(password);
    if (status != 0)
        throw std::runtime_error("the password hash ran out of memory");
    return QString::fromLatin1(encoded);
}

bool PasswordVerifier::verify(const QString &verifier, QByteArray &password)
{
    ensureSodium();
    const QByteArray encoded = verifier.toLatin1();
    bool matches = false;
    // The constant counts the closing zero: at 128, a text of 127 characters is still checked and
    // one of 128 is not. An empty or overlong verifier simply does not match.
    if (encoded.size() > 0 && encoded.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        matches = crypto_pwhash_str_verify(encoded.constData(), password.constData(),
                                           static_cast<unsigned long long>(password.size()))
                  == 0;
    wipe(password);
    return matches;
}

QCoro::Task<QString> PasswordVerifier::hashInBackground(QString password)
{
    // One owner of the bytes, so the worker's wipe reaches the only copy.
    auto secret = std::make_shared<QByteArray>(password.toUtf8());
    wipe(password);
    QFuture<QString> future = inBackground<QString>([secret] { return hash(*secret); });
    co_return co_await future;
}

QCoro::Task<bool> PasswordVerifier::verifyInBackground(QString verifier, QString password)
{
    auto secret = std::make_shared<QByteArray>(password.toUtf8());
    wipe(password);
    // The worker holds its own verifier and a share of the bytes, so it does not depend on this
    // coroutine's frame.
    QFuture<bool> future = inBackground<bool>([verifier, secret] { return verify(verifier, *secret); });
    co_return co_await future;
}

void PasswordVerifier::wipe(QString &text)
{
    // detach() first would copy the secret; only a buffer this object owns alone is overwritten.
    if (!text.isDetached())
        return;
    // The length is in bytes, two for each QChar: 8 characters clear 16 bytes.
    sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void PasswordVerifier::wipe(QByteArray &bytes)
{
    if (!bytes.isDetached())
        return;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}
