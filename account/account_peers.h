#pragma once
// Installs the account dialogs into the shell's peers: the log-in dialog (created once and kept
// while open), the user-info popup (created once with the frame), the e-mail helper's deletion,
// the clearing of the user's texts on log-out and the joining of the dialogs' workers at shutdown.

class CLoginDlg;
class CUserInfoDlg;

void InstallAccountPeers();
// The open log-in dialog, or null.
CLoginDlg* CurrentLoginDlg();
// The user-info popup, or null before the frame made it.
CUserInfoDlg* CurrentUserInfoPopup();
