/*
 * Runs the server's main loop: input events arrive through a shared queue and are handled in
 * batches on this thread until the session has an exit status.
 */
#include "tool/lsp/server.h"

#include <unistd.h>

#include <memory>

#include "tool/lsp/channel.h"
#include "tool/lsp/events.h"
#include "tool/lsp/session.h"

namespace tool::lsp {

int serve_language_server(const std::filesystem::path& start, const ProjectFinder& find_project) {
  auto queue = std::make_shared<EventQueue>();
  start_reading(STDIN_FILENO, queue);
  Session session(start, find_project, queue, STDOUT_FILENO);
  while (!session.exit_status()) {
    session.handle(queue->take());
  }
  return *session.exit_status();
}

}  // namespace tool::lsp
