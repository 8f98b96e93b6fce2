#include "assetgen.h"

namespace assetgen {

// Not written yet: this generator produces nothing so far.
bool generatePictures(const std::string&, const std::string&) { return true; }

}  // namespace assetgen
