#pragma once
// An environment variable set for the life of the object, then as it was
// before: restored, or unset again when it was not set.
#include <QByteArray>
#include <QtGlobal>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (wasSet_)
      qputenv(name_.c_str(), old_);
    else
      qunsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  QByteArray old_;
  bool wasSet_;
};
