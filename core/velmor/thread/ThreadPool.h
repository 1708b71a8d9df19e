#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velmor::thread {

// A pool of worker threads that runs tasks.
class ThreadPool {
 public:
  // The task's handle on the job its pool made for it.
  class TaskAdapter {
   public:
    virtual ~TaskAdapter() = default;
    // Makes the pool skip the task's run if it has not started; returns the previous flag.
    virtual bool Cancel() = 0;
  };

  // A unit of work. The caller owns it; it must outlive the finish call of its job.
  class Task {
   public:
    explicit Task(std::string name) : name_(std::move(name)) {}
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Does the work; 1 asks to be run again, anything else means done.
    virtual int run() = 0;
    // Called after every run attempt, also when the run was skipped because of a cancel.
    virtual void OnFinished() = 0;

    const std::string& GetName() const { return name_; }
    TaskAdapter* GetAdapter() const { return adapter_.get(); }
    // Replaces (and deletes) the previous adapter.
    void SetAdapter(std::unique_ptr<TaskAdapter> adapter) { adapter_ = std::move(adapter); }

   private:
    std::string name_;
    std::unique_ptr<TaskAdapter> adapter_;
  };

  virtual ~ThreadPool() = default;
  virtual std::uint64_t GetThreadCount() const = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void AddTask(Task& task) = 0;
};

}  // namespace velmor::thread
