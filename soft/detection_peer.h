#pragma once
// What the desktop asks of the detection rules of installed products (SoftInfo\RegInfo.xml and
// the Uninstall keys). The rules install these at start-up; until they do, no product is
// detected and every product's version is the one its desktop item holds.

#include <functional>
#include <vector>

#include "soft/soft_record.h"

struct CDetectionPeer {
  // The records of the installed products, in the order of the detection map (keyed by RunPath).
  std::function<void(std::vector<CDesktopSoftRecord>& out)> detectInstalled;
  // The version the product's rule gives (install folder = the folder of its RunPath), or the
  // fallback when no rule names the SoftType.
  std::function<CString(int softType, const CString& installDir, const CString& fallback)> ruleVersion;
};

CDetectionPeer& GetDetectionPeer();
