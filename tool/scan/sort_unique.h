#pragma once

#include <algorithm>
#include <vector>

namespace tool {

// Sorts `items` by `key` and keeps the first of each key. The walk gives them in nearly
// sorted order, most often sorted, so the sort is skipped when it can be.
template <class Item, class Key>
void sort_unique(std::vector<Item>& items, Key key) {
  const auto before = [&](const Item& a, const Item& b) { return key(a) < key(b); };
  if (!std::is_sorted(items.begin(), items.end(), before)) {
    std::stable_sort(items.begin(), items.end(), before);
  }
  items.erase(std::unique(items.begin(), items.end(),
                          [&](const Item& a, const Item& b) { return key(a) == key(b); }),
              items.end());
}

}  // namespace tool
