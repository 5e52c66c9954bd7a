/*
 * Turns an engine error code into a coarse class from 0 to 4 and into a message text. The two
 * functions share no state and do not call each other: the class comes from a switch over single
 * codes followed by two ranges, the text from a computed band of DOS errors and then a scan of a
 * constant table. An unlisted code is not refused: it gets class 4 and, outside the DOS band, an
 * empty text. A new code therefore has to be entered in both places if it needs its own class as
 * well as a message.
 */
#include "isam/error_codes.h"

#include <string>

namespace isam {

namespace {

// One message for an inclusive span of codes; a single code has First equal to Last, as in {9903,
// 9903}.
struct CodeText {
  ErrorCode First;
  ErrorCode Last;
  const char* Text;
};

// The spans do not overlap, so the order of the entries does not change which text is found; a new
// span must keep that up, because the scan stops at the first match. Several codes may share one
// wording, so a text cannot be mapped back to its code.
constexpr CodeText kTexts[] = {
    {9900, 9900, "Invalid path name"},
    {9901, 9901, "Too many open files"},
    {9902, 9902, "Current directory is full"},
    {9903, 9903, "File not found"},
    {9904, 9904, "Invalid handle"},
    {9908, 9908, "Invalid access code"},
    {10000, 10000, "Page buffer is smaller than MaxHeight"},
    {10001, 10009, "Serious I/O error occurred while in save mode"},
    {10010, 10010, "File defect, that can be corrected by rebuild"},
    {10020, 10020, "Record length less than 22 or more than 2147483647 bytes"},
    {10030, 10030, "Insufficient memory"},
    {10040, 10040, "Insufficient memory"},
    {10050, 10050, "Invalid number of keys specified"},
    {10055, 10055, "Key too long"},
    {10060, 10060, "Too many keys, or file read error"},
    {10065, 10065, "Attempt to write to read only Fileblock"},
    {10070, 10070, "File read error"},
    {10075, 10075, "File write error"},
    {10080, 10080, "Fileblock not open"},
    {10090, 10090, "Insufficient memory to allocate Fileblock"},
    {10100, 10100, "Insufficient memory to allocate Fileblock"},
    {10110, 10110, "Drive not ready"},
    {10120, 10120, "PageSize incompatible with Fileblock"},
    {10121, 10121, "MaxKeyLen too small"},
    {10125, 10125, "Key too long"},
    {10130, 10130, "Record 0 must not be accessed"},
    {10135, 10135, "Record 0 must not be accessed"},
    {10140, 10140, "Access not possible, undefined error"},
    {10150, 10150, "Insufficient handles for flush of network Fileblock"},
    {10160, 10160, "Fileblock not correctly closed"},
    {10164, 10164, "Invalid key number"},
    {10170, 10170, "Consistency of Fileblock endangered"},
    {10180, 10180, "Attempt to repair Fileblock failed"},
    {10190, 10190, "Extend handle function requires DOS 3.3 or later"},
    {10191, 10191, "Insufficient memory for new file handle table"},
    {10192, 10192, "Unable to initialize new file handle table"},
    {10200, 10200, "No matching key found"},
    {10205, 10205, "Data record is currently locked"},
    {10210, 10210, "No key found and no larger keys available"},
    {10220, 10220, "Key to delete was not found"},
    {10230, 10230, "Cannot add duplicate key"},
    {10240, 10240, "No larger key found"},
    {10245, 10245, "No smaller key found"},
    {10250, 10250, "No larger key found"},
    {10255, 10255, "Sequential access not allowed"},
    {10260, 10260, "No smaller key found"},
    {10265, 10265, "Sequential access not allowed"},
    {10270, 10270, "No matching key and record number found"},
    {10280, 10280, "Index empty"},
    {10285, 10285, "Index empty"},
    {10306, 10306, "Too many Fileblock accesses"},
    {10310, 10310, "Network initialization error"},
    {10315, 10315, "Network exit error"},
    {10322, 10323, "Close of Fileblock not possible because of a non-removeable lock"},
    {10330, 10330, "Fileblock lock attempt failed"},
    {10332, 10332, "Fileblock readlock attempt failed"},
    {10335, 10335, "Record lock attempt failed"},
    {10337, 10337, "Record lock attempt failed because of insufficient memory"},
    {10340, 10342, "Fileblock unlock attempt failed"},
    {10345, 10345, "Record unlock attempt failed"},
    {10355, 10355, "A lock prevents the operation"},
    {10356, 10356, "Insufficient memory to allocate Fileblock"},
    {10397, 10397, "A lock prevents the operation"},
    {10398, 10398, "Fileblock must be locked"},
    {10399, 10399, "A lock prevents the operation"},
    {10410, 10410, "Data file not found"},
    {10411, 10411, "Insufficient heap space for work buffers"},
    {10412, 10412, "Record section length exceeds 64K"},
    {10415, 10415, "Too much records"},
    {10420, 10420, "Relative position or scale invalid"},
    {10425, 10425, "Relative position or scale invalid"},
    {10430, 10430, "No repair in read only mode"},
    {10435, 10435, "Tree page greater than 16k"},
    {10440, 10440, "No creating of dialog file in read only mode"},
    {10445, 10445, "Invalid Fileblock"},
    {10446, 10446, "Recursive call of B-Tree Isam"},
    {10450, 10450, "Initialization already done"},
    {10455, 10455, "Initialization not yet done"},
    {10460, 10460, "Reorganization aborted"},
    {10465, 10465, "Data and save file exist simultaneously"},
};

// The table holds one set of texts, and this is the language number a caller has to pass to get
// them.
constexpr std::uint8_t kOnlyLanguage = 2;

}  // namespace

// Single codes are decided first and ranges after them. No code named in the switch lies inside
// either range, so the two steps cannot disagree.
std::uint16_t ErrorClassOf(ErrorCode code) {
  switch (code) {
    case 0:
      return 0;
    case 9903:
    case 10410:
      return 1;
    // These codes are picked one by one, not as a range: 10397 and 10399 are class 2, while 10398
    // between them drops through to class 4.
    case 9900:
    case 10065:
    case 10110:
    case 10306:
    case 10330:
    case 10332:
    case 10335:
    case 10355:
    case 10397:
    case 10399:
      return 2;
    default:
      break;
  }
  // Covers the whole band of search results, including numbers that have no text; 10200 and 10299
  // both belong to it.
  if (code >= 10200 && code <= 10299) return 1;
  // Only 10001 to 10009 are class 3; the neighbours 10000 and 10010 fall through to 4.
  if (code >= 10001 && code <= 10009) return 3;
  // The catch-all also takes negative and unknown codes, so a nonzero code never comes back as
  // class 0.
  return 4;
}

// The language is tested before anything else, so even the computed DOS texts are empty for
// another language.
Text255 ErrorTextOf(ErrorCode code, std::uint8_t language) {
  if (language != kOnlyLanguage) return {};
  // DOS errors travel as 9500 plus the DOS number, and the text gives the number back: 9505
  // becomes "DOS error code <5>". The band ends at 9899 because the table's own codes start at
  // 9900.
  if (code >= 9500 && code <= 9899) {
    return Text255("DOS error code <" + std::to_string(code - 9500) + ">");
  }
  // A linear scan with both ends included: 10341 finds the entry 10340 to 10342.
  for (const CodeText& entry : kTexts) {
    if (code >= entry.First && code <= entry.Last) return Text255(entry.Text);
  }
  // Reached by 0 and by numbers in the gaps of the table, such as 9905; callers have to expect an
  // empty text.
  return {};
}

}  // namespace isam
