#include "hatch/hatch_request.h"

namespace hatch {

HatchRequest& Request() {
  static HatchRequest request;
  return request;
}

}  // namespace hatch
