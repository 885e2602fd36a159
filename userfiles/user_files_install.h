#pragma once
// Plugs the cloud files page into the shell: the page factory of tab 1 and the hiding of its
// download popup. Called by the program before the host dialog runs.

void InstallUserFilesPage();
