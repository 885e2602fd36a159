#pragma once
// Answers the desktop's boxes from a script and records what they were asked, in place of the
// program's modal boxes.

#include <deque>
#include <string>
#include <vector>

#include "soft/desktop_prompts.h"
#include "tests/soft/desktop_fixture.h"

namespace softtest {

class PromptScript {
 public:
  struct Answer {
    bool confirm = true;
    bool dontAsk = false;
  };

  PromptScript() {
    DesktopPrompts().ask = [this](const CString& text, const CString&, bool offerDontAsk, bool& dontAsk) {
      asked.push_back(U(text) + (offerDontAsk ? " [x]" : ""));
      Answer a = answers.empty() ? Answer{} : answers.front();
      if (!answers.empty()) answers.pop_front();
      dontAsk = offerDontAsk && a.dontAsk;
      return a.confirm;
    };
    DesktopPrompts().inform = [this](const CString& text) { told.push_back(U(text)); };
    DesktopPrompts().editText = [this](const CString& label, CString& text) {
      asked.push_back(U(label) + ": " + U(text));
      if (edits.empty()) return false;
      text = W(edits.front());
      edits.pop_front();
      return true;
    };
    DesktopPrompts().chooseProgram = [this](CString& path) {
      if (chosen.empty()) return false;
      path = W(chosen.front());
      chosen.pop_front();
      return true;
    };
  }
  ~PromptScript() { ResetDesktopPrompts(); }
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;

  std::deque<Answer> answers;      // for the questions, in order (default: confirm)
  std::deque<std::string> edits;   // the edit box's confirmed texts (none left: cancelled)
  std::deque<std::string> chosen;  // the file dialog's choices (none left: cancelled)
  std::vector<std::string> asked;  // questions (" [x]" when the box offered do-not-ask) and edits
  std::vector<std::string> told;   // information boxes
};

}  // namespace softtest
