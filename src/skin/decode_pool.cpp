/*
 * Runs posted jobs on a fixed set of detached worker threads, which take them from one shared
 * queue in posting order; nothing stops the threads or waits for jobs to finish.
 */
#include "skin/decode_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace {

thread_local bool onPoolThread = false;

}  // namespace

struct DecodePool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
};

DecodePool& DecodePool::Shared() {
  // Never destroyed: its threads wait for work until the process ends.
  static DecodePool* const pool = new DecodePool();
  return *pool;
}

DecodePool::DecodePool() : state_(std::make_shared<State>()) {
  // hardware_concurrency may report 0, so at least one thread is started.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) {
    // Each thread holds its own shared pointer to the state, so the queue lives as long as any
    // thread does.
    std::thread([state = state_] {
      onPoolThread = true;
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(state->mutex);
          state->wake.wait(lock, [&] { return !state->jobs.empty(); });
          job = std::move(state->jobs.front());
          state->jobs.pop_front();
        }
        // The job runs after the lock is released, so other threads go on taking jobs meanwhile.
        job();
      }
    }).detach();
  }
}

bool DecodePool::OnPoolThread() {
  return onPoolThread;
}

void DecodePool::Post(std::function<void()> job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
  }
  state_->wake.notify_one();
}

}  // namespace qv
