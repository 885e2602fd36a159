/*
 * Keeps the one process-wide peer table, created empty on the first call.
 */
#include "shell/shell_peers.h"

CShellPeers& ShellPeers() {
  static CShellPeers peers;
  return peers;
}
