#pragma once

#include <QString>
#include <QStringEncoder>
#include <QStringView>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A statement prepared once and run many times within one job. Text parameters are converted into
// buffers the statement keeps, so binding does not allocate once the buffers are large enough.
// Failures throw SQLite::Exception, as SQLiteCpp does.
class MenuSqliteStatement
{
public:
    MenuSqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(db, rc);
        m_buffers.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(m_statement)) + 1);
    }
    ~MenuSqliteStatement() { sqlite3_finalize(m_statement); }
    MenuSqliteStatement(const MenuSqliteStatement &) = delete;
    MenuSqliteStatement &operator=(const MenuSqliteStatement &) = delete;

    void bind(int index, int value) { check(sqlite3_bind_int(m_statement, index, value)); }
    void bind(int index, double value) { check(sqlite3_bind_double(m_statement, index, value)); }
    void bind(int index, bool value) { bind(index, value ? 1 : 0); }
    void bindNull(int index) { check(sqlite3_bind_null(m_statement, index)); }
    void bind(int index, QStringView text)
    {
        std::vector<char> &buffer = m_buffers[static_cast<std::size_t>(index)];
        const auto needed = static_cast<std::size_t>(m_encoder.requiredSpace(text.size())) + 1;
        if (buffer.size() < needed)
            buffer.resize(needed);
        m_encoder.resetState();
        const char *end = m_encoder.appendToBuffer(buffer.data(), text);
        check(sqlite3_bind_text(m_statement, index, buffer.data(), static_cast<int>(end - buffer.data()),
                                SQLITE_STATIC));
    }
    void bind(int index, const QString &text) { bind(index, QStringView(text)); }
    void bind(int index, const std::optional<QString> &text)
    {
        if (text)
            bind(index, QStringView(*text));
        else
            bindNull(index);
    }
    void bind(int index, std::optional<double> value)
    {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }

    // Runs a statement that returns no rows and leaves it ready for new bindings.
    void run()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(rc);
        sqlite3_reset(m_statement);
    }

    // Steps a query: true on a row, false after the last one.
    bool next()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(rc);
        sqlite3_reset(m_statement);
        return false;
    }

    // Column readers. A value of another type than the column's fails the read, as does a null
    // where the reader has no default. Each reads its column through one value handle: the
    // connection's mutex is taken once per column instead of once per call.
    sqlite3_value *value(int column) const { return sqlite3_column_value(m_statement, column); }
    bool isNull(int column) const { return sqlite3_value_type(value(column)) == SQLITE_NULL; }

    int integer(int column) const
    {
        return integerOf(column, value(column));
    }
    std::optional<int> optionalInteger(int column) const
    {
        sqlite3_value *v = value(column);
        return sqlite3_value_type(v) == SQLITE_NULL ? std::nullopt : std::optional<int>(integerOf(column, v));
    }
    int integerOr(int column, int fallback) const
    {
        sqlite3_value *v = value(column);
        return sqlite3_value_type(v) == SQLITE_NULL ? fallback : integerOf(column, v);
    }
    // Stored integer exactly 1; null counts as 0.
    bool flag(int column) const { return integerOr(column, 0) == 1; }

    std::optional<double> optionalReal(int column) const
    {
        sqlite3_value *v = value(column);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            return std::nullopt;
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            mismatch(column, "a number");
        return sqlite3_value_double(v);
    }
    double realOr(int column, double fallback) const { return optionalReal(column).value_or(fallback); }

    // The UTF-8 bytes of a text column, or none for null.
    std::optional<std::string_view> optionalBytes(int column) const
    {
        sqlite3_value *v = value(column);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            return std::nullopt;
        if (type != SQLITE_TEXT)
            mismatch(column, "a text");
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
    std::optional<QString> optionalText(int column) const
    {
        const std::optional<std::string_view> bytes = optionalBytes(column);
        if (!bytes)
            return std::nullopt;
        return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
    QString textOrEmpty(int column) const { return optionalText(column).value_or(QString()); }

    // The single number a COUNT query answers.
    static int count(sqlite3 *db, const char *sql)
    {
        MenuSqliteStatement query(db, sql);
        int count = 0;
        if (query.next())
            count = query.integer(0);
        while (query.next()) {
        }
        return count;
    }

private:
    int integerOf(int column, sqlite3_value *v) const
    {
        if (sqlite3_value_type(v) != SQLITE_INTEGER)
            mismatch(column, "an integer");
        const sqlite3_int64 number = sqlite3_value_int64(v);
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            mismatch(column, "an integer of 32 bits");
        return static_cast<int>(number);
    }
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw SQLite::Exception(m_db, rc);
    }
    [[noreturn]] void fail(int rc)
    {
        const SQLite::Exception error(m_db, rc);
        sqlite3_reset(m_statement);
        throw error;
    }
    [[noreturn]] void mismatch(int column, const char *expected) const
    {
        throw SQLite::Exception(std::string("Expected ") + expected + " in column \""
                                    + sqlite3_column_name(m_statement, column) + "\" of: " + sqlite3_sql(m_statement),
                                SQLITE_MISMATCH);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<std::vector<char>> m_buffers;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};
