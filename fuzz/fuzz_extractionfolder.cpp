// The cleanup helper's safety test: never crashes, ignores a trailing
// separator, and resolves "x/.." to nothing.
#include "app/cleanuphelper.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char *>(data), size);
    const bool accepted = vantrel::looks_like_extraction_folder(path);
    if (!path.empty() && path.back() != '/' && vantrel::looks_like_extraction_folder(path + "/") != accepted)
        std::abort();
    if (vantrel::looks_like_extraction_folder(path + "/x/..") != accepted)
        std::abort();
    return 0;
}
