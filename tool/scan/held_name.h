#pragma once

#include <string>

#include "tool/scan/open_path.h"

namespace tool {

// A name as found in its directory, held through the directory's descriptor rather than its
// path. A build beside the walk may remove a directory and make it anew under the same path
// between two looks at a name in it: asked by path, the name would seem never to have gone.
// Asked through the descriptor, the directory removed holds no names any more.
class HeldName {
 public:
  // `relative` is taken from the open directory `start` (AT_FDCWD for the working one).
  HeldName(int start, const std::string& relative);

  // Whether the name has gone from the directory it was found in, or that directory has gone.
  bool gone() const;

 private:
  FileDescriptor directory_;
  std::string name_;
  // When the directory could not be opened: whether because it no longer exists.
  bool directory_gone_ = false;
};

}  // namespace tool
