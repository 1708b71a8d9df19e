#pragma once

namespace velmor::thread {

// A FIFO whose pushes can be published to the consumer in batches. Transactions do not nest.
class TransactionalFifo {
 public:
  virtual ~TransactionalFifo() = default;
  // Producer thread only: pushes from now on stay invisible to the consumer until the commit.
  virtual void BeginTransaction() = 0;
  // Producer thread only: publishes every push since BeginTransaction at once.
  virtual void CommitTransaction() = 0;
};

// Opens a transaction for the lifetime of the object.
class ScopedTransaction {
 public:
  explicit ScopedTransaction(TransactionalFifo& fifo) : fifo_(fifo) { fifo_.BeginTransaction(); }
  virtual ~ScopedTransaction() { fifo_.CommitTransaction(); }
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;

 private:
  TransactionalFifo& fifo_;
};

}  // namespace velmor::thread
