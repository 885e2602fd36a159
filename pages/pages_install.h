#pragma once
// Plugs the information pages into the shell: the Q&A and news tab pages, the pushed-news polling
// with its operator's deletion, and the Q&A search on Return in the host window.

void InstallInfoPages();
