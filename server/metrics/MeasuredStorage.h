#pragma once

#include "server/storage/Storage.h"

#include <memory>

namespace GomokuServer {

// Wraps a back-end so every call is timed and every failure counted in
// ServerMetrics: sign-ins and results are storage writes, the ranking query a
// ranking rebuild, a schema query that answers nothing (the health probe) an
// error. Null stays null, so it wraps OpenStorage's result as it is.
std::unique_ptr<Storage> MeasuredStorage(std::unique_ptr<Storage> storage);

}  // namespace GomokuServer
