#pragma once
// The class library's exceptions, under the names the program uses.
#include "platform/base/Exceptions.h"

namespace vcl {

using base::Exception;
using base::EInvalidGraphic;
using base::EInOutError;
using base::EOutOfResources;
using base::EConvertError;
using base::EOverflow;
using base::EInvalidOperation;
using base::EReadError;

} // namespace vcl
