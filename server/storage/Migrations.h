#pragma once

#include <span>

namespace GomokuServer {

// Schema steps in order; step i (from 0) brings the schema to version i + 1.
// Each back-end has its own dialect; both describe the same tables.
struct Migration {
    const char* sqlite;
    const char* postgres;
};

std::span<const Migration> SchemaMigrations();

}  // namespace GomokuServer
