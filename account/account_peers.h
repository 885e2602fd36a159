#pragma once
// Installs the account dialogs into the shell's peers: the log-in dialog (created once and kept
// while open), the e-mail helper's deletion, the clearing of the user's texts on log-out and the
// joining of the dialogs' workers at shutdown.

void InstallAccountPeers();
