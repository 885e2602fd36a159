// The XML DOM on a document of many siblings (an update configuration with a long list): the
// parse, and a walk over every sibling with nextSibling. Both should grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "msxml/msxml.h"

namespace {

IXMLDOMDocumentPtr NewDocument() {
  CLSID clsid;
  CLSIDFromProgID(L"MSXML.domdocument", &clsid);
  IUnknown* unknown = nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  OleRun(unknown);
  IXMLDOMDocument* doc = nullptr;
  unknown->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc));
  unknown->Release();
  return IXMLDOMDocumentPtr(doc, false);
}

std::wstring Siblings(int64_t n) {
  std::wstring xml = L"<AutoUpdate>";
  for (int64_t i = 0; i < n; ++i) xml += L"<R SoftName=\"QXPlayer\" Ver1=\"1\" UpdateMode=\"0\"/>";
  return xml + L"</AutoUpdate>";
}

void BM_ParseAndWalkSiblings(benchmark::State& state) {
  const std::wstring xml = Siblings(state.range(0));
  for (auto _ : state) {
    IXMLDOMDocumentPtr doc = NewDocument();
    doc->loadXML(xml.c_str());
    int64_t seen = 0;
    for (IXMLDOMNodePtr n = doc->GetdocumentElement()->GetfirstChild(); n; n = n->GetnextSibling()) ++seen;
    benchmark::DoNotOptimize(seen);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseAndWalkSiblings)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
