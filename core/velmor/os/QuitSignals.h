#pragma once

namespace velmor::os {

// Turns SIGINT and SIGTERM into a readable file descriptor, so that the main loop can end in
// order instead of the process dying mid-work: the handler only writes one byte into a
// non-blocking pipe (async-signal-safe); the main loop watches ReadDescriptor, drains it with
// Drain and quits. One per process, made and destroyed on the main thread; destruction puts the
// earlier handlers back. SIGPIPE is ignored from construction on, so a peer that goes away makes
// a write fail with EPIPE rather than end the program.
class QuitSignals {
 public:
  // False from IsValid when the pipe could not be made; the signals then keep their handlers.
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  bool IsValid() const { return readDescriptor_ >= 0; }
  int ReadDescriptor() const { return readDescriptor_; }
  // Reads away the bytes written so far; the number of signals seen, at most what one read takes.
  int Drain();

 private:
  int readDescriptor_ = -1;
  int writeDescriptor_ = -1;
};

}  // namespace velmor::os
