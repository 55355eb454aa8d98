#pragma once
#include <string>

namespace testing_support {

// A private virtual X display for tests of the desktop window, started on first use on a free
// display number and stopped when the test program ends. DISPLAY points at it.
class XvfbDisplay {
 public:
  static XvfbDisplay& Shared();
  bool ok() const { return m_pid > 0; }
  const std::string& error() const { return m_error; }
  const std::string& display() const { return m_display; }
  ~XvfbDisplay();

 private:
  XvfbDisplay();
  int m_pid = -1;
  std::string m_display, m_error;
};

}  // namespace testing_support
