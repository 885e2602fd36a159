#pragma once
// The five tab pages of the main frame as the shell makes them (placeholder_tab_page.h): each
// builds its own skin with the page-state overlay and shows the "not built yet" state. The
// pages' own behaviour (desktop, cloud files, Q&A, news, downloads) replaces these classes as it
// is built, through the page factories of shell_peers.h.

#include "shell/news_tab_page.h"
#include "shell/own_soft_placeholder_page.h"
#include "shell/question_tab_page.h"
#include "shell/soft_download_placeholder_page.h"
#include "shell/user_file_placeholder_page.h"
