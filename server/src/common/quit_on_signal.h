#pragma once

#include <functional>

namespace vds {

// SIGINT and SIGTERM run `stop` on the event loop instead of cutting the process off: it closes what it
// must (connections, files) and then quits the application itself.
void quitOnSignal(std::function<void()> stop);

}  // namespace vds
