#pragma once

// A small concrete menu for the navigator's tests: a page stack whose
// ShowPage makes the named page the last entry of the stack (cutting it back
// to the page when the page is on it already) and whose ResetStack clears the
// stack down to the page; with recording pages, page children, a listener, a
// fader and a keyboard display. Everything they are told goes to one journal,
// in order, as short lines ("activate b fwd 0").

#include "foundation/RefObject.h"
#include "ui/KeyboardDisplay.h"
#include "ui/MenuFader.h"
#include "ui/MenuPage.h"
#include "ui/MenuPageListener.h"
#include "ui/MenuPageStack.h"

#include <memory>
#include <string>
#include <vector>

namespace vost::test {

using Journal = std::vector<std::string>;

inline std::string Text(const char* text) { return text ? text : "(null)"; }
inline std::string Yes(bool on) { return on ? "1" : "0"; }

class CRecordingPage : public CMenuPage {
 public:
  CRecordingPage(const char* name, Journal& journal) : CMenuPage(name), m_Journal(journal) {}

  void OnActivate(bool forward, i32 argument) override {
    Note(std::string("activate ") + (forward ? "fwd " : "back ") + std::to_string(argument));
  }
  void OnClose(bool closed) override { Note("close " + Yes(closed)); }
  void OnKeyboardOpen() override { Note("keyboard"); }
  bool CanLeave() override {
    Note("can-leave");
    return m_bCanLeave;
  }
  void OnLeave(bool back) override { Note("leave " + Yes(back)); }

  bool m_bCanLeave = true;

 private:
  void Note(const std::string& what) { m_Journal.push_back(what + " " + GetName().GetCStr()); }
  Journal& m_Journal;
};

class CRecordingChild : public IMenuPageChild {
 public:
  CRecordingChild(const char* name, Journal& journal) : m_sName(name), m_Journal(journal) {}
  void OnLeave(bool back) override { m_Journal.push_back("child-leave " + Yes(back) + " " + m_sName); }

 private:
  std::string m_sName;
  Journal& m_Journal;
};

class CRecordingListener : public IMenuPageListener {
 public:
  explicit CRecordingListener(Journal& journal) : m_Journal(journal) {}
  void OnPagePush(const char* from, const char* to, bool root, bool added) override {
    m_Journal.push_back("push " + Text(from) + " " + Text(to) + " root " + Yes(root) + " added " + Yes(added));
  }
  void OnPageBack(const char* from, const char* to, u32 steps) override {
    m_Journal.push_back("back " + Text(from) + " " + Text(to) + " " + std::to_string(steps));
  }

 private:
  Journal& m_Journal;
};

class CRecordingFader : public CMenuFader {
 public:
  explicit CRecordingFader(Journal& journal) : m_Journal(journal) {}
  void Start(const TSmartPtr<CMenuCallback>& callback, bool flag, float duration) override {
    CMenuFader::Start(callback, flag, duration);
    m_Journal.push_back(std::string("fade ") + (callback ? "callback" : "none") + " " + Yes(flag) + " " +
                        std::to_string(duration).substr(0, 4));
  }

 private:
  Journal& m_Journal;
};

class CRecordingDisplay : public CKeyboardDisplay {
 public:
  bool QueryLayout() override {
    ++m_iQueries;
    return m_bLaidOut;
  }
  bool m_bLaidOut = false;
  i32 m_iQueries = 0;
};

class CTestMenu : public CMenuPageStack {
 public:
  explicit CTestMenu(Journal& journal) : m_Journal(journal) {}

  void OnEvent(i32 code) override { m_Journal.push_back("event " + std::to_string(code)); }
  void ShowPage(const char* name) override {
    m_Journal.push_back("show " + Text(name));
    CMenuPage* page = FindPage(name);
    if (!page) return;
    if (!CutTo(page)) EditPageStack().Append(page);
  }
  void ResetStack(CMenuPage* page, u32 flags) override {
    m_Journal.push_back("reset " + std::string(page->GetName().GetCStr()) + " " + std::to_string(flags));
    if (!CutTo(page)) EditPageStack().Clear();
  }

  /// Registers a recording page named `name`, kept alive by the menu.
  CRecordingPage* AddPage(const char* name) {
    m_Pages.emplace_back(new CRecordingPage(name, m_Journal));
    RegisterPage(m_Pages.back().Get());
    return static_cast<CRecordingPage*>(m_Pages.back().Get());
  }
  /// A recording page registered as the message page `key`.
  CRecordingPage* AddMessage(const char* key) {
    m_Pages.emplace_back(new CRecordingPage(key, m_Journal));
    RegisterMessagePage(String(key), m_Pages.back().Get());
    return static_cast<CRecordingPage*>(m_Pages.back().Get());
  }
  /// Pushes the pages in order without journal lines.
  void Open(std::initializer_list<const char*> names) {
    for (const char* name : names) PushPage(name, 0);
    m_Journal.clear();
  }
  std::vector<std::string> StackNames() const {
    std::vector<std::string> names;
    for (CMenuPage* page : GetPageStack()) names.push_back(page->GetName().GetCStr());
    return names;
  }

 private:
  /// Removes the entries above `page`; false when it is not on the stack.
  bool CutTo(CMenuPage* page) {
    TArray<CMenuPage*>& stack = EditPageStack();
    for (u32 i = 0; i < stack.GetCount(); ++i) {
      if (stack[i] != page) continue;
      stack.RemoveAt(i + 1, stack.GetCount() - i - 1);
      return true;
    }
    return false;
  }

  Journal& m_Journal;
  std::vector<TSmartPtr<CMenuPage>> m_Pages;
};

}  // namespace vost::test
