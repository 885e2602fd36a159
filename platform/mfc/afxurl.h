#pragma once
// AfxParseURL: the framework's URL splitter (service type, server, object, port).

#include "mfc/cstring.h"
#include "win32/types.h"

using INTERNET_PORT = WORD;

#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define AFX_INET_SERVICE_FTP 1
#define AFX_INET_SERVICE_GOPHER 2
#define AFX_INET_SERVICE_HTTP 3
#define AFX_INET_SERVICE_UNK 0x1000
#define AFX_INET_SERVICE_FILE 0x1001
#define AFX_INET_SERVICE_HTTPS 0x100B

// Splits "scheme://server[:port][/object]". On success: the service type of the scheme, the
// server without port or user information, the object (path and query; "/" when the URL has
// none) and the port (the scheme's default when none is written). FALSE, with the service type
// AFX_INET_SERVICE_UNK and the other outputs emptied, when the text is not such a URL, its
// scheme is not http, https or ftp, the server is empty or the port is not a number in 1..65535.
BOOL AfxParseURL(const wchar_t* url, DWORD& serviceType, CString& server, CString& object, INTERNET_PORT& port);
