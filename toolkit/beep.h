// The toolkit's short beep, for a refused key.
#pragma once

namespace toolkit {

void ToolkitBeep();

}  // namespace toolkit
