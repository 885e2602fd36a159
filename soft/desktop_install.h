#pragma once
// Plugs the own-software page into the shell: the page factory of tab 0 and the start-up load of
// the cached catalogue (with that page receiving the refresh answers). Called by the program
// before the host dialog runs.

void InstallOwnSoftPage();
