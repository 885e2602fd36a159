#pragma once
// A guided run of the own-software desktop that saves pictures of it: with QX_DESKTOP_SHOTS set
// to a folder, the program opens the first folder of the desktop and saves desktop_folder.png,
// opens the desktop's context menu on empty space and saves desktop_menu.png, then ends.

// Arms the tour when QX_DESKTOP_SHOTS is set; call before the application runs.
void ArmDesktopTour();
