#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/stores/SqliteStatement.h"
#include "platform/stores/Namespace.h"

struct sqlite3;

namespace velora::platform::stores {

// One connection to an SQLite file in write-ahead-log mode, so that a process
// killed at any moment leaves the file with the last committed transaction
// and readers on other connections never wait for a writer. A new file (and
// its log files, which SQLite makes alike) may be read and written only by the
// user. A connection belongs to one thread at a time; several connections to
// one file, on any threads, wait for each other's writes up to kBusyTimeoutMs.
class SqliteDatabase {
public:
    static constexpr const char* kErrorDomain = "VeloraSQLiteErrorDomain";
    static constexpr int kBusyTimeoutMs = 10000;

    // Null, with the reason in `error`, when the file cannot be opened or is
    // not a database.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, ErrorRef* error = nullptr);
    // What openOrSetAside found at a path.
    struct Opened {
        // Null when no database could be opened there.
        std::unique_ptr<SqliteDatabase> database;
        // Where a damaged file went with its log files, and what was found
        // wrong with it; empty and null when the file was intact.
        std::string setAsideTo;
        ErrorRef damage;
    };
    // Opens the file and checks every page: a file cut short opens and reads
    // its first pages well, and only a check of every page finds it damaged.
    // A damaged file (or one that is no database) is moved aside as it was
    // found, its log not merged, to "<path>.damaged", its "-wal" and "-shm"
    // to "<path>.damaged-wal" and "-shm" (SQLite finds a log by its
    // database's name), replacing earlier ones; `notice`, whose two %@ take
    // the path and where it went, is said on the console, and a new, empty
    // database is opened at `path`. `error` says why `database` is null. A
    // file that cannot be reached (busy, no permission) is left where it is.
    static Opened openOrSetAside(const std::string& path, const char* notice, ErrorRef* error = nullptr);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements without parameters (schema, pragmas).
    bool execute(std::string_view sql, ErrorRef* error = nullptr);
    // SQLite's quick check of every page: false, with a damage error, when
    // the file is cut short or a page or an index is broken, and with
    // SQLite's own error when the check cannot run. It reads the whole file.
    bool checkIntegrity(ErrorRef* error = nullptr);
    std::unique_ptr<SqliteStatement> prepare(std::string_view sql);
    // Runs `work` inside one immediate transaction: committed when it answers
    // true, rolled back otherwise or when the commit fails.
    bool transaction(const std::function<bool()>& work, ErrorRef* error = nullptr);

    std::int64_t lastInsertRowId() const;
    int changes() const;
    // The connection's last failure, as an error of kErrorDomain.
    ErrorRef lastError() const;
    // Whether the last failure broke a constraint (a key already taken).
    bool violatedConstraint() const;

private:
    explicit SqliteDatabase(sqlite3* handle) : handle_(handle) {}
    static std::unique_ptr<SqliteDatabase> openIntact(const std::string& path, ErrorRef* error);
    // Whether an error of this class says that the file is damaged or is no
    // database at all, rather than that it cannot be reached.
    static bool isDamage(const ErrorRef& error);
    // Moves the file and its logs aside; false when the file could not be moved.
    static bool setAside(const std::string& path);
    bool enterWriteAheadLogging(ErrorRef* error);
    void keepLogOnClose();

    sqlite3* handle_;
};

}  // namespace velora::platform::stores
