#pragma once
// CQXBoxRunSoftInfoOpr: the in-memory usage counts of one run (desktop program starts by
// category, catalogue and recommended downloads, Q&A and news clicks, cloud-upload file
// extensions) and the "PostSoftInfo" report built from them. Every report empties the counts.
//
// Threads: every operation holds the collector's lock for its whole work. Lifetime: created on
// first use; DeleteInstance (host dialog shutdown, after the download threads have ended) sends
// the final report synchronously and destroys it; GetInstance returns null afterwards.

#include <json/value.h>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "win32/sync.h"

class CQXBoxRunSoftInfoOpr {
 public:
  // Ids with their counts, in the order first counted.
  class CIdCounts {
   public:
    virtual ~CIdCounts() = default;
    void AddIdCount(UINT id);
    void RemoveAll();
    CUIntArray m_arrId;
    CUIntArray m_arrCount;
  };
  class CQXSoftRunInfo : public CIdCounts {};
  class CQXSoftDownInfo : public CIdCounts {};
  class CQXPushSoftDownInfo : public CIdCounts {};
  class CQXQuestionUseInfo : public CIdCounts {};
  class CQXNewsUseInfo : public CIdCounts {};

  static constexpr int kOwnSoftPageLoaded = 9999;
  static constexpr int kLinkQQClicked = 9998;

  static CQXBoxRunSoftInfoOpr* GetInstance();
  static void DeleteInstance();
  static void ReopenForTesting();

  virtual ~CQXBoxRunSoftInfoOpr();

  void AddSoftRun(int id);
  void AddSoftDown(int id);
  void AddPushSoftDown(int id);
  void AddQuestionUse(int id);
  void AddNewsUse(int id);
  void AddFileExt(const CString& extension);
  // The "PostSoftInfo" body ("json=" + Base64); empties every count. Always 1.
  int MakePostSoftInfo(CString& body);

 private:
  CQXBoxRunSoftInfoOpr();
  static Json::Value WriteSoftCounts(const CIdCounts& counts);
  static Json::Value WriteQuestionCounts(const CIdCounts& counts);
  static Json::Value WriteNewsCounts(const CIdCounts& counts);
  Json::Value WriteFileExts() const;

  CQXSoftRunInfo m_softRun;
  CQXSoftDownInfo m_softDown;
  CQXPushSoftDownInfo m_pushSoftDown;
  CQXQuestionUseInfo m_questionUse;
  CQXNewsUseInfo m_newsUse;
  CStringArray m_arrFileExt;
  mutable CRITICAL_SECTION m_lock;
};
