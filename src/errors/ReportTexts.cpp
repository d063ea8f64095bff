/*
 * Builds the user-visible texts of the error report and of the JPEG snapshot offer, each in
 * English or Indonesian as LanguageIsEnglish() says at the time of the call. ErrorWindowText makes
 * the report, ErrorWindowBoxText adds the log file and the question, and the Jpeg functions give
 * the snapshot's names and confirmation texts.
 */
#include "ReportTexts.h"

#include "ErrorSettings.h"
#include "Process.h"

#include <cstdio>
#include <strings.h>

namespace kx {
std::string ErrorWindowText(const ErrorRecord* e, const std::string& message, const StackFrame* frames,
                            size_t frameCount) {
  const bool en = LanguageIsEnglish();
  const std::string crlf = "\r\n";
  const std::string description = en ? "Description : \t" : "Keterangan : \t";
  std::string text = std::string(en ? "APPLICATION ERROR!!!" : "APLIKASI ERROR!!!") + crlf + crlf;
  // Without a record only the message is shown; with one, the message becomes the second remark.
  if (!e) {
    text += description + message + crlf + crlf;
  } else {
    const std::string genText = GenCodeText(e->GenCode);
    if (!e->Description.empty())
      text += description + e->Description + " - " + genText + " (" + e->Arg + ") " + crlf;
    else
      text += description + genText + " (" + e->Arg + ") " + crlf;
    text += "DOS Error : \t" + OsErrorText(e->OsCode) + crlf;
    // The argument line appears only when the given and the required type differ.
    if (e->ArgType != e->ArgTypeReq)
      text += std::string(en ? "Argument Diff : \t" : "Argument Beda : \t") + ArgTypeName(e->ArgType) + " dan " +
              ArgTypeName(e->ArgTypeReq) + crlf;
    text += std::string(en ? "Remarks 1 : \t" : "Catatan 1 : \t") + ErrorRemarkGet() + crlf;
    text += std::string(en ? "Remarks 2 : \t" : "Catatan 2 : \t") + message + crlf;
  }
  text += std::string(en ? "Error Position : " : "Posisi Error : ") + crlf;
  // Listing stops at kWindowFrames (8) frames or at the first frame whose line is 0, even if more
  // follow.
  for (size_t i = 0; i < frameCount && i < kWindowFrames && frames[i].line != 0; ++i)
    text += std::string(frames[i].module) + ":" + frames[i].function + " Baris ke: " +
            std::to_string(frames[i].line) + crlf;
  return text;
}

std::string ErrorWindowQuestion() {
  return LanguageIsEnglish() ? "Save this error into JPEG picture file ?"
                             : "Simpan error ini ke dalam file gambar JPEG ?";
}

std::string ErrorWindowBoxText(const std::string& report, const std::string& logFile) {
  std::string text = report;
  // The clipboard holds the report alone; the box also says where to find it.
  if (!logFile.empty())
    text += std::string("\r\n") + (LanguageIsEnglish() ? "Report file : " : "File laporan : ") + logFile;
  return text + "\r\n\r\n" + ErrorWindowQuestion();
}

std::string JpegProposedName(const Date& today) {
  char name[32];
  // The year is padded to four digits and the month and day to two, so the name is twelve
  // characters and fits the 32-byte buffer.
  std::snprintf(name, sizeof name, "%04d%02d%02d.JPG", today.year, today.month, today.day);
  return name;
}

std::string JpegFileName(const std::string& chosen) {
  // The last four characters are compared ignoring case, so "shot.jpg" comes back unchanged.
  if (chosen.size() >= 4 && ::strcasecmp(chosen.c_str() + chosen.size() - 4, ".JPG") == 0) return chosen;
  // Only the file name part: a "." in a folder name must not cut the path.
  const size_t nameStart = chosen.find_last_of('/') == std::string::npos ? 0 : chosen.find_last_of('/') + 1;
  // For "a/b.c/report.txt.bak" the search starts after the last '/', so the first dot is the one
  // after "report" and the result is "a/b.c/report.JPG"; "shot" has no dot and becomes "shot.JPG".
  const size_t dot = chosen.find('.', nameStart);
  if (dot != std::string::npos) return chosen.substr(0, dot + 1) + "JPG";
  return chosen + ".JPG";
}

std::string JpegDialogCaption() { return LanguageIsEnglish() ? "Fillup file name" : "Isikan nama file"; }

std::string JpegSavedCaption() { return LanguageIsEnglish() ? "Successfully" : "Berhasil"; }

std::string JpegSavedText(const std::string& fileName) {
  return LanguageIsEnglish() ? "File: " + fileName + " created !" : "File: " + fileName + " berhasil dibuat !";
}

}  // namespace kx
