#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/stores/Namespace.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velora::platform::stores {

// One prepared SQL statement. Values always go in through bind(), never into
// the SQL text. Parameters and columns count from 1 and 0, as SQLite's do.
// Belongs to the thread that uses its database.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the SQL could not be prepared; every step then fails.
    bool prepared() const { return statement_ != nullptr; }

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindOptional(int index, const std::optional<std::string>& text);
    SqliteStatement& bind(int index, std::int64_t number);
    SqliteStatement& bind(int index, double number);
    SqliteStatement& bind(int index, const Bytes& blob);
    SqliteStatement& bindNull(int index);

    // True while a row is ready; false at the end or on failure (failed()).
    bool step();
    // Steps to the end; true when nothing failed.
    bool run();
    bool failed() const { return failed_; }
    // Ready for new bindings and a new run.
    void reset();

    bool isNull(int column) const;
    std::optional<std::string> text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    Bytes blob(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};

}  // namespace velora::platform::stores
