#include "tools/PictureModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace tools {

PictureWriter LoadPictureWriter(const std::string& programFolder, std::string& error) {
  // A bare name would be looked for along the library path, where any file of that name could
  // be loaded in its place.
  if (programFolder.empty()) {
    error = "cannot load the picture module: the program's own folder is not known";
    return nullptr;
  }
  // A build keeps the module beside the program; an installation in its library folder.
  const fs::path folder(programFolder);
  const fs::path beside = folder / KALVINTA_PICTURE_MODULE;
  const fs::path installed =
      (folder / KALVINTA_PICTURE_FROM_PROGRAM / KALVINTA_PICTURE_MODULE).lexically_normal();
  std::error_code missing;
  const fs::path& module = fs::exists(beside, missing) ? beside : installed;
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = std::string("cannot load the picture module: ") + ::dlerror();
    return nullptr;
  }
  // Kept loaded to the end: Qt's own clean-up runs at exit.
  void* entry = ::dlsym(handle, PictureWriterSymbol);
  if (entry == nullptr) {
    error = std::string("the picture module has no entry point: ") + ::dlerror();
    return nullptr;
  }
  return reinterpret_cast<PictureWriter>(entry);
}

}  // namespace tools
