#pragma once
// Update information: the shipped list of updatable products (SoftInfo\AutoUpdateInfo.xml of the
// program folder) and the current releases of the update configuration that the download host
// serves, and the rule that says whether an installed product has a newer release.
// UI thread.

#include "mfc/carray.h"
#include "soft/base_manager.h"

class CAutoUpdateXmlInfo : public CBaseManager {
 public:
  class CSimUpdateInfo {
   public:
    virtual ~CSimUpdateInfo() = default;
    int softid = 0;
    CString SoftName;
    CString Area;
    CString VerFilePath;  // empty, or "<ini path relative to the program's folder>|||<section>|||<key>"
  };

  ~CAutoUpdateXmlInfo() override;

  // Reads the program folder's SoftInfo\AutoUpdateInfo.xml. 1, or 0 when its text is empty, the
  // document cannot be made or has no root.
  int LoadAutoUpdateInfo();
  const CSimUpdateInfo* FindBySoftId(int softid) const;
  void LoadXmlFile() override;
  void ParseNode(IXMLDOMNode* element) override;

  CArray<CSimUpdateInfo*, CSimUpdateInfo*> m_arrInfo;
};

class CCurAutoUpdateXmlInfo : public CBaseManager {
 public:
  class CSimCurUpdateInfo {
   public:
    virtual ~CSimCurUpdateInfo() = default;
    CString SoftName;
    CString Area;
    int Ver1 = 0, Ver2 = 0, Ver3 = 0, Ver4 = 0, Ver5 = 0;
  };

  ~CCurAutoUpdateXmlInfo() override;

  // The update configuration as the download host sent it. A leading byte-order mark (and white
  // space) is passed over; the first real character is kept. Releases whose "UpdateMode" is
  // exactly "False" are left out. 1, or 0 when the text is empty or does not parse to a root.
  int LoadUpdateConfig(const CString& text);
  void LoadXmlFile() override;
  void ParseNode(IXMLDOMNode* element) override;

  // 1 when a release newer than the installed version exists for the product.
  int CheckItemBase_NeedUpdate(int softType, const CString& runPath, const CString& version, const CString& area);

  CAutoUpdateXmlInfo m_shipped;
  CArray<CSimCurUpdateInfo*, CSimCurUpdateInfo*> m_arrCurInfo;
};
