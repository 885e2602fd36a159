#pragma once
// A guided run that saves pictures of the program's windows, for looking at them without a
// person at the screen: with QX_SCREENSHOT_DIR set, the program saves main_window.png,
// popup_menu.png (the tray menu), message_box.png (the exit question), cloud_tab.png (the
// cloud files tab while logged out), the download tab, news_tab.png and question_tab.png into
// that folder once it has started; with
// QX_SCREENSHOT_QUIT=1 it then ends through the tray menu's exit command.

// Arms the tour when QX_SCREENSHOT_DIR is set; call before the application runs.
void ArmScreenshotTour();
