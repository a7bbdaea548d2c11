#include "export/JpegWriter.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <jpeglib.h>

#include <memory>

#include "export/PictureFile.h"

namespace picture {

namespace {

constexpr int Quality = 33;

// libjpeg's error handler would end the process; ours jumps back to the compression with the
// message instead.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf resume;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->resume, 1);
}

struct FreeMemory {
  void operator()(unsigned char* memory) const { std::free(memory); }
};

// Compresses the RGB888 picture into memory that libjpeg allocates and the caller frees, also
// after a failure. Nothing in this frame has a destructor, so jumping back out of libjpeg is
// safe here.
bool Compress(const QImage& rgb, JpegErrors& errors, unsigned char** memory,
              unsigned long* memoryBytes) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  if (setjmp(errors.resume) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, memory, memoryBytes);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, Quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the rows it is given, whatever its prototype says.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

WriteError EncodeJpeg(const QImage& picture, QIODevice& out) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  JpegErrors errors{};
  unsigned char* memory = nullptr;
  unsigned long memoryBytes = 0;
  const bool compressed = Compress(rgb, errors, &memory, &memoryBytes);
  const std::unique_ptr<unsigned char, FreeMemory> owned(memory);
  if (!compressed) return QString::fromLatin1(errors.message);
  const auto size = static_cast<qint64>(memoryBytes);
  if (out.write(reinterpret_cast<const char*>(memory), size) != size) return out.errorString();
  return std::nullopt;
}

}  // namespace

WriteError WriteJpeg(const QImage& picture, const QString& path) {
  return WritePictureFile(path, [&picture](QIODevice& out) { return EncodeJpeg(picture, out); });
}

}  // namespace picture
