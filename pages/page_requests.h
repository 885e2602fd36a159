#pragma once
// How the information pages queue their server requests: one request per batch on the main
// frame's request queue, addressed to the page, after which the page shows its loading state.
// The answer comes back through the frame as the page's OnServerResponse.

#include "mfc/cstring.h"

class CTabPageBase;
class CRequestManager;

void QueuePageRequest(CTabPageBase* page, int receiverCode, int subCode, const CString& name, const CString& body,
                      const CString& url);
// Tests: the queue to use instead of the main frame's (null: the frame's again).
void SetPageRequestManagerForTesting(CRequestManager* manager);
