#pragma once
// The main of a benchmark program whose benchmarks use windows: Qt's offscreen platform (unless
// QT_QPA_PLATFORM says otherwise), the window system started once, then the benchmarks.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gui/gui.h"

inline int RunWindowBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  gui::Initialize(qtArgc, qtArgv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gui::Finish();  // the font loading ends before Qt's statics go
  return 0;
}
