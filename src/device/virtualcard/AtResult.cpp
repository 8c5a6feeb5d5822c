#include "device/virtualcard/AtResult.h"

#include "device/at/ErrorTexts.h"

namespace virtualcard {

// The engine reads these texts back; both ends share the one table.
const char* cmeText(int code)
{
    return at::errorText(at::kCmeErrorTexts, code);
}

const char* cmsText(int code)
{
    return at::errorText(at::kCmsErrorTexts, code);
}

}  // namespace virtualcard
