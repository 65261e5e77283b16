#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// The local database. One SQLite connection lives on a thread of its own; every statement runs
// there, one job at a time, and the caller awaits the outcome on its own thread. The file is opened
// (created or upgraded) by the first job; a failed open is reported to that job and retried by the next.
class AppDatabase : public QObject
{
    Q_OBJECT

public:
    static constexpr int schemaVersion = 13;
    // How long a statement waits for another connection's write lock before it fails.
    static constexpr std::chrono::milliseconds busyTimeout{5000};
    static constexpr qint64 walSizeLimitBytes = 16 * 1024 * 1024;
    static QString fileName();

    // `directory` holds the database file; it is created when missing.
    explicit AppDatabase(QString directory, QObject *parent = nullptr);
    // Lets every job already queued finish, then closes the connection and stops the thread.
    ~AppDatabase() override;

    QString directory() const { return m_directory; }
    QString filePath() const { return m_filePath; }

    template<typename F>
    using Result = std::invoke_result_t<F &, SQLite::Database &>;

    // Runs fn(SQLite::Database &) on the database thread and resumes the caller on its own thread
    // with fn's result, or rethrows what fn (or the open) threw, with its original type.
    // fn and its result cross threads: capture values, not references to the caller's state.
    template<typename F>
    QCoro::Task<Result<F>> run(F fn);

    // As run(), inside one immediate transaction that commits when fn returns and rolls back when it throws.
    template<typename F>
    QCoro::Task<Result<F>> transaction(F fn);

    // Opens the file now (creating or upgrading it) if no job has yet; fails as an open fails.
    QCoro::Task<> open();

private:
    void post(std::function<void()> job);
    // Database thread only: the open connection, opening it first if needed.
    SQLite::Database &connection();

    QString m_directory;
    QString m_filePath;
    QThread m_thread;
    QObject *m_threadContext = nullptr;                // lives on m_thread; jobs are posted to it
    std::unique_ptr<SQLite::Database> m_connection;   // touched on m_thread only
};

template<typename F>
QCoro::Task<AppDatabase::Result<F>> AppDatabase::run(F fn)
{
    using R = Result<F>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    auto function = std::make_shared<F>(std::move(fn));
    post([this, promise, function]() {
        try {
            SQLite::Database &db = connection();
            if constexpr (std::is_void_v<R>)
                (*function)(db);
            else
                promise->addResult((*function)(db));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Nothing below touches `this`: the database may be gone by the time the future resolves.
    co_return co_await future;
}

template<typename F>
QCoro::Task<AppDatabase::Result<F>> AppDatabase::transaction(F fn)
{
    return run([fn = std::move(fn)](SQLite::Database &db) mutable -> Result<F> {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        if constexpr (std::is_void_v<Result<F>>) {
            fn(db);
            transaction.commit();
        } else {
            auto result = fn(db);
            transaction.commit();
            return result;
        }
    });
}
