// Errors the drawing engine raises. Every failure that a caller may have to show (bad file,
// unknown block or key, no current layer, failed write) arrives as a GrvocxError whose
// message names the file or the argument at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace grvocx
{

class GrvocxError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace grvocx
