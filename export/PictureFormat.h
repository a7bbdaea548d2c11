#pragma once

namespace picture {

// The file types of the save dialog, numbered as its filter entries (the dialog counts from 1).
enum class PictureFormat { Gif = 1, Jpeg = 2, Bmp = 3, Png = 4 };

// The save dialog's filter, "description|pattern" pairs in the order of PictureFormat.
inline constexpr const char* PictureFilter =
    "CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp|"
    "PNG Image (*.png)|*.png";

}  // namespace picture
