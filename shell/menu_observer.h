#pragma once
// The observer through which every open menu hears the others: a choice, a loss of focus or a
// hover over another item closes the right menus. Receivers are visited from the last joined to
// the first; a receiver that leaves during a broadcast is not visited afterwards.

#include <algorithm>
#include <vector>

#include "win32/types.h"

namespace DuiLib {

template <typename T>
class ObserverImpl;

template <typename T>
class ReceiverImpl {
 public:
  virtual ~ReceiverImpl() { RemoveObserver(); }
  virtual void AddObserver(ObserverImpl<T>* observer) {
    if (m_pObserver == observer) return;
    RemoveObserver();
    m_pObserver = observer;
    if (observer) observer->AddReceiver(this);
  }
  virtual void RemoveObserver() {
    if (m_pObserver) m_pObserver->RemoveReceiver(this);
    m_pObserver = nullptr;
  }
  virtual BOOL Receive(T param) = 0;
  virtual BOOL Respond(T param, ObserverImpl<T>* observer) { return 0; }

 private:
  ObserverImpl<T>* m_pObserver = nullptr;
};

template <typename T>
class ObserverImpl {
 public:
  void AddReceiver(ReceiverImpl<T>* receiver) {
    if (std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end())
      m_receivers.push_back(receiver);
  }
  void RemoveReceiver(ReceiverImpl<T>* receiver) {
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), receiver), m_receivers.end());
  }
  // Hands `param` to every receiver, last joined first.
  void Broadcast(T param) {
    std::vector<ReceiverImpl<T>*> snapshot = m_receivers;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
      if (std::find(m_receivers.begin(), m_receivers.end(), *it) == m_receivers.end()) continue;
      (*it)->Receive(param);
    }
  }
  size_t ReceiverCount() const { return m_receivers.size(); }

 private:
  std::vector<ReceiverImpl<T>*> m_receivers;
};

}  // namespace DuiLib
