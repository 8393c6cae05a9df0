#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tool {

// A list whose elements keep their place while it grows, a thousand to an allocation: a deque
// of these would allocate a block every few elements, for each of a large tree's files.
template <class T>
class StableList {
 public:
  T& operator[](std::size_t index) { return chunks_[index / kChunk][index % kChunk]; }

  const T& operator[](std::size_t index) const { return chunks_[index / kChunk][index % kChunk]; }

  std::size_t size() const { return size_; }

  void push_back(T value) {
    if (size_ % kChunk == 0) {
      chunks_.push_back(std::make_unique<T[]>(kChunk));
    }
    (*this)[size_++] = std::move(value);
  }

 private:
  static constexpr std::size_t kChunk = 1024;

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace tool
