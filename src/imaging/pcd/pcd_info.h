// What the viewer tells about a Photo CD picture: the information text of the
// import, and where the disc's rights file lies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "imaging/pcd/pcd_image.h"

namespace kelvra {

// One "... res: " line: a step index and the value shown after " x ".
struct TPcdResolutionLine {
  int Step = 0;
  int Value = 0;
};

// The information text of a Photo CD import, from the size at the chosen step, the
// three resolution lines, the attributes and the info record. The media type, scanner
// and photofinisher lines appear for records of version below 9 (the photofinisher
// only when its field does not start with 0xFF); each field is shown up to its first
// NUL without trailing blanks. hasRightsFile adds the question about the rights file.
std::string PcdInfoText(int32_t width, int32_t height, const TPcdResolutionLine& maximum,
                        const TPcdResolutionLine& allowed, const TPcdResolutionLine& current,
                        const TPcdAttributes& attributes, const TPcdImageInfo& info, bool hasRightsFile);

// The rights file name of the info record as a plain file name: the text up to the
// first NUL, without surrounding blanks and without a disc version suffix (";1").
// "" when the field is blank or the name cannot be a plain file name of the rights
// folder: bytes after the NUL, a path separator, "..", control or non-ASCII bytes.
std::string PcdRightsFileName(std::span<const char> field);

// The rights file of a picture on a disc: <disc root>/photo_cd/rights/<name>, where the
// disc root is the nearest folder above the picture holding a photo_cd folder. Folder
// and file names match without regard to case and the path keeps the real ones. Empty
// when the name is refused, the file is missing, or it resolves (through links) to
// anything but a regular file inside the rights folder.
std::filesystem::path PcdRightsFilePath(const std::filesystem::path& picture, std::span<const char> field);

}  // namespace kelvra
