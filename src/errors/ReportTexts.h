#pragma once
#include "CallStack.h"
#include "Date.h"
#include "ErrorRecord.h"

#include <string>

namespace kx {

// Frames in the report box, at most.
inline constexpr size_t kWindowFrames = 8;

// The report shown in the box and copied to the clipboard, in the language
// of LanguageGet(): title, description, OS error, remarks and the frames.
std::string ErrorWindowText(const ErrorRecord* error, const std::string& message, const StackFrame* frames,
                            size_t frameCount);
// The question appended below the report in the box.
std::string ErrorWindowQuestion();
// What the box shows: the report, where its record is kept (when it could
// be written) and the question.
std::string ErrorWindowBoxText(const std::string& report, const std::string& logFile);

// The snapshot's proposed file name: "20240531.JPG".
std::string JpegProposedName(const Date& today);
// The name the snapshot is written under: kept when it ends in ".JPG" in any
// letter case; otherwise the file name is cut after its first "." and "JPG"
// appended, or ".JPG" appended when it has no ".". Folders are left alone.
std::string JpegFileName(const std::string& chosen);
std::string JpegDialogCaption();
std::string JpegSavedCaption();
std::string JpegSavedText(const std::string& fileName);

}  // namespace kx
