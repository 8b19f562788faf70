#pragma once
// The threads that decode skin pictures: at most one per core, made once and kept, so a start
// that reads four skins of four pictures each neither starts sixteen threads nor leaves sixteen
// allocator arenas behind. Decoding is pure computation on private data; the caller joins
// through the future before it uses the result.

#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace qv {

class DecodePool {
 public:
  // The process's pool, started on first use.
  [[nodiscard]] static DecodePool& Shared();

  // Runs `work` on a pool thread. Called from a pool thread it runs at once on that thread:
  // a task that waited for tasks queued behind it would wait for ever.
  template <typename Work>
  [[nodiscard]] auto Run(Work work) -> std::future<decltype(work())> {
    using Result = decltype(work());
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    if (OnPoolThread()) {
      (*task)();
    } else {
      Post([task] { (*task)(); });
    }
    return result;
  }

  [[nodiscard]] static bool OnPoolThread();

 private:
  DecodePool();
  void Post(std::function<void()> job);
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qv
